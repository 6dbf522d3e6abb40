#include "monitor/loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace kelvo::monitor {
namespace {

using namespace std::chrono_literals;

constexpr auto kIdleThreshold = 60s;

// A sampler that answers the next scripted result on every tick and reads
// an address only while website sampling is on, like the real one.
class ScriptedSampler : public Sampler, public IdleProber, public WebsiteSampler {
 public:
  Result<monitor::Sample> next = monitor::Sample{};
  std::optional<std::chrono::milliseconds> idle = 1s;
  bool websiteOn = false;
  int samples = 0;

  Result<monitor::Sample> Sample() override {
    ++samples;
    if (!next || websiteOn) return next;
    monitor::Sample s = *next;
    s.WebsiteURL.clear();
    return s;
  }
  Result<> Close() override { return {}; }
  std::optional<std::chrono::milliseconds> IdleFor() override { return idle; }
  void SetWebsiteSamplingEnabled(bool on) override { websiteOn = on; }
};

// A writer with every optional role that records what it is asked.
class RecordingWriter : public Writer, public BrowserMarker, public AppSourceRecorder, public WebSignalBumper {
 public:
  bool nativeBrowser = true;
  Result<> recordResult;
  Result<> websiteResult;
  Result<bool> markResult = true;
  std::vector<AppSample> records;
  std::vector<WebsiteSample> websites;
  std::vector<std::string> marked;
  std::vector<std::pair<std::string, std::string>> sources;
  int bumps = 0;

  bool NativeBrowserSamplingEnabled() override { return nativeBrowser; }
  Result<> Record(const AppSample& s) override {
    records.push_back(s);
    return recordResult;
  }
  Result<> RecordWebsiteSample(const WebsiteSample& s) override {
    websites.push_back(s);
    return websiteResult;
  }
  Result<bool> MarkBrowser(const std::string& app) override {
    marked.push_back(app);
    return markResult;
  }
  void RememberAppSource(const std::string& app, const std::string& source) override {
    sources.emplace_back(app, source);
  }
  void BumpExtensionSeen() override { ++bumps; }
};

struct LogCapture {
  std::mutex mu;
  std::vector<std::string> lines;
  log::Logger logger() {
    return log::Logger(
        [this](std::string_view line) {
          std::lock_guard lock(mu);
          lines.emplace_back(line);
        },
        log::Level::Debug, log::Format::Text);
  }
};

monitor::Sample browserAt(std::string url) { return {"Firefox", 2s, std::move(url), "/usr/lib/firefox/firefox"}; }

class LoopTest : public ::testing::Test {
 protected:
  ScriptedSampler sampler;
  RecordingWriter writer;
  LogCapture logs;
  Loop loop{sampler, writer, kIdleThreshold, logs.logger()};
};

TEST_F(LoopTest, RecordsTheCleanedNameAndItsSource) {
  sampler.next = monitor::Sample{"  Editor\xff ", 2s, "", "/usr/bin/editor"};
  loop.Tick(1000);
  ASSERT_EQ(writer.records.size(), 1u);
  EXPECT_EQ(writer.records[0].TS, 1000);
  EXPECT_EQ(writer.records[0].App, "Editor");
  EXPECT_EQ(writer.sources, (std::vector<std::pair<std::string, std::string>>{{"Editor", "/usr/bin/editor"}}));
  EXPECT_TRUE(writer.websites.empty());
  EXPECT_EQ(writer.bumps, 0);
  EXPECT_TRUE(logs.lines.empty());
}

TEST_F(LoopTest, AnIdleUserIsNotRecorded) {
  sampler.next = monitor::Sample{"Editor", 2s, "", ""};
  sampler.idle = kIdleThreshold;  // "at least" the threshold
  loop.Tick(1000);
  EXPECT_EQ(sampler.samples, 0) << "the presence check comes first";

  // Without a usable idle query the sample's own idle time decides.
  sampler.idle = std::nullopt;
  sampler.next = monitor::Sample{"Editor", kIdleThreshold, "", ""};
  loop.Tick(1005);
  EXPECT_EQ(sampler.samples, 1);
  EXPECT_TRUE(writer.records.empty());
}

TEST_F(LoopTest, TheLockScreenRecordsAndLogsNothing) {
  sampler.next = monitor::Sample{};
  loop.Tick(1000);
  EXPECT_TRUE(writer.records.empty());
  EXPECT_TRUE(writer.sources.empty());
  EXPECT_TRUE(logs.lines.empty());
}

TEST_F(LoopTest, ARepeatedFailureIsLoggedOnceThenCounted) {
  sampler.next = fail("executable of process 42: Permission denied");
  for (int i = 0; i < 100; ++i) loop.Tick(1000 + i);
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_NE(logs.lines[0].find(
                R"(level=ERROR msg="sample failed" component=monitor err="executable of process 42: Permission denied")"),
            std::string::npos)
      << logs.lines[0];

  sampler.next = fail("query screen saver: X connection lost");
  loop.Tick(2000);
  ASSERT_EQ(logs.lines.size(), 2u);
  EXPECT_NE(logs.lines[1].find(R"(err="query screen saver: X connection lost" )"
                               R"(previous_err="executable of process 42: Permission denied" previous_suppressed=99)"),
            std::string::npos)
      << logs.lines[1];

  // A success forgets the run of errors without reporting it.
  sampler.next = monitor::Sample{"Editor", 2s, "", ""};
  loop.Tick(2005);
  sampler.next = fail("query screen saver: X connection lost");
  loop.Tick(2010);
  ASSERT_EQ(logs.lines.size(), 3u);
  EXPECT_EQ(logs.lines[2].find("previous_"), std::string::npos) << logs.lines[2];
}

TEST_F(LoopTest, AFailedRecordSkipsTheWebsite) {
  sampler.next = browserAt("https://example.org/");
  writer.recordResult = fail("record: database is locked");
  loop.Tick(1000);
  loop.Tick(1005);
  EXPECT_TRUE(writer.websites.empty());
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_NE(logs.lines[0].find(R"(msg="record failed" component=monitor err="record: database is locked")"),
            std::string::npos);
}

TEST_F(LoopTest, ANativeAddressBecomesAWebsiteSample) {
  sampler.next = browserAt("https://Docs.Example.COM:8443/a%20b?q=1#top");
  loop.Tick(1000);
  ASSERT_EQ(writer.websites.size(), 1u);
  const WebsiteSample& w = writer.websites[0];
  EXPECT_EQ(w.TS, 1000);
  EXPECT_EQ(w.Host, "docs.example.com:8443");
  EXPECT_EQ(w.Path, "/a b");
  EXPECT_EQ(w.FocusedApp, "Firefox");
  EXPECT_EQ(writer.records.size(), 1u);
  EXPECT_EQ(writer.bumps, 1);
}

TEST_F(LoopTest, ANonWebAddressRecordsOnlyTheApp) {
  sampler.next = browserAt("ftp://files.example.org/pub");
  loop.Tick(1000);
  EXPECT_EQ(writer.records.size(), 1u);
  EXPECT_TRUE(writer.websites.empty());
  EXPECT_TRUE(writer.marked.empty());
  EXPECT_EQ(writer.bumps, 0);
}

TEST_F(LoopTest, AnAppIsMarkedAsABrowserOncePerRun) {
  sampler.next = browserAt("https://example.org/");
  writer.markResult = fail("mark browser: disk I/O error");
  loop.Tick(1000);
  EXPECT_EQ(writer.websites.size(), 1u) << "a failed mark does not cost the website sample";

  writer.markResult = true;
  loop.Tick(1005);
  writer.markResult = false;
  loop.Tick(1010);
  loop.Tick(1015);
  EXPECT_EQ(writer.marked, (std::vector<std::string>{"Firefox", "Firefox"}));

  ASSERT_EQ(logs.lines.size(), 2u);
  EXPECT_NE(logs.lines[0].find(R"(msg="mark browser failed")"), std::string::npos);
  EXPECT_NE(logs.lines[1].find(R"(level=INFO msg="native tracking read a website from an app the browser scan )"
                               R"(missed; counted as a browser now" component=monitor app=Firefox)"),
            std::string::npos)
      << logs.lines[1];
}

TEST_F(LoopTest, TurningNativeSamplingOffStopsWebsitesAtTheNextTick) {
  sampler.next = browserAt("https://example.org/");
  loop.Tick(1000);
  writer.nativeBrowser = false;
  loop.Tick(1005);
  loop.Tick(1010);
  EXPECT_FALSE(sampler.websiteOn);
  EXPECT_EQ(writer.records.size(), 3u);
  EXPECT_EQ(writer.websites.size(), 1u);
}

TEST_F(LoopTest, WebsiteFailuresAreReportedUnderTheirOwnKind) {
  sampler.next = browserAt("https://example.org/");
  writer.markResult = false;  // already a browser: nothing to say about it
  writer.websiteResult = fail("record website sample: database is locked");
  loop.Tick(1000);
  loop.Tick(1005);
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_NE(logs.lines[0].find(R"(msg="record website sample failed")"), std::string::npos);
}

// A writer with none of the optional roles.
class PlainWriter : public Writer {
 public:
  std::atomic<int> records{0};
  bool NativeBrowserSamplingEnabled() override { return true; }
  Result<> Record(const AppSample&) override {
    ++records;
    return {};
  }
  Result<> RecordWebsiteSample(const WebsiteSample&) override { return {}; }
};

TEST(LoopRun, TicksUntilStopped) {
  ScriptedSampler sampler;
  sampler.next = browserAt("https://example.org/");
  PlainWriter writer;
  std::stop_source stop;
  log::Logger quiet(log::discardSink(), log::Level::Info, log::Format::Text);
  std::jthread run([&] { monitor::Run(stop.get_token(), sampler, writer, 10ms, kIdleThreshold, quiet); });
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (writer.records < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_GE(writer.records, 3);
  stop.request_stop();
  run.join();  // returns once stopped
}

}  // namespace
}  // namespace kelvo::monitor

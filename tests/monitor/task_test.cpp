#include "monitor/task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace kelvo::monitor {
namespace {

using namespace std::chrono_literals;

struct Lines {
  std::mutex mu;
  std::string text;
  log::Logger logger() {
    return log::Logger(
        [this](std::string_view line) {
          std::lock_guard lock(mu);
          text += line;
        },
        log::Level::Info, log::Format::Text);
  }
  std::string get() {
    std::lock_guard lock(mu);
    return text;
  }
};

class NullWriter : public Writer {
 public:
  std::atomic<int> records{0};
  bool NativeBrowserSamplingEnabled() override { return false; }
  Result<> Record(const AppSample&) override {
    ++records;
    return {};
  }
  Result<> RecordWebsiteSample(const WebsiteSample&) override { return {}; }
};

class FixedSampler : public Sampler {
 public:
  explicit FixedSampler(std::atomic<bool>& closed) : closed_(closed) {}
  Result<monitor::Sample> Sample() override { return monitor::Sample{"Editor", 1s, "", "/usr/bin/editor"}; }
  Result<> Close() override {
    closed_ = true;
    return {};
  }

 private:
  std::atomic<bool>& closed_;
};

TEST(MonitorTask, WithoutADesktopItSaysWhyAndEnds) {
  Lines logs;
  NullWriter writer;
  std::optional<State> published;
  TaskOptions options{.interval = 5s,
                      .idleThreshold = 60s,
                      .publish = [&](State s) { published = std::move(s); },
                      .openSampler = [] { return Result<DesktopSampler>(fail("no X display: DISPLAY is not set")); }};
  std::stop_source never;
  runTask(never.get_token(), writer, options, logs.logger());

  ASSERT_TRUE(published);
  EXPECT_EQ(published->kind, "unavailable");
  EXPECT_EQ(published->reason, "no X display: DISPLAY is not set");
  EXPECT_EQ(published->sampler, nullptr);
  std::string text = logs.get();
  EXPECT_NE(text.find(R"(level=WARN msg="foreground sampling is off; the tracker runs without it" )"
                      R"(component=monitor err="no X display: DISPLAY is not set")"),
            std::string::npos)
      << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(MonitorTask, SharesTheSamplerAndSamplesUntilStopped) {
  Lines logs;
  NullWriter writer;
  std::atomic<bool> closed = false;
  std::shared_ptr<LockingSampler> shared;
  std::string kind;
  TaskOptions options{.interval = 10ms,
                      .idleThreshold = 60s,
                      .publish =
                          [&](State s) {
                            kind = s.kind;
                            shared = s.sampler;
                          },
                      .openSampler = [&] {
                        return Result<DesktopSampler>(DesktopSampler{"Fake", std::make_unique<FixedSampler>(closed)});
                      }};
  std::stop_source stop;
  std::jthread task([&] { runTask(stop.get_token(), writer, options, logs.logger()); });
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (writer.records < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_GE(writer.records, 2);
  stop.request_stop();
  task.join();

  EXPECT_EQ(kind, "Fake");
  ASSERT_NE(shared, nullptr);
  auto app = shared->FocusedApp();
  ASSERT_TRUE(app) << "the shared sampler outlives the task";
  EXPECT_EQ(app->App, "Editor");
  EXPECT_TRUE(closed);
  EXPECT_NE(logs.get().find("level=INFO msg=\"monitor active\" type=Fake interval=10ms idle_threshold=1m0s\n"),
            std::string::npos)
      << logs.get();
}

}  // namespace
}  // namespace kelvo::monitor

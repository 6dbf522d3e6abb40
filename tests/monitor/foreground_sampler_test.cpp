/*
 * Tests ForegroundSampler on platform functions supplied as ForegroundParts. FakeDesktop returns
 * preset values and counts calls, so each test checks both the sample and which parts were asked.
 * No window or a lock screen gives an empty sample without asking for idle time. Otherwise the app
 * is named by window identity, description or file name, and a browser's address is read only when
 * website sampling is on.
 */
#include "monitor/foreground_sampler.h"

#include <gtest/gtest.h>

#include <map>

#include "base/strings.h"

namespace kelvo::monitor {
namespace {

using namespace std::chrono_literals;

// Substitute platform functions with a record of what was asked.
struct FakeDesktop {
  Result<std::string> exe = std::string();
  Result<std::chrono::milliseconds> idleTime = 3000ms;
  std::map<std::string, std::string> descriptions;
  std::optional<WindowApp> window;  // nullopt: no appWindow function at all
  std::string url;
  int idleCalls = 0, windowCalls = 0;
  std::vector<std::string> urlFamilies;

  // The lambdas capture this, so the FakeDesktop must outlive the sampler, and later changes to
  // its fields show in later samples.
  ForegroundParts parts() {
    ForegroundParts p;
    p.foregroundExe = [this] { return exe; };
    p.idle = [this] {
      ++idleCalls;
      return idleTime;
    };
    // The name is lowered before comparing, so "LockApp" and "LogonUI" both match.
    p.isLockScreen = [](std::string_view name) {
      std::string n = str::asciiLower(name);
      return n == "lockapp" || n == "logonui";
    };
    // A path with no entry describes as "", which the sampler treats as having no description.
    p.describe = [this](const std::string& path) { return descriptions.count(path) ? descriptions[path] : ""; };
    if (window)
      p.appWindow = [this] {
        ++windowCalls;
        return *window;
      };
    p.browserURL = [this](std::string_view family) {
      urlFamilies.emplace_back(family);
      return url;
    };
    return p;
  }
};

TEST(ForegroundSampler, NamesAnExecutableWithoutDescriptionAfterItsFile) {
  FakeDesktop d;
  d.exe = std::string(R"(C:\Program Files\App\Editor.EXE)");
  ForegroundSampler s(d.parts());
  auto got = s.Sample();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->App, "Editor");
  EXPECT_EQ(got->Source, R"(C:\Program Files\App\Editor.EXE)");
  EXPECT_EQ(got->IdleTime, 3000ms);
  EXPECT_EQ(got->WebsiteURL, "");
}

TEST(ForegroundSampler, NoWindowAndTheLockScreenGiveTheEmptySample) {
  for (std::string exe : {"", R"(C:\Windows\SystemApps\LockApp.exe)", R"(C:\Windows\System32\LogonUI.exe)"}) {
    FakeDesktop d;
    d.exe = exe;
    // An idle error would make Sample fail, so a successful sample together with idleCalls of 0
    // proves that idle time is never asked for an empty sample.
    d.idleTime = fail("should not be asked");
    ForegroundSampler s(d.parts());
    auto got = s.Sample();
    ASSERT_TRUE(got) << exe;
    EXPECT_EQ(got->App, "") << exe;
    EXPECT_EQ(d.idleCalls, 0) << exe;
  }
}

TEST(ForegroundSampler, PlatformFailuresAreErrors) {
  FakeDesktop d;
  d.exe = fail("executable of process 42: Permission denied");
  ForegroundSampler s(d.parts());
  ASSERT_FALSE(s.Sample());
  EXPECT_EQ(s.Sample().error().message(), "executable of process 42: Permission denied");

  // The same sampler reads the fields as changed after construction, because the parts refer to d.
  d.exe = std::string("/usr/bin/xterm");
  d.idleTime = fail("query screen saver: X connection lost");
  ASSERT_FALSE(s.Sample());
  EXPECT_EQ(s.Sample().error().message(), "query screen saver: X connection lost");
  // After a failed sample, IdleFor has no value.
  EXPECT_EQ(s.IdleFor(), std::nullopt);
}

TEST(ForegroundSampler, PrefersTheDescriptionAndAsksTheWindowOnlyWhenItMatters) {
  FakeDesktop d;
  d.exe = std::string("/opt/word/wrd.exe");
  d.descriptions["/opt/word/wrd.exe"] = "Word Processor";
  d.window = WindowApp{"Something Else", "shell:AppsFolder\\x"};
  ForegroundSampler s(d.parts());
  auto got = s.Sample();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->App, "Word Processor");
  EXPECT_EQ(got->Source, "/opt/word/wrd.exe");
  EXPECT_EQ(d.windowCalls, 0) << "a described non-browser is not asked for its window identity";
}

TEST(ForegroundSampler, AnInstalledWebAppIsNamedAfterItsIdentity) {
  FakeDesktop d;
  d.exe = std::string(R"(C:\Apps\msedge.exe)");
  d.descriptions[R"(C:\Apps\msedge.exe)"] = "Microsoft Edge";
  // The window name differs from the description, so the window is taken as an installed web app.
  // Its name and identity replace the browser's, and no address is read even with sampling on.
  d.window = WindowApp{"Mail", "shell:AppsFolder\\mail.app"};
  d.url = "https://mail.example/inbox";
  ForegroundSampler s(d.parts());
  s.SetWebsiteSamplingEnabled(true);
  auto got = s.Sample();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->App, "Mail");
  EXPECT_EQ(got->WebsiteURL, "");
  EXPECT_EQ(got->Source, "shell:AppsFolder\\mail.app");
  EXPECT_TRUE(d.urlFamilies.empty());
}

TEST(ForegroundSampler, ABrowserReadsItsAddressOnlyWhenAskedAndAllowed) {
  FakeDesktop d;
  d.exe = std::string("/usr/lib/firefox/firefox");
  d.descriptions["/usr/lib/firefox/firefox"] = "Firefox";
  // The comparison ignores case, so "FIREFOX" against the description "Firefox" counts as the same
  // name.
  d.window = WindowApp{"FIREFOX", "shell:AppsFolder\\ff"};  // the same name: not an app of its own
  d.url = "https://example.org/a";
  ForegroundSampler s(d.parts());

  auto off = s.Sample();
  ASSERT_TRUE(off);
  EXPECT_EQ(off->App, "Firefox");
  EXPECT_EQ(off->WebsiteURL, "") << "website sampling starts off";

  s.SetWebsiteSamplingEnabled(true);
  auto app = s.FocusedApp();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->WebsiteURL, "") << "FocusedApp never reads the address";
  EXPECT_TRUE(d.urlFamilies.empty());

  auto on = s.Sample();
  ASSERT_TRUE(on);
  EXPECT_EQ(on->App, "Firefox");
  EXPECT_EQ(on->WebsiteURL, "https://example.org/a");
  EXPECT_EQ(on->Source, "/usr/lib/firefox/firefox");
  // browserURL receives the family derived from the executable, "firefox", and is asked only once.
  EXPECT_EQ(d.urlFamilies, std::vector<std::string>{"firefox"});
}

TEST(ForegroundSampler, AbsentOptionalPartsFallBackToTheFileName) {
  // Only foregroundExe and idle are set. With no describe, appWindow or browserURL, the app is
  // named from its file and no address is read even with sampling enabled.
  ForegroundParts p;
  p.foregroundExe = [] { return Result<std::string>("/usr/bin/chromium"); };
  p.idle = [] { return Result<std::chrono::milliseconds>(10ms); };
  ForegroundSampler s(std::move(p));
  s.SetWebsiteSamplingEnabled(true);
  auto got = s.Sample();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->App, "chromium");
  EXPECT_EQ(got->WebsiteURL, "");
  // IdleFor returns the idle time of the last successful sample.
  EXPECT_EQ(s.IdleFor(), 10ms);
}

}  // namespace
}  // namespace kelvo::monitor

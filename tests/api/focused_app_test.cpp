/*
 * Tests resolveFocusedApp, which asks a sampler for the focused application and returns the name
 * only for an active user. The scripted samplers count their calls, which shows that a sampler
 * offering FocusedApp is asked through it and not through Sample, while a plain sampler falls back
 * to Sample. A sampler stuck inside FocusedApp shows the call giving up after its limit, with the
 * abandoned query keeping the sampler alive until it returns.
 */
#include "api/focused_app.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace kelvo::api {
namespace {

using namespace std::chrono_literals;

monitor::Sample seen(std::string app, std::chrono::milliseconds idle) {
  monitor::Sample s;
  s.App = std::move(app);
  s.IdleTime = idle;
  return s;
}

// Answers a scripted sample; FocusedApp only when asked to offer it.
class ScriptedSampler : public monitor::Sampler {
 public:
  // The same answer, success or failure, is returned on every call.
  explicit ScriptedSampler(Result<monitor::Sample> answer) : answer_(std::move(answer)) {}
  Result<monitor::Sample> Sample() override {
    ++samples;
    return answer_;
  }
  Result<> Close() override { return {}; }
  int samples = 0;

 protected:
  Result<monitor::Sample> answer_;
};

class ScriptedAppSampler : public ScriptedSampler, public monitor::AppSampler {
 public:
  using ScriptedSampler::ScriptedSampler;
  Result<monitor::Sample> FocusedApp() override {
    ++focused;
    return answer_;
  }
  int focused = 0;
};

// Blocks in FocusedApp until released.
class StuckSampler : public ScriptedAppSampler {
 public:
  StuckSampler() : ScriptedAppSampler(seen("Editor", 0s)) {}
  // Waits on the latch before answering, so the query stays blocked until the test counts it down.
  Result<monitor::Sample> FocusedApp() override {
    release.wait();
    return answer_;
  }
  std::latch release{1};
};

TEST(ResolveFocusedApp, NamesTheFocusedAppOfAnActiveUser) {
  auto app = std::make_shared<ScriptedAppSampler>(seen("Firefox", 3s));
  EXPECT_EQ(resolveFocusedApp(app, 60s), "Firefox");
  EXPECT_EQ(app->focused, 1);
  EXPECT_EQ(app->samples, 0) << "the query must not read a browser address";

  auto plain = std::make_shared<ScriptedSampler>(seen("Firefox", 3s));
  EXPECT_EQ(resolveFocusedApp(plain, 60s), "Firefox");
  EXPECT_EQ(plain->samples, 1);
}

TEST(ResolveFocusedApp, NobodyWhenIdleUnknownOrFailing) {
  EXPECT_EQ(resolveFocusedApp(nullptr, 60s), "");
  // An idle time equal to the threshold counts as idle, not as active.
  EXPECT_EQ(resolveFocusedApp(std::make_shared<ScriptedAppSampler>(seen("Firefox", 60s)), 60s), "")
      << "idle for the whole threshold";
  // A sample with no app name also resolves to "".
  EXPECT_EQ(resolveFocusedApp(std::make_shared<ScriptedAppSampler>(seen("", 0s)), 60s), "");
  EXPECT_EQ(resolveFocusedApp(std::make_shared<ScriptedAppSampler>(fail("display gone")), 60s), "");
}

TEST(ResolveFocusedApp, GivesUpAfterTheLimitAndLeavesTheQueryToFinish) {
  auto stuck = std::make_shared<StuckSampler>();
  std::weak_ptr<StuckSampler> watch = stuck;
  // With a 50ms limit the call returns "" while the query is still blocked. The test's own
  // reference has been moved away, so only the query holds the sampler.
  EXPECT_EQ(resolveFocusedApp(std::move(stuck), 60s, 50ms), "");

  // The abandoned query still holds the sampler; released, it lets go.
  auto held = watch.lock();
  ASSERT_TRUE(held);
  held->release.count_down();
  held.reset();
  while (!watch.expired()) std::this_thread::sleep_for(1ms);
}

}  // namespace
}  // namespace kelvo::api

#include "monitor/locking_sampler.h"

#include <gtest/gtest.h>

namespace kelvo::monitor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An inner sampler that answers a scripted result and counts the calls.
class CountingSampler : public Sampler {
 public:
  Result<monitor::Sample> next = monitor::Sample{"  Editor\xff ", 5ms, "https://a.b/", "/bin/editor"};
  int samples = 0, closes = 0;

  Result<monitor::Sample> Sample() override {
    ++samples;
    return next;
  }
  Result<> Close() override {
    ++closes;
    return {};
  }
};

class CountingAppSampler : public CountingSampler, public AppSampler, public IdleProber {
 public:
  int focused = 0;
  Result<monitor::Sample> FocusedApp() override {
    ++focused;
    return monitor::Sample{" Editor ", 5ms, "", "/bin/editor"};
  }
  std::optional<std::chrono::milliseconds> IdleFor() override { return 7ms; }
};

struct FakeClock {
  Clock::time_point now = Clock::time_point(100s);
  LockingSampler::Clock fn() {
    return [this] { return now; };
  }
};

TEST(LockingSampler, SamplesWithinASecondAskThePlatformOnce) {
  FakeClock clock;
  auto inner = std::make_unique<CountingSampler>();
  auto* raw = inner.get();
  LockingSampler s(std::move(inner), clock.fn());

  ASSERT_TRUE(s.Sample());
  clock.now += 999ms;
  auto again = s.Sample();
  ASSERT_TRUE(again);
  EXPECT_EQ(raw->samples, 1);
  EXPECT_EQ(again->App, "  Editor\xff ") << "Sample answers what the platform said; the loop cleans it";

  clock.now += 1ms;
  ASSERT_TRUE(s.Sample());
  EXPECT_EQ(raw->samples, 2);
}

TEST(LockingSampler, ErrorsAreNeverCached) {
  FakeClock clock;
  auto inner = std::make_unique<CountingSampler>();
  auto* raw = inner.get();
  LockingSampler s(std::move(inner), clock.fn());
  raw->next = fail("no luck");
  EXPECT_FALSE(s.Sample());
  EXPECT_FALSE(s.FocusedApp());
  raw->next = monitor::Sample{"Editor", 0ms, "", ""};
  ASSERT_TRUE(s.Sample());
  EXPECT_EQ(raw->samples, 3);
}

TEST(LockingSampler, FocusedAppIsCleanedAlsoWhenItAnswersTheFullSample) {
  FakeClock clock;
  auto inner = std::make_unique<CountingSampler>();
  auto* raw = inner.get();
  LockingSampler s(std::move(inner), clock.fn());

  // Straight from the inner sampler (which has no FocusedApp of its own).
  auto own = s.FocusedApp();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->App, "Editor");
  EXPECT_EQ(raw->samples, 1);

  // From the cached full sample, address included.
  clock.now += 2s;
  ASSERT_TRUE(s.Sample());
  auto cached = s.FocusedApp();
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->App, "Editor");
  EXPECT_EQ(cached->WebsiteURL, "https://a.b/");
  EXPECT_EQ(raw->samples, 2);
}

TEST(LockingSampler, UsesTheInnerRolesWhenOffered) {
  FakeClock clock;
  auto inner = std::make_unique<CountingAppSampler>();
  auto* raw = inner.get();
  LockingSampler s(std::move(inner), clock.fn());

  ASSERT_TRUE(s.FocusedApp());
  clock.now += 500ms;
  auto cached = s.FocusedApp();
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->App, "Editor");
  EXPECT_EQ(raw->focused, 1);
  EXPECT_EQ(raw->samples, 0);
  EXPECT_EQ(s.IdleFor(), 7ms);

  ASSERT_TRUE(s.Close());
  EXPECT_EQ(raw->closes, 1);

  LockingSampler plain(std::make_unique<CountingSampler>());
  EXPECT_EQ(plain.IdleFor(), std::nullopt);
}

}  // namespace
}  // namespace kelvo::monitor

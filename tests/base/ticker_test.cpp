/*
 * Checks the Ticker against the real clock with a 50 ms period: after a round that overruns
 * several periods, wait hands out only the first missed tick and then returns to ticks on the
 * original grid, and a stop request ends a pending wait with an empty result.
 */
#include "base/ticker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace kelvo {
namespace {

using namespace std::chrono_literals;

// Fractional milliseconds keep sub-millisecond jitter, so the tolerances below compare real
// offsets rather than truncated ones.
double millis(std::chrono::system_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TEST(Ticker, ASlowRoundMakesOneTickLateAndDropsTheRest) {
  constexpr auto period = 50ms;
  std::stop_source stop;
  Ticker ticker(period);
  auto first = ticker.wait(stop.get_token());
  ASSERT_TRUE(first);

  // Busy for more than three periods: the tick due meanwhile is held, the
  // later ones are dropped.
  std::this_thread::sleep_for(170ms);
  auto held = ticker.wait(stop.get_token());
  ASSERT_TRUE(held);
  auto handedOut = std::chrono::system_clock::now();
  // The held tick keeps the time it fell due, one period after the first, not the time wait
  // returned it.
  EXPECT_NEAR(millis(*held - *first), 50, 2) << "the held tick is the one that fell due first";

  auto next = ticker.wait(stop.get_token());
  ASSERT_TRUE(next);
  EXPECT_GT(*next, handedOut - 2ms) << "no second late tick: the next one falls after the wait began";
  // For example, a next tick 200 ms after the first gives 4.0 periods; a reading of 4.03 still
  // counts as on the grid.
  double periods = millis(*next - *first) / 50.0;
  EXPECT_NEAR(periods, std::round(periods), 0.05) << "still on the grid";
}

TEST(Ticker, StopEndsTheWait) {
  std::stop_source stop;
  Ticker ticker(1h);
  // The jthread joins when it leaves scope, which is after wait has already returned.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  EXPECT_EQ(ticker.wait(stop.get_token()), std::nullopt);
}

}  // namespace
}  // namespace kelvo

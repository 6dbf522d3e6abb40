// A fixed cadence for periodic tasks.
//
// Ticks fall on start + k·period. A tick that falls due while the task is
// still busy with the previous one is held (one at most) and handed out at
// once; any further ticks that fall due meanwhile are dropped. So after a
// slow round the task runs at most one tick late and never catches up in a
// burst. The first tick comes one period after construction.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>

namespace kelvo {

class Ticker {
 public:
  explicit Ticker(std::chrono::nanoseconds period);

  // Waits for the next tick and answers the wall-clock time it fell due,
  // or nothing once `stop` is stopped.
  std::optional<std::chrono::system_clock::time_point> wait(std::stop_token stop);

 private:
  std::chrono::nanoseconds period_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace kelvo

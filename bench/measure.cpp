/*
 * Times work with an untimed warm-up, one timed run that sizes the batches, then kBatches batches,
 * keeping the lowest mean.
 */
#include "measure.h"

#include <algorithm>
#include <cmath>

namespace kelvo::bench {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Result<Timing> measure(const Work& work, std::chrono::milliseconds batch) {
  KELVO_TRY(work());  // warm-up
  auto start = std::chrono::steady_clock::now();
  KELVO_TRY(work());
  const double once = std::max(msSince(start), 0.001);
  // A 0.1 ms run with a 250 ms batch asks for 2500 runs, clamped to 2000; the 0.001 ms floor on
  // once keeps the division finite.
  const int runs = static_cast<int>(std::clamp(std::ceil(static_cast<double>(batch.count()) / once), 3.0, 2000.0));

  double best = 0;
  for (int b = 0; b < kBatches; ++b) {
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) KELVO_TRY(work());
    const double mean = msSince(start) / runs;
    best = b == 0 ? mean : std::min(best, mean);
  }
  return Timing{best, runs};
}

}  // namespace kelvo::bench

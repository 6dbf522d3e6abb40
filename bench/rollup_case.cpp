#include <chrono>

#include "cases.h"
#include "measure.h"

namespace kelvo::bench {

using namespace std::chrono_literals;

// One roll-up that folds the history's two pending hours of samples, timed
// on a copy (it changes the file).
Result<std::vector<Figure>> benchRollup(const Bench& b) {
  auto path = copyOfHistory(b, "rollup.db");
  if (!path) return fail(std::move(path.error()));
  auto s = store::Store::Open(*path, {5s, 60s});
  if (!s) return fail(std::move(s.error()));

  // Two hours past the end, every pending sample lies before the previous hour.
  const auto start = std::chrono::steady_clock::now();
  auto folded = (*s)->RollupOnce(store::fromUnixSeconds(b.facts.end + 2 * 3600));
  const double ms = msSince(start);
  if (!folded) return fail(wrap(std::move(folded.error()), "rollup"));
  (void)(*s)->Close();
  return std::vector<Figure>{Figure{.name = "RollupOnce (two hours of samples)", .rows = *folded, .oursMs = ms}};
}

}  // namespace kelvo::bench

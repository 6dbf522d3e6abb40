#include "cases.h"

namespace kelvo::bench {

// The roll-up is not part of this store yet. Once it is, this becomes: a
// copy of the history (`copyOfHistory(b, "rollup.db")`), a store opened on
// it, and one timed `RollupOnce` at the history's end, which folds its two
// pending hours of samples (rows: the samples moved).
Result<std::vector<Figure>> benchRollup(const Bench&) {
  return std::vector<Figure>{
      Figure{.name = "RollupOnce (two hours of samples)", .note = "skipped: the store has no roll-up yet"}};
}

}  // namespace kelvo::bench

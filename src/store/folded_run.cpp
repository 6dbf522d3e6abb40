#include "store/folded_run.h"

namespace kelvo::store {

void FoldedRun::widen(int64_t width, int64_t after) {
  if (widening_.empty() || width > widening_.back().width) widening_.push_back({width, after});
}

FoldedRun FoldedRun::fold(std::span<const int64_t> newestFirst, const std::optional<FoldedRun>& older) {
  FoldedRun run;
  run.newest_ = newestFirst.front();
  run.oldest_ = run.newest_;
  for (int64_t t : newestFirst.subspan(1)) {
    run.widen(run.oldest_ - t, run.oldest_);
    run.oldest_ = t;
  }
  if (!older) return run;
  // Samples older than the last folded one (an import, a clock set back)
  // cannot be merged into the holes already summed up; dropping either
  // side can only shorten a streak.
  if (older->newest_ >= run.newest_) return *older;
  if (older->newest_ >= run.oldest_) return run;
  run.widen(run.oldest_ - older->newest_, run.oldest_);
  for (const Hole& h : older->widening_) run.widen(h.width, h.after);
  run.oldest_ = older->oldest_;
  return run;
}

int64_t FoldedRun::startWithin(int64_t gap) const {
  for (const Hole& h : widening_)
    if (h.width > gap) return h.after;
  return oldest_;
}

}  // namespace kelvo::store

// What the activity streak still needs of samples the roll-up deleted.
//
// The streak walks back from the newest sample while neighbours are at most
// a gap apart. Once the roll-up has folded older samples into hourly totals,
// a walk that reaches the oldest pending sample would stop there, and a long
// unbroken stretch would seem to start anew every hour. A `FoldedRun` keeps,
// for the samples folded so far, exactly what such a walk can still meet:
// the newest and the oldest of them and, going back from the newest, each
// hole wider than every hole nearer to it. A walk allowing holes up to g
// ends at the first of those holes wider than g, whatever g is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelvo::store {

class FoldedRun {
 public:
  // The run of the samples `newestFirst` (non-empty, newest first) followed
  // by the run folded before them. Samples that do not lie wholly after the
  // older run are kept apart from it, so a streak is never made longer than
  // the samples show.
  static FoldedRun fold(std::span<const int64_t> newestFirst, const std::optional<FoldedRun>& older);

  int64_t newest() const { return newest_; }
  // Where a walk back from the newest folded sample stops when holes of at
  // most `gap` seconds do not end it.
  int64_t startWithin(int64_t gap) const;

 private:
  struct Hole {
    int64_t width;
    int64_t after;  // the sample just after the hole
  };
  void widen(int64_t width, int64_t after);

  int64_t newest_ = 0;
  int64_t oldest_ = 0;
  std::vector<Hole> widening_;  // ever wider, going back in time
};

}  // namespace kelvo::store

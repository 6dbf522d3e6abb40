// The store's sentinel errors. Callers recognise them with `is(err, ErrX)`
// however deeply they are wrapped.
#pragma once

#include "base/error.h"

namespace kelvo::store {

extern const Sentinel ErrNotFound;
extern const Sentinel ErrInvalidCategory;
extern const Sentinel ErrInvalidColor;
extern const Sentinel ErrTagNotFound;

// Goals. ErrGoalTooLong also counts as ErrInvalidGoal; make it with
// `goalTooLong()`.
extern const Sentinel ErrInvalidGoal;
extern const Sentinel ErrGoalExists;
extern const Sentinel ErrGoalOrder;
extern const Sentinel ErrGoalTooLong;
Error goalTooLong();

}  // namespace kelvo::store

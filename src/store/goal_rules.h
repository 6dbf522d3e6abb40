// The rules of a goal that need no database: its valid shapes, and how
// measured time turns into a percentage and a status.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "store/goals.h"

namespace kelvo::store {

// "invalid goal: <why>", counting as ErrInvalidGoal.
Error invalidGoal(std::string_view why);

// The longest time a goal of the period may ask for: a day, seven days, or
// 31 days for every month. Any other text counts as a day.
int64_t maxGoalSeconds(std::string_view period);

// The first rule the goal breaks, as an error that counts as ErrInvalidGoal.
Result<> validateGoalShape(const Goal& goal);

// s × 100 / target, rounded down, but above 100 whenever s exceeds the
// target; 0 for a target that is not positive.
int64_t goalPercent(int64_t soFar, int64_t target);

// "at_most": "breached" over the budget, "on_track" below three quarters of
// it, else "approaching" (at exactly the budget too). "at_least": "met" from
// the target on, "on_track" below three quarters, else "approaching".
// Anything else, or a target that is not positive: "on_track".
std::string_view goalStatus(std::string_view direction, int64_t soFar, int64_t target);

}  // namespace kelvo::store

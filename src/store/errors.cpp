/*
 * Defines the store's sentinel errors with their messages, and builds the too-long goal error by
 * pairing ErrGoalTooLong with an ErrInvalidGoal, so a caller checking for either sentinel
 * recognises it.
 */
#include "store/errors.h"

namespace kelvo::store {

const Sentinel ErrNotFound{"not found"};
const Sentinel ErrInvalidCategory{"category must be one of: productive, neutral, distracting, personal, ignore"};
const Sentinel ErrInvalidColor{"invalid color (must be #rgb or #rrggbb hex, or empty to clear)"};
const Sentinel ErrTagNotFound{"tag not found"};

const Sentinel ErrInvalidGoal{"invalid goal"};
const Sentinel ErrGoalExists{"goal already exists"};
const Sentinel ErrGoalOrder{"the order must list every goal once"};
const Sentinel ErrGoalTooLong{"invalid goal: the time is longer than the period"};

Error goalTooLong() { return Error(ErrGoalTooLong, Error(ErrInvalidGoal)); }

}  // namespace kelvo::store

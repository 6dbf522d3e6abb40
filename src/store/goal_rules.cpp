/*
 * Checks a goal's fields against fixed lists and limits, and turns measured seconds into a
 * percentage and a status. validateGoalShape tests kind, direction, period, seconds and target key
 * in that order and reports only the first failure; its upper bound on seconds comes from
 * maxGoalSeconds. goalPercent and goalStatus both treat a target that is not positive as having
 * nothing to measure.
 */
#include "store/goal_rules.h"

#include <algorithm>
#include <span>
#include <string>

#include "store/errors.h"

namespace kelvo::store {
namespace {

constexpr std::string_view kKinds[] = {"category", "tag", "total", "app", "website"};
constexpr std::string_view kGoalCategories[] = {"productive", "neutral", "distracting", "personal"};

bool oneOf(std::string_view v, std::span<const std::string_view> allowed) {
  return std::ranges::find(allowed, v) != allowed.end();
}

// Compares soFar/target with 3/4 by cross-multiplying, so no division is needed: soFar 74, target
// 100 gives 7400 < 7500, true; soFar 75 gives false.
bool belowThreeQuarters(int64_t soFar, int64_t target) { return soFar * 100 < target * 75; }

}  // namespace

Error invalidGoal(std::string_view why) {
  // The message is the sentinel's own text followed by the reason, e.g. "invalid goal: seconds
  // must be > 0".
  return Error::wrapping(Error(ErrInvalidGoal), std::string(ErrInvalidGoal.text) + ": " + std::string(why));
}

int64_t maxGoalSeconds(std::string_view period) {
  if (period == "weekly") return 7 * 86400;
  if (period == "monthly") return 31 * 86400;
  return 86400;
}

Result<> validateGoalShape(const Goal& g) {
  if (!oneOf(g.Kind, kKinds)) return fail(invalidGoal("kind must be category, tag, total, app, or website"));
  if (g.Direction != "at_least" && g.Direction != "at_most")
    return fail(invalidGoal("direction must be at_least or at_most"));
  if (g.Period != "daily" && g.Period != "weekly" && g.Period != "monthly")
    return fail(invalidGoal("period must be daily, weekly, or monthly"));
  // The positive check runs before the period bound, so zero or negative seconds never reach
  // goalTooLong.
  if (g.Seconds <= 0) return fail(invalidGoal("seconds must be > 0"));
  if (g.Seconds > maxGoalSeconds(g.Period)) return fail(goalTooLong());
  if (g.Kind == "total" && !g.TargetKey.empty()) return fail(invalidGoal("total goals must have an empty target_key"));
  if (g.Kind == "category" && !oneOf(g.TargetKey, kGoalCategories))
    return fail(invalidGoal("category target_key must be productive, neutral, distracting, or personal"));
  if ((g.Kind == "app" || g.Kind == "website") && g.TargetKey.empty())
    return fail(invalidGoal(g.Kind + " target_key must be non-empty"));
  return {};
}

int64_t goalPercent(int64_t soFar, int64_t target) {
  if (target <= 0) return 0;
  int64_t percent = soFar * 100 / target;
  // Rounding down can give exactly 100 while over the target: soFar 1001, target 1000 gives 100100
  // / 1000 = 100, so 101 is returned instead.
  return soFar > target && percent <= 100 ? 101 : percent;
}

std::string_view goalStatus(std::string_view direction, int64_t soFar, int64_t target) {
  if (target <= 0) return "on_track";
  if (direction == "at_most") {
    if (soFar > target) return "breached";
    return belowThreeQuarters(soFar, target) ? "on_track" : "approaching";
  }
  if (direction == "at_least") {
    if (soFar >= target) return "met";
    return belowThreeQuarters(soFar, target) ? "on_track" : "approaching";
  }
  return "on_track";
}

}  // namespace kelvo::store

// The goal endpoints: thin handlers over the store's goal operations that
// tell the dashboard apart what it can act on (a duplicate, a time longer
// than the period, a stale order) by status and code.
#include "api/dto.h"
#include "api/json.h"
#include "api/server.h"
#include "base/strings.h"

namespace kelvo::api {

namespace json = boost::json;

namespace {

// An error keeping its own text, with a code for the dashboard.
Error coded(const Error& err, std::string code) { return Error(err).withCode(std::move(code)); }

// `{id}` of the path.
Result<int64_t> goalID(const http::Request& r) {
  std::string_view text = r.pathValue("id");
  auto id = str::parseInt(text);
  // A path id such as "abc" fails here, and the error carries both `invalid integer "abc"` and
  // "bad id"; callers answer 400.
  if (!id) return fail(wrap(Error("invalid integer " + str::quote(text)), "bad id"));
  return *id;
}

}  // namespace

http::Response Server::listGoals(http::Request&) {
  auto goals = store_.ListGoals();
  if (!goals) return writeError(500, goals.error());
  // Goals go out in the order ListGoals returns them.
  return writeJSON(200, dtoList(*goals));
}

http::Response Server::addGoal(http::Request& r) {
  store::Goal goal;
  std::optional<bool> enabled;
  auto decoded = decodeJSON(r, BodyFields()
                                   .add("kind", goal.Kind)
                                   .add("target_key", goal.TargetKey)
                                   .add("period", goal.Period)
                                   .add("direction", goal.Direction)
                                   .add("seconds", goal.Seconds)
                                   .add("enabled", enabled));
  if (!decoded) return writeError(400, decoded.error());
  // An omitted period defaults to daily, and an omitted enabled defaults to true.
  if (goal.Period.empty()) goal.Period = "daily";
  goal.Enabled = enabled.value_or(true);

  auto id = store_.AddGoal(goal);
  if (!id) {
    const Error& err = id.error();
    // A duplicate gets a fixed message with code goal_exists. A too-long goal keeps the store's
    // text and gains a code. An invalid goal keeps the text with no code, and any other error
    // answers 500.
    if (is(err, store::ErrGoalExists))
      return writeError(409, Error("this goal already exists").withCode("goal_exists"));
    if (is(err, store::ErrGoalTooLong)) return writeError(400, coded(err, "goal_too_long"));
    if (is(err, store::ErrInvalidGoal)) return writeError(400, err);
    return writeError(500, err);
  }
  // Answered as stored: a tag goal carries the tag's canonical spelling.
  auto goals = store_.ListGoals();
  if (!goals) return writeError(500, goals.error());
  // Searches the full list linearly for the new id. If the id is not found, the answer is 500
  // rather than 201.
  for (const store::Goal& g : *goals)
    if (g.ID == *id) return writeJSON(201, dto(g));
  return writeError(500, Error("goal " + std::to_string(*id) + " vanished after insert"));
}

http::Response Server::reorderGoals(http::Request& r) {
  std::vector<int64_t> ids;
  if (auto d = decodeJSON(r, BodyFields().add("ids", ids)); !d) return writeError(400, d.error());
  if (auto done = store_.ReorderGoals(ids); !done) {
    // Only an ErrGoalOrder refusal answers 409 with code goal_order_stale; any other store error
    // answers 500.
    if (is(done.error(), store::ErrGoalOrder)) return writeError(409, coded(done.error(), "goal_order_stale"));
    return writeError(500, done.error());
  }
  return noContent();
}

http::Response Server::updateGoal(http::Request& r) {
  auto id = goalID(r);
  if (!id) return writeError(400, id.error());
  store::GoalChange change;
  std::optional<bool> active;
  auto decoded = decodeJSON(r, BodyFields()
                                   .add("seconds", change.Seconds)
                                   .add("enabled", change.Enabled)
                                   .add("direction", change.Direction)
                                   .add("active", active));
  if (!decoded) return writeError(400, decoded.error());
  // A body such as {"active": false} alone passes this check.
  if (!change.Seconds && !change.Enabled && !change.Direction && !active)
    return writeError(400, Error("seconds, enabled, direction, or active required"));
  // active overrides enabled when both are sent: {"enabled": true, "active": false} disables the
  // goal.
  if (active) change.Enabled = active;

  if (auto done = store_.UpdateGoal(*id, change); !done) {
    const Error& err = done.error();
    if (is(err, store::ErrGoalTooLong)) return writeError(400, coded(err, "goal_too_long"));
    if (is(err, store::ErrInvalidGoal)) return writeError(400, err);
    // An id that parses but names no goal answers 404.
    if (is(err, store::ErrNotFound)) return writeError(404, err);
    return writeError(500, err);
  }
  return noContent();
}

http::Response Server::deleteGoal(http::Request& r) {
  auto id = goalID(r);
  if (!id) return writeError(400, id.error());
  if (auto done = store_.DeleteGoal(*id); !done) {
    // Deleting an unknown id answers 404, and other store errors answer 500.
    if (is(done.error(), store::ErrNotFound)) return writeError(404, done.error());
    return writeError(500, done.error());
  }
  return noContent();
}

}  // namespace kelvo::api

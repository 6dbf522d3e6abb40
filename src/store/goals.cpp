// Storing goals: listing, adding, ordering, editing and deleting them.
//
// The goals table is unique on (kind, target_key, period, direction) and
// checks its columns itself; such a refusal by the database comes back as
// an ErrInvalidGoal carrying the database's message (a duplicate on insert
// as ErrGoalExists). Every change is one statement or one transaction.
#include <unordered_set>
#include <vector>

#include "base/strings.h"
#include "store/db.h"
#include "store/goal_rules.h"
#include "store/store.h"
#include "store/tag_lookup.h"

namespace kelvo::store {
namespace {

bool isConstraintViolation(const Error& err) { return is(err, db::codeSentinel(SQLITE_CONSTRAINT)); }

Error goalNotFound(int64_t id) { return wrap(Error(ErrNotFound), "goal " + std::to_string(id)); }

}  // namespace

Result<std::vector<Goal>> Store::ListGoals() {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "query goals"));
  auto st = (*c)->prepare(
      "SELECT id, kind, target_key, period, direction, seconds, enabled, created_at FROM goals ORDER BY position, id");
  if (!st) return fail(wrap(std::move(st.error()), "query goals"));
  std::vector<Goal> goals;
  for (bool first = true;; first = false) {
    auto row = st->step();
    if (!row) return fail(wrap(std::move(row.error()), first ? "query goals" : "iterate goals"));
    if (!*row) return goals;
    goals.push_back(Goal{st->int64(0), st->text(1), st->text(2), st->text(3), st->text(4), st->int64(5),
                         st->int64(6) == 1, st->int64(7)});
  }
}

Result<int64_t> Store::AddGoal(Goal goal) {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "insert goal"));
  if (goal.Kind == "tag") {
    auto tag = canonicalTag(**c, goal.TargetKey);
    if (!tag) return fail(std::move(tag.error()));
    goal.TargetKey = std::move(*tag);
  }
  KELVO_TRY(validateGoalShape(goal));

  // The new goal goes to the end of the order, computed in the same
  // statement so that two concurrent adds cannot take one position.
  auto inserted = (*c)->exec(
      "INSERT INTO goals (kind, target_key, period, direction, seconds, enabled, created_at, position)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM goals))",
      goal.Kind, goal.TargetKey, goal.Period, goal.Direction, goal.Seconds, int64_t{goal.Enabled ? 1 : 0},
      unixSeconds(std::chrono::system_clock::now()));
  if (!inserted) {
    if (!isConstraintViolation(inserted.error())) return fail(wrap(std::move(inserted.error()), "insert goal"));
    if (str::asciiLower(inserted.error().message()).find("unique") != std::string::npos) return fail(ErrGoalExists);
    return fail(invalidGoal(inserted.error().message()));
  }
  auto id = (*c)->queryInt("SELECT last_insert_rowid()");
  if (!id) return fail(wrap(std::move(id.error()), "last insert id"));
  return id->value_or(0);
}

Result<> Store::ReorderGoals(std::span<const int64_t> ids) {
  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin reorder goals tx"));
  auto count = tx->conn().queryInt("SELECT COUNT(*) FROM goals");
  if (!count) return fail(wrap(std::move(count.error()), "count goals"));
  // A list made before a goal was added or deleted fails as a whole.
  if (static_cast<int64_t>(ids.size()) != count->value_or(0)) return fail(ErrGoalOrder);
  std::unordered_set<int64_t> seen;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (!seen.insert(ids[i]).second) return fail(ErrGoalOrder);
    auto n = tx->conn().exec("UPDATE goals SET position = ? WHERE id = ?", static_cast<int64_t>(i + 1), ids[i]);
    if (!n) return fail(wrap(std::move(n.error()), "reorder goals"));
    if (*n == 0) return fail(ErrGoalOrder);
  }
  return tx->commit();
}

Result<> Store::UpdateGoal(int64_t id, const GoalChange& change) {
  if (!change.Seconds && !change.Enabled && !change.Direction) return {};
  if (change.Seconds && *change.Seconds < 1) return fail(invalidGoal("seconds must be > 0"));
  if (change.Direction && *change.Direction != "at_least" && *change.Direction != "at_most")
    return fail(invalidGoal("direction must be at_least or at_most"));

  // The assignments come from fixed column names only; every value is bound.
  std::vector<std::string_view> columns;
  if (change.Seconds) columns.push_back("seconds");
  if (change.Enabled) columns.push_back("enabled");
  if (change.Direction) columns.push_back("direction");
  std::string sql = "UPDATE goals SET ";
  for (size_t i = 0; i < columns.size(); ++i) (sql += i > 0 ? ", " : "") += std::string(columns[i]) + " = ?";
  sql += " WHERE id = ?";

  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin update goal tx"));
  if (change.Seconds) {
    auto period = tx->conn().queryText("SELECT period FROM goals WHERE id = ?", id);
    if (!period) return fail(wrap(std::move(period.error()), "read goal period"));
    if (!*period) return fail(goalNotFound(id));
    if (*change.Seconds > maxGoalSeconds(**period)) return fail(goalTooLong());
  }

  auto st = tx->conn().prepare(sql);
  if (!st) return fail(wrap(std::move(st.error()), "update goal"));
  int index = 0;
  if (change.Seconds) st->bindAt(++index, *change.Seconds);
  if (change.Enabled) st->bindAt(++index, int64_t{*change.Enabled ? 1 : 0});
  if (change.Direction) st->bindAt(++index, *change.Direction);
  st->bindAt(++index, id);
  auto n = st->run();
  if (!n) {
    // A direction change can collide with the goal's twin of the other
    // direction.
    if (isConstraintViolation(n.error())) return fail(invalidGoal(n.error().message()));
    return fail(wrap(std::move(n.error()), "update goal"));
  }
  if (*n == 0) return fail(goalNotFound(id));
  return tx->commit();
}

Result<> Store::DeleteGoal(int64_t id) {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "delete goal"));
  // The remaining positions keep their gaps; only their order matters.
  auto n = (*c)->exec("DELETE FROM goals WHERE id = ?", id);
  if (!n) return fail(wrap(std::move(n.error()), "delete goal"));
  if (*n == 0) return fail(goalNotFound(id));
  return {};
}

}  // namespace kelvo::store

/*
 * Tests goal checking and storage, the pure percent and status rules, and goal evaluation against
 * seeded activity. Shape checks and progress rules are called directly. Add, list, reorder, update
 * and delete go through the store, with the raw connection used to inspect rows. GoalsTest adds an
 * ID helper and renders list order as one comparable string. GoalEvaluation seeds one fixed set of
 * samples and then compares per-goal totals and period bounds for chosen anchor and now times. The
 * last tests switch the local zone to check periods across clock changes.
 */
#include <vector>

#include "activity_fixture.h"
#include "store/goal_rules.h"
#include "support/zone.h"

namespace kelvo::store {
namespace {

using testing::Zone;

// Builds a Goal from the five fields every case sets; every other field keeps its default.
Goal goal(std::string kind, std::string target, std::string period, std::string direction, int64_t seconds) {
  return Goal{.Kind = std::move(kind),
              .TargetKey = std::move(target),
              .Period = std::move(period),
              .Direction = std::move(direction),
              .Seconds = seconds};
}

class GoalsTest : public ActivityTest {
 protected:
  // Records a non-fatal failure and returns 0 instead of stopping, so a test can keep comparing
  // IDs after one refused add.
  int64_t add(const Goal& g) {
    auto id = store->AddGoal(g);
    EXPECT_TRUE(id) << id.error().message();
    return id.value_or(0);
  }
  // Joins the IDs from ListGoals with commas in listed order, or returns the error text, so a
  // whole ordering is compared with one string equality.
  std::string order() {
    std::string out;
    auto goals = store->ListGoals();
    if (!goals) return "error: " + goals.error().message();
    for (const Goal& g : *goals) out += (out.empty() ? "" : ",") + std::to_string(g.ID);
    return out;
  }
};

// Each refused case breaks exactly one rule and keeps every other field valid. The valid cases sit
// exactly on the limits: 604800 for a week, 2678400 (31 days) for a month, 86400 for a day. A tag
// goal with an empty target passes the shape check.
TEST(GoalShapes, AreCheckedInOrderWithTheirMessages) {
  struct Case {
    Goal g;
    std::string_view message;  // empty: valid
  } cases[] = {
      {goal("time", "", "daily", "at_most", 60), "invalid goal: kind must be category, tag, total, app, or website"},
      {goal("total", "", "daily", "below", 60), "invalid goal: direction must be at_least or at_most"},
      {goal("total", "", "yearly", "at_most", 60), "invalid goal: period must be daily, weekly, or monthly"},
      {goal("total", "", "daily", "at_most", 0), "invalid goal: seconds must be > 0"},
      {goal("total", "", "daily", "at_most", 86401), "invalid goal: the time is longer than the period"},
      {goal("total", "", "weekly", "at_most", 604801), "invalid goal: the time is longer than the period"},
      {goal("total", "x", "daily", "at_most", 60), "invalid goal: total goals must have an empty target_key"},
      {goal("category", "ignore", "daily", "at_most", 60),
       "invalid goal: category target_key must be productive, neutral, distracting, or personal"},
      {goal("app", "", "daily", "at_most", 60), "invalid goal: app target_key must be non-empty"},
      {goal("website", "", "daily", "at_most", 60), "invalid goal: website target_key must be non-empty"},
      {goal("total", "", "weekly", "at_most", 604800), ""},
      {goal("total", "", "monthly", "at_least", 2678400), ""},
      {goal("tag", "", "daily", "at_least", 60), ""},
      {goal("category", "personal", "daily", "at_least", 86400), ""},
  };
  for (const Case& c : cases) {
    auto r = validateGoalShape(c.g);
    if (c.message.empty()) {
      EXPECT_TRUE(r) << c.g.Kind << " " << r.error().message();
      continue;
    }
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message(), c.message);
    // Every refusal wraps ErrInvalidGoal. Only the two "longer than the period" refusals also wrap
    // ErrGoalTooLong, which the message suffix selects.
    EXPECT_TRUE(is(r.error(), ErrInvalidGoal));
    EXPECT_EQ(is(r.error(), ErrGoalTooLong), c.message.ends_with("period")) << c.message;
  }
}

// Two goals that differ only in direction are distinct. A second at_most goal for the same site is
// refused with ErrGoalExists even though its seconds differ.
TEST_F(GoalsTest, AddingKeepsOneGoalPerKindTargetPeriodAndDirection) {
  int64_t first = add(goal("website", "example.com", "daily", "at_most", 3600));
  auto again = store->AddGoal(goal("website", "example.com", "daily", "at_most", 60));
  ASSERT_FALSE(again);
  EXPECT_TRUE(is(again.error(), ErrGoalExists)) << again.error().message();
  int64_t other = add(goal("website", "example.com", "daily", "at_least", 60));
  auto invalid = store->AddGoal(goal("app", "", "daily", "at_most", 60));
  ASSERT_FALSE(invalid);
  // Neither the duplicate nor the app goal with an empty target left a row, so refusal happens
  // before anything is written.
  EXPECT_EQ(count("SELECT COUNT(*) FROM goals"), 2) << "a refused goal leaves nothing";

  auto goals = store->ListGoals();
  ASSERT_TRUE(goals);
  ASSERT_EQ(goals->size(), 2u);
  EXPECT_EQ((*goals)[0].ID, first);
  EXPECT_EQ((*goals)[1].ID, other);
  EXPECT_EQ((*goals)[1].Direction, "at_least");
  EXPECT_TRUE((*goals)[1].Enabled);
  // A new goal is enabled and stamped with a creation time without the caller setting either.
  EXPECT_GT((*goals)[1].CreatedAt, 0);
}

TEST_F(GoalsTest, ATagGoalTakesTheWrittenFormOfAnExistingTag) {
  // The ActivityTest helper gives app 1 the tag "work". The goal's padded, differently cased "
  // Work " is then stored in that existing spelling.
  app(1, "editor", "productive", "work");
  add(goal("tag", "  Work ", "daily", "at_least", 3600));
  EXPECT_EQ(text("SELECT target_key FROM goals"), "work");
}

TEST_F(GoalsTest, ReorderingNeedsEveryGoalOnce) {
  int64_t a = add(goal("total", "", "daily", "at_most", 60));
  int64_t b = add(goal("total", "", "weekly", "at_most", 60));
  int64_t c = add(goal("total", "", "monthly", "at_most", 60));
  int64_t d = add(goal("total", "", "daily", "at_least", 60));
  const std::string before = order();
  // The three bad lists are: one goal missing, one ID repeated, and an unknown ID. Each is refused
  // whole, and the order checked after each stays as it was.
  for (std::vector<int64_t> bad : {std::vector<int64_t>{d, c, b}, {d, c, b, b}, {d, c, b, 999}}) {
    auto r = store->ReorderGoals(bad);
    ASSERT_FALSE(r);
    EXPECT_TRUE(is(r.error(), ErrGoalOrder)) << r.error().message();
    EXPECT_EQ(order(), before) << "nothing changed";
  }
  std::vector<int64_t> wanted{c, a, d, b};
  ASSERT_TRUE(store->ReorderGoals(wanted));
  EXPECT_EQ(order(), std::to_string(c) + "," + std::to_string(a) + "," + std::to_string(d) + "," + std::to_string(b));
  ASSERT_TRUE(store->DeleteGoal(a));
  // IDs keep counting up after a delete, and a goal added after a reorder is appended after the
  // reordered ones.
  EXPECT_EQ(add(goal("tag", "x", "daily", "at_most", 60)), d + 1);
  EXPECT_TRUE(order().ends_with("," + std::to_string(d + 1))) << "a new goal goes last";
}

TEST_F(GoalsTest, UpdatesArePartialAndChecked) {
  int64_t id = add(goal("app", "editor", "daily", "at_most", 3600));
  add(goal("app", "editor", "daily", "at_least", 600));

  // An empty change succeeds even for an ID that does not exist. A change with any field set does
  // look the goal up, as the 999 cases below show.
  EXPECT_TRUE(store->UpdateGoal(999, {})) << "nothing to change touches nothing";
  // Only the given fields change: the direction stays at_most, and enabled is stored as 0.
  ASSERT_TRUE(store->UpdateGoal(id, {.Seconds = 7200, .Enabled = false}));
  EXPECT_EQ(text("SELECT seconds || '/' || enabled || '/' || direction FROM goals WHERE id = " + std::to_string(id)),
            "7200/0/at_most");

  struct Case {
    int64_t id;
    GoalChange change;
    std::string_view message;
  } cases[] = {
      {id, {.Seconds = 90000}, "invalid goal: the time is longer than the period"},
      {id, {.Seconds = 0}, "invalid goal: seconds must be > 0"},
      {id, {.Direction = "most"}, "invalid goal: direction must be at_least or at_most"},
      {999, {.Seconds = 60}, "goal 999: not found"},
      {999, {.Enabled = true}, "goal 999: not found"},
      {id, {.Seconds = 60, .Direction = "at_least"},
       "invalid goal: UNIQUE constraint failed: goals.kind, goals.target_key, goals.period, goals.direction"},
  };
  for (const Case& c : cases) {
    auto r = store->UpdateGoal(c.id, c.change);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message(), c.message);
  }
  EXPECT_TRUE(is(store->UpdateGoal(999, {.Seconds = 60}).error(), ErrNotFound));
  EXPECT_TRUE(is(store->UpdateGoal(id, {.Seconds = 90000}).error(), ErrGoalTooLong));
  // Even the colliding update, which also carried Seconds = 60, left 7200 in place, so an update
  // is applied all at once or not at all.
  EXPECT_EQ(text("SELECT seconds || '/' || direction FROM goals WHERE id = " + std::to_string(id)), "7200/at_most")
      << "a refused update changes nothing";

  auto gone = store->DeleteGoal(999);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message(), "goal 999: not found");
}

// The target is 3600 for every case. Below the target the percent is cut down (2699 gives 74, 3599
// gives 99), and anything over it reports above 100 (3601 gives 101). For at_most, 75% up to and
// including the target is "approaching" and anything over is "breached". For at_least, 75% up to
// just below the target is "approaching" and the target itself is "met". An unknown direction is
// always "on_track".
TEST(GoalProgressRules, PercentAndStatusAtTheirThresholds) {
  struct Case {
    std::string_view direction;
    int64_t soFar;
    int64_t percent;
    std::string_view status;
  } cases[] = {
      {"at_most", 0, 0, "on_track"},       {"at_most", 2699, 74, "on_track"},
      {"at_most", 2700, 75, "approaching"}, {"at_most", 3600, 100, "approaching"},
      {"at_most", 3601, 101, "breached"},   {"at_most", 7200, 200, "breached"},
      {"at_least", 2699, 74, "on_track"},   {"at_least", 2700, 75, "approaching"},
      {"at_least", 3599, 99, "approaching"}, {"at_least", 3600, 100, "met"},
      {"at_least", 5400, 150, "met"},       {"sideways", 7200, 200, "on_track"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(goalPercent(c.soFar, 3600), c.percent) << c.direction << " " << c.soFar;
    EXPECT_EQ(goalStatus(c.direction, c.soFar, 3600), c.status) << c.direction << " " << c.soFar;
  }
  EXPECT_EQ(goalPercent(1000001, 1000000), 101) << "just over the target shows more than 100";
  // A zero target yields 0% and on_track rather than a division.
  EXPECT_EQ(goalPercent(5, 0), 0);
  EXPECT_EQ(goalStatus("at_most", 5, 0), "on_track");
}

// The worked example again: browser B (productive, work) with 50 s, 20 s
// of which on website W (distracting, fun), at noon UTC on a Friday.
class GoalEvaluation : public GoalsTest {
 protected:
  // The solitaire app and the hidden website are in the "ignore" category. Their samples exist at
  // kNoon + 600 so that each kind of goal can be shown to leave them out.
  void SetUp() override {
    GoalsTest::SetUp();
    app(1, "browser", "productive", "work");
    app(2, "solitaire", "ignore");
    website(1, "example.com", "distracting", "fun");
    website(2, "hidden.example", "ignore");
    samples(1, kNoon, 10);
    websiteSamples(1, 1, kNoon, 4);
    samples(2, kNoon + 600, 10);
    websiteSamples(2, 2, kNoon + 600, 1);
  }

  // Fails the expectation on error but returns an empty list, so the index checks that follow fail
  // rather than crash.
  std::vector<GoalProgress> evaluate(Time anchor, Time now) {
    auto r = store->EvaluateGoalsAt(anchor, now);
    EXPECT_TRUE(r) << r.error().message();
    return r.value_or(std::vector<GoalProgress>{});
  }
};

TEST_F(GoalEvaluation, EachKindMeasuresItsOwnView) {
  struct Case {
    Goal g;
    int64_t soFar;
  } cases[] = {
      {goal("app", "browser", "daily", "at_most", 100), 50},  // websites included
      {goal("category", "productive", "daily", "at_least", 100), 30},
      {goal("category", "distracting", "daily", "at_most", 100), 20},
      {goal("tag", "fun", "daily", "at_most", 100), 20},
      {goal("tag", "work", "weekly", "at_most", 100), 30},
      {goal("total", "", "monthly", "at_least", 100), 50},
      {goal("website", "example.com", "daily", "at_most", 100), 20},
      {goal("app", "solitaire", "daily", "at_most", 100), 0},  // ignored
      {goal("website", "hidden.example", "daily", "at_most", 100), 0},
      {goal("tag", "", "daily", "at_most", 100), 0},
  };
  for (const Case& c : cases) add(c.g);
  // A disabled goal is added last; the size check and the index-by-index comparison show that it
  // is skipped and that progress keeps insertion order.
  ASSERT_TRUE(store->UpdateGoal(add(goal("total", "", "daily", "at_most", 5)), {.Enabled = false}));

  // The anchor only picks which periods apply. Now, an hour after noon, lies after every seeded
  // sample, so all of them count.
  auto progress = evaluate(at(kNoon + 1800), at(kNoon + 3600));
  ASSERT_EQ(progress.size(), std::size(cases)) << "disabled goals are left out";
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i].SecondsSoFar, cases[i].soFar) << cases[i].g.Kind << " " << cases[i].g.TargetKey;
    EXPECT_EQ(progress[i].SecondsTarget, 100);
    EXPECT_EQ(progress[i].Kind, cases[i].g.Kind);
  }
  EXPECT_EQ(progress[0].Percent, 50);
  EXPECT_EQ(progress[0].Status, "on_track");
  // The daily period runs from midnight to midnight around the anchor, twelve hours each side of
  // noon in UTC.
  EXPECT_EQ(progress[0].PeriodStart, kNoon - 12 * 3600);
  EXPECT_EQ(progress[0].PeriodEnd, kNoon + 12 * 3600);
  // Weeks begin on Sunday, so from a Friday the week starts five days before that day's midnight.
  // The monthly period ends 31 days after the anchor day's start.
  EXPECT_EQ(progress[4].PeriodStart, kNoon - 12 * 3600 - 5 * 86400) << "2024-03-01 is a Friday";
  EXPECT_EQ(progress[5].PeriodEnd, kNoon - 12 * 3600 + 31 * 86400);
}

TEST_F(GoalEvaluation, OnlyTimeBeforeNowAndInsideThePeriodCounts) {
  add(goal("total", "", "daily", "at_most", 40));
  add(goal("total", "", "weekly", "at_least", 40));

  auto early = evaluate(at(kNoon), at(kNoon + 25));  // five samples so far
  // The browser's samples run every 5 s from kNoon. Only those stamped before now count, so the
  // one at kNoon + 25 is excluded.
  EXPECT_EQ(early[0].SecondsSoFar, 25);

  // A day that ended: its full totals, and its own bounds.
  auto past = evaluate(at(kNoon), at(kNoon + 10 * 86400));
  // 50 s against a 40 s at_most target is 125% and breached. The same 50 s meet the weekly
  // at_least 40.
  EXPECT_EQ(past[0].SecondsSoFar, 50);
  EXPECT_EQ(past[0].Percent, 125);
  EXPECT_EQ(past[0].Status, "breached");
  EXPECT_EQ(past[1].Status, "met");

  // A period that starts after now: nothing measured, either direction.
  auto future = evaluate(at(kNoon + 3 * 86400), at(kNoon));
  // The anchor three days later falls in a day, and a week, that begin after now. Nothing is
  // measured, and even at_least stays on_track instead of being judged.
  EXPECT_EQ(future[0].SecondsSoFar, 0);
  EXPECT_EQ(future[0].Percent, 0);
  EXPECT_EQ(future[0].Status, "on_track");
  EXPECT_EQ(future[0].PeriodStart, kNoon - 12 * 3600 + 3 * 86400);
  EXPECT_EQ(future[1].Status, "on_track") << "the week of Mar 3 begins after now";
}

TEST_F(GoalEvaluation, DisabledGoalsRunNoSummary) {
  ASSERT_TRUE(store->UpdateGoal(add(goal("total", "", "daily", "at_most", 40)), {.Enabled = false}));
  // With only a disabled goal, evaluation returns an empty list. Dropping website_samples and
  // still succeeding shows that no summary query runs at all.
  EXPECT_TRUE(evaluate(at(kNoon), at(kNoon)).empty());
  sql("DROP TABLE website_samples");
  auto r = store->EvaluateGoalsAt(at(kNoon), at(kNoon + 60));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_TRUE(r->empty());

  // Goal 1 is the one just disabled. Once enabled, the total goal's category summary hits the
  // dropped table and the wrapped error is returned.
  ASSERT_TRUE(store->UpdateGoal(1, {.Enabled = true}));
  auto broken = store->EvaluateGoalsAt(at(kNoon), at(kNoon + 60));
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message().starts_with(
      "category totals for goal eval: query summary by category range: no such table"))
      << broken.error().message();
}

TEST_F(GoalsTest, PeriodsFollowTheLocalCalendar) {
  // While the zone is set, periods are cut by that zone's calendar instead of UTC.
  Zone zone("America/New_York");
  add(goal("total", "", "daily", "at_most", 60));
  add(goal("total", "", "weekly", "at_most", 60));
  auto periods = [&](int64_t anchor) {
    auto r = store->EvaluateGoalsAt(at(anchor), at(anchor));
    EXPECT_TRUE(r) << r.error().message();
    return *r;
  };
  const int64_t mar10 = 1710046800;  // 2024-03-10 00:00 EST, a Sunday; 02:00 is skipped
  auto spring = periods(mar10 + 20 * 3600);
  EXPECT_EQ(spring[0].PeriodStart, mar10);
  // The spring-forward day loses an hour, and so does the week that begins on it.
  EXPECT_EQ(spring[0].PeriodEnd - spring[0].PeriodStart, 23 * 3600);
  EXPECT_EQ(spring[1].PeriodStart, mar10) << "a Sunday starts its own week";
  EXPECT_EQ(spring[1].PeriodEnd - spring[1].PeriodStart, 7 * 86400 - 3600);

  const int64_t nov3 = 1730606400;  // 2024-11-03 00:00 EDT, a Sunday; 01:00 repeats
  // Three hours before the autumn Sunday midnight it is still Saturday, so both the day and the
  // week end exactly at that midnight, and the week before it is a full 7 × 86400.
  auto autumn = periods(nov3 - 3 * 3600);  // Saturday 21:00
  EXPECT_EQ(autumn[0].PeriodEnd, nov3);
  EXPECT_EQ(autumn[1].PeriodEnd, nov3) << "the week ends at the coming Sunday midnight";
  EXPECT_EQ(autumn[1].PeriodStart, nov3 - 7 * 86400);
  auto longDay = periods(nov3 + 3600);
  // The Sunday that repeats an hour is 25 hours long.
  EXPECT_EQ(longDay[0].PeriodEnd - longDay[0].PeriodStart, 25 * 3600);
}

// When a midnight does not exist, the day starts at the first instant that does, 01:00 local, and
// the day lasts 23 hours.
TEST_F(GoalsTest, ADayWhoseMidnightIsSkippedStartsAtTheChange) {
  Zone zone("America/Santiago");  // 2024-09-08: 00:00 jumps to 01:00
  add(goal("total", "", "daily", "at_most", 60));
  const int64_t change = 1725768000;  // 2024-09-08 04:00 UTC, 01:00 local
  auto r = store->EvaluateGoalsAt(at(change + 5 * 3600), at(change + 5 * 3600));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ((*r)[0].PeriodStart, change);
  EXPECT_EQ((*r)[0].PeriodEnd - (*r)[0].PeriodStart, 23 * 3600);
}

}  // namespace
}  // namespace kelvo::store

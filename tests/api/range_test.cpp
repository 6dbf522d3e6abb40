// Time ranges from the query, and where inside a range goals are evaluated.
#include "api/range.h"

#include <gtest/gtest.h>

#include "calendar/calendar.h"

namespace kelvo::api {
namespace {

using store::fromUnixSeconds;
using store::unixSeconds;
using namespace std::chrono_literals;

// 2024-03-05 15:30:20.5 UTC (the tests run with TZ=UTC).
const store::Time kNow = fromUnixSeconds(1709652620) + 500ms;

// Wraps the query in a GET request for /api/dashboard and parses it against the fixed kNow, so
// every expectation can use exact Unix seconds.
Result<Range> rangeOf(const std::string& query) {
  return parseRange(http::Request::make("GET", "/api/dashboard?" + query), kNow);
}

TEST(ParseRange, DefaultsToTodayFromLocalMidnightUntilNow) {
  // No query, empty from and to values, and an unrelated parameter all fall back to the same
  // default range.
  for (std::string query : {"", "from=&to=", "bucket=hour"}) {
    auto r = rangeOf(query);
    ASSERT_TRUE(r) << query;
    EXPECT_EQ(unixSeconds(r->from), calendar::startOfDayLocal(1709652620));
    // kNow's second 1709652620 rounded down to a multiple of 86400 gives 1709596800, which is
    // local midnight only because the tests run in UTC.
    EXPECT_EQ(unixSeconds(r->from), 1709596800);
    EXPECT_EQ(r->to, kNow);
  }
  auto r = rangeOf("from=100&to=200&from=300");
  ASSERT_TRUE(r);
  EXPECT_EQ(unixSeconds(r->from), 100) << "the first of repeated values counts";
  EXPECT_EQ(unixSeconds(r->to), 200);
  // Seconds before the epoch are accepted as long as to is still later than from.
  auto negative = rangeOf("from=-3600&to=0");
  ASSERT_TRUE(negative);
  EXPECT_EQ(unixSeconds(negative->from), -3600);
}

TEST(ParseRange, RefusesBadValuesAndEmptyRanges) {
  struct Case {
    const char* query;
    const char* error;
  } cases[] = {
      {"from=100&to=100", "to must be after from"},
      {"from=200&to=100", "to must be after from"},
      {"from=1709652621", "to must be after from"},
      {"from=abc", R"(from: invalid Unix seconds "abc")"},
      {"from=1.5", R"(from: invalid Unix seconds "1.5")"},
      {"from=0&to=%2B5", R"(to: invalid Unix seconds "+5")"},
      {"to=99999999999999", R"(to: Unix seconds "99999999999999" out of range)"},
      {"from=99999999999999999999", R"(from: invalid Unix seconds "99999999999999999999")"},
  };
  // In the third case, to defaults to kNow, one second before from, so the range runs backwards.
  // "%2B5" arrives decoded as "+5" and is refused for its sign, unlike the accepted "-3600" above.
  // The 14-digit value parses but is out of range, while the 20-digit one cannot be parsed at all
  // and is reported as invalid.
  for (const auto& c : cases) {
    auto r = rangeOf(c.query);
    ASSERT_FALSE(r) << c.query;
    EXPECT_EQ(r.error().message(), c.error);
  }
}

TEST(GoalAnchor, ClampsNowIntoTheRange) {
  // Monday 2024-02-26 to Tuesday 2024-02-27, a week before kNow.
  Range lastWeek{fromUnixSeconds(1708905600), fromUnixSeconds(1708992000)};
  // lastWeek ends before kNow, so the anchor is one second before its exclusive end: 1708992000 -
  // 1 = 1708991999. A range holding kNow keeps kNow, and a range starting later is anchored at its
  // from.
  EXPECT_EQ(unixSeconds(goalAnchor(lastWeek, kNow)), 1708991999) << "Monday 23:59:59";
  Range around{fromUnixSeconds(1709596800), fromUnixSeconds(1709683200)};
  EXPECT_EQ(goalAnchor(around, kNow), kNow);
  Range future{fromUnixSeconds(1709683200), fromUnixSeconds(1709769600)};
  EXPECT_EQ(goalAnchor(future, kNow), future.from);
}

}  // namespace
}  // namespace kelvo::api

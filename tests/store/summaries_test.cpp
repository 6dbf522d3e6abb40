/*
 * Tests the summary queries, which add rolled-up hourly rows to raw pending samples and split a
 * browser's time between itself and the websites visited in it. Full app time includes the
 * websites. Residual, category and tag views give website seconds to the website and only the rest
 * to the browser, clamped at 0. Buckets group by the local hour, weekday, day or month of the zone
 * in force. The show() helpers flatten results into "a/b; c/d" strings for comparison.
 */
#include <functional>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "support/zone.h"

namespace kelvo::store {
namespace {

using testing::Zone;

// Rows as "a/b/c; d/e/f" for readable comparisons.
template <typename Row, typename... Field>
std::string show(const Result<std::vector<Row>>& rows, Field... fields) {
  // A failed result shows its message, so a mismatch reports the error instead of an empty string.
  if (!rows) return "error: " + rows.error().message();
  std::string out;
  for (const Row& r : *rows) {
    if (!out.empty()) out += "; ";
    bool firstField = true;
    // std::exchange returns the old flag, so a slash precedes every field but the first. Strings
    // are appended as they are, and numbers through std::to_string. The fold below applies add to
    // each member pointer in the order given.
    auto add = [&](const auto& v) {
      if (!std::exchange(firstField, false)) out += "/";
      if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) out += v;
      else out += std::to_string(v);
    };
    (add(r.*fields), ...);
  }
  return out;
}

std::string show(const Result<std::map<std::string, int64_t>>& m) {
  if (!m) return "error: " + m.error().message();
  std::string out;
  // std::map keeps keys sorted, so categories appear alphabetically.
  for (const auto& [k, v] : *m) out += (out.empty() ? "" : "; ") + k + "=" + std::to_string(v);
  return out;
}

// In one UTC hour, browser B (productive, tagged work) has 10 samples, and
// 4 samples of website W (distracting, tagged fun) were taken inside B.
class WorkedExample : public ActivityTest {
 protected:
  void SetUp() override {
    ActivityTest::SetUp();
    app(1, "browser", "productive", "work");
    website(1, "example.com", "distracting", "fun");
    // 10 samples of 5 s give the browser 50 s.
    samples(1, kNoon, 10);
  }
  // Adds website samples inside the browser from noon, 5 s each.
  void websiteSamplesInB(int64_t n) { websiteSamples(1, 1, kNoon, n); }

  Time from = at(kNoon), to = at(kNoon + 3600);
};

TEST_F(WorkedExample, WebsiteTimeMovesFromTheBrowserToTheWebsite) {
  // 4 website samples give the website 20 s, leaving 50 - 20 = 30 s for the browser alone.
  websiteSamplesInB(4);
  EXPECT_EQ(show(store->SummaryByApp(from, to), &AppSummary::App, &AppSummary::Category, &AppSummary::Tag,
                 &AppSummary::Seconds),
            "browser/productive/work/50")
      << "full time includes the websites";
  EXPECT_EQ(show(store->SummaryByBucketAndApp(from, to, Bucket::Hour), &BucketAppSummary::Bucket,
                 &BucketAppSummary::App, &BucketAppSummary::Seconds),
            "12/browser/50");
  EXPECT_EQ(show(store->SummaryByBucketAndAppResidual(from, to, Bucket::Hour), &BucketAppSummary::Bucket,
                 &BucketAppSummary::App, &BucketAppSummary::Seconds),
            "12/browser/30");
  EXPECT_EQ(show(store->SummaryByWebsite(from, to), &WebsiteSummary::Host, &WebsiteSummary::Category,
                 &WebsiteSummary::Tag, &WebsiteSummary::Seconds),
            "example.com/distracting/fun/20");
  EXPECT_EQ(show(store->SummaryByBucketAndWebsite(from, to, Bucket::Hour), &BucketWebsiteSummary::Bucket,
                 &BucketWebsiteSummary::Host, &BucketWebsiteSummary::Seconds),
            "12/example.com/20");

  // Attributed time: 50 in all, not 70.
  EXPECT_EQ(show(store->SummaryByCategoryRange(from, to)), "distracting=20; productive=30");
  // Tags come out largest first, work 30 before fun 20, not alphabetically.
  EXPECT_EQ(show(store->SummaryByTag(from, to), &TagSummary::Tag, &TagSummary::Seconds), "work/30; fun/20");
  EXPECT_EQ(show(store->SummaryByBucketAndTag(from, to, Bucket::Hour), &BucketTagSummary::Bucket,
                 &BucketTagSummary::Tag, &BucketTagSummary::Seconds),
            "12/work/30; 12/fun/20");
  EXPECT_EQ(show(store->SummaryByBucket(from, to, Bucket::Hour), &BucketSummary::Bucket, &BucketSummary::Productive,
                 &BucketSummary::Neutral, &BucketSummary::Distracting, &BucketSummary::Personal),
            "12/30/0/20/0");
  EXPECT_EQ(show(store->SummaryByBucketEntityAndCategory(from, to, Bucket::Hour),
                 &BucketEntityCategorySummary::Bucket, &BucketEntityCategorySummary::Kind,
                 &BucketEntityCategorySummary::Name, &BucketEntityCategorySummary::Category,
                 &BucketEntityCategorySummary::Seconds),
            "12/app/browser/productive/30; 12/website/example.com/distracting/20");
  EXPECT_EQ(show(store->SummaryByBucketEntityAndTag(from, to, Bucket::Hour), &BucketEntityTagSummary::Bucket,
                 &BucketEntityTagSummary::Kind, &BucketEntityTagSummary::Name, &BucketEntityTagSummary::Tag,
                 &BucketEntityTagSummary::Seconds),
            "12/app/browser/work/30; 12/website/example.com/fun/20");
  // Rows are grouped by tag, fun before work, each naming its entity's kind.
  EXPECT_EQ(show(store->SummaryByTagAndApp(from, to), &AppByTagSummary::Tag, &AppByTagSummary::Name,
                 &AppByTagSummary::Kind, &AppByTagSummary::Seconds),
            "fun/example.com/website/20; work/browser/app/30");
}

TEST_F(WorkedExample, MoreWebsiteThanBrowserTimeClampsTheResidualAtZero) {
  // 12 website samples make 60 s, more than the browser's 50.
  websiteSamplesInB(12);
  EXPECT_EQ(show(store->SummaryByBucketAndAppResidual(from, to, Bucket::Hour), &BucketAppSummary::App), "")
      << "0, not -10, and left out";
  EXPECT_EQ(show(store->SummaryByWebsite(from, to), &WebsiteSummary::Host, &WebsiteSummary::Seconds),
            "example.com/60");
  EXPECT_EQ(show(store->SummaryByApp(from, to), &AppSummary::App, &AppSummary::Seconds), "browser/50");
  // Category and tag views keep a group that adds up to 0, while the residual and entity views
  // drop it.
  EXPECT_EQ(show(store->SummaryByCategoryRange(from, to)), "distracting=60; productive=0");
  EXPECT_EQ(show(store->SummaryByTag(from, to), &TagSummary::Tag, &TagSummary::Seconds), "fun/60; work/0")
      << "a group adding up to 0 is still reported";
  EXPECT_EQ(show(store->SummaryByBucketEntityAndCategory(from, to, Bucket::Hour),
                 &BucketEntityCategorySummary::Name, &BucketEntityCategorySummary::Seconds),
            "example.com/60");
}

TEST_F(WorkedExample, AnIgnoredWebsiteVanishesButStillCountsInTheBrowsersFullTime) {
  websiteSamplesInB(4);
  // An ignored website leaves the website views and the category and tag totals. Its 20 s are
  // still carved from the browser: residual 30, full 50.
  sql("UPDATE websites SET category = 'ignore'");
  EXPECT_EQ(show(store->SummaryByWebsite(from, to), &WebsiteSummary::Host), "");
  EXPECT_EQ(show(store->SummaryByBucketAndWebsite(from, to, Bucket::Hour), &BucketWebsiteSummary::Host), "");
  EXPECT_EQ(show(store->SummaryByCategoryRange(from, to)), "productive=30");
  EXPECT_EQ(show(store->SummaryByTag(from, to), &TagSummary::Tag, &TagSummary::Seconds), "work/30");
  EXPECT_EQ(show(store->SummaryByBucketAndAppResidual(from, to, Bucket::Hour), &BucketAppSummary::Seconds), "30");
  EXPECT_EQ(show(store->SummaryByApp(from, to), &AppSummary::Seconds), "50");
}

TEST_F(WorkedExample, AnIgnoredAppVanishesWhileItsWebsitesStay) {
  websiteSamplesInB(4);
  // With the app ignored, its website still counts: distracting 20.
  sql("UPDATE apps SET category = 'ignore'");
  EXPECT_EQ(show(store->SummaryByApp(from, to), &AppSummary::App), "");
  EXPECT_EQ(show(store->SummaryByBucketAndApp(from, to, Bucket::Hour), &BucketAppSummary::App), "");
  EXPECT_EQ(show(store->SummaryByBucketAndAppResidual(from, to, Bucket::Hour), &BucketAppSummary::App), "");
  EXPECT_EQ(show(store->SummaryByCategoryRange(from, to)), "distracting=20");
  EXPECT_EQ(show(store->SummaryByTagAndApp(from, to), &AppByTagSummary::Name), "example.com");
  auto focus = store->AppFocusTotalsByName();
  ASSERT_TRUE(focus) << focus.error().message();
  EXPECT_EQ((*focus)["browser"].Lifetime, 50) << "focus totals ignore categories";
}

// Rolled-up hours count in full when they start inside the range, pending
// samples one by one.
TEST_F(ActivityTest, PastAndPendingTimeAddUpUnderTheRangeRule) {
  app(1, "editor", "productive");
  app(2, "browser", "neutral");
  website(1, "docs.example", "productive", "read");
  const int64_t h10 = kNoon - 7200, h11 = kNoon - 3600;
  // Hourly rows count only when their hour starts inside the range. 10:00 starts before 10:30 and
  // is left out; 11:00 counts in full.
  hourly(h10, 1, 1000);  // starts before the range: not at all
  hourly(h11, 1, 900);
  hourly(h11, 2, 400);
  websiteHourly(h11, 1, 2, 600);  // the browser's full time is 1000
  samples(2, h10 + 1775, 10);     // 10:29:35 to 10:30:20: five from 10:30 on
  websiteSamples(1, 2, h10 + 1795, 2);  // 10:29:55 and 10:30:00

  const Time from = at(h10 + 1800), to = at(kNoon);
  // The browser gets 400 + 600 website hour + 5 pending samples from 10:30 on, which is 1025.
  EXPECT_EQ(show(store->SummaryByApp(from, to), &AppSummary::App, &AppSummary::Seconds),
            "browser/1025; editor/900");
  // The website gets 600 plus its one pending sample at 10:30:00, which is 605; the 10:29:55
  // sample is outside the range.
  EXPECT_EQ(show(store->SummaryByWebsite(from, to), &WebsiteSummary::Host, &WebsiteSummary::Seconds),
            "docs.example/605");
  // Neutral is the browser's residual: 400 + 25 - 5 = 420. Productive is the editor's 900 plus the
  // website's 605, which is 1505.
  EXPECT_EQ(show(store->SummaryByCategoryRange(from, to)), "neutral=420; productive=1505");
  // The pending residual, 25 - 5 = 20, falls in hour 10.
  EXPECT_EQ(show(store->SummaryByBucketAndAppResidual(from, to, Bucket::Hour), &BucketAppSummary::Bucket,
                 &BucketAppSummary::App, &BucketAppSummary::Seconds),
            "10/browser/20; 11/editor/900; 11/browser/400");
}

// India is 5:30 ahead of UTC: an application hour falls into the bucket of
// its UTC start's local time, a pending website sample into its own.
TEST_F(ActivityTest, BucketsFollowTheLocalZoneWithAHalfHourOffset) {
  Zone zone("Asia/Kolkata");
  app(1, "browser");
  website(1, "example.com");
  hourly(kNoon, 1, 600);                     // 17:30 local
  websiteHourly(kNoon, 1, 1, 300);           // 17:30 local
  samples(1, kNoon + 3600 + 600, 2);         // 18:40 local, UTC hour 13:00 → 18:30
  samples(1, kNoon + 3600 + 2400, 1);        // 19:10 local, same UTC hour
  websiteSamples(1, 1, kNoon + 3600 + 2400, 1);  // 19:10 local

  const Time from = at(kNoon), to = at(kNoon + 7200);
  // Full app time at 17 is 600 + 300 = 900. Pending app samples group under their UTC hour 13:00,
  // which is 18:30 local, so even the 19:10 sample lands in 18: 15 s.
  EXPECT_EQ(show(store->SummaryByBucketAndApp(from, to, Bucket::Hour), &BucketAppSummary::Bucket,
                 &BucketAppSummary::Seconds),
            "17/900; 18/15");
  // A pending website sample keeps its own local hour, 19.
  EXPECT_EQ(show(store->SummaryByBucketAndWebsite(from, to, Bucket::Hour), &BucketWebsiteSummary::Bucket,
                 &BucketWebsiteSummary::Seconds),
            "17/300; 19/5");
  // Tag totals use residual time: 18 gets 15 - 5 = 10, and the website's 5 goes to 19.
  EXPECT_EQ(show(store->SummaryByBucketAndTag(from, to, Bucket::Hour), &BucketTagSummary::Bucket,
                 &BucketTagSummary::Seconds),
            "17/900; 18/10; 19/5");
}

// New York falls back on 2024-11-03: 05:00 and 06:00 UTC are both 01:00
// local. 2024-11-02 is a Saturday.
TEST_F(ActivityTest, BucketsAcrossADaylightSavingChange) {
  Zone zone("America/New_York");
  const int64_t nov3 = 1730592000;  // 00:00 UTC, 20:00 local on Nov 2
  app(1, "editor");
  hourly(nov3 + 3 * 3600, 1, 100);  // 23:00 EDT, Saturday Nov 2
  hourly(nov3 + 4 * 3600, 1, 200);  // 00:00 EDT, Sunday Nov 3
  hourly(nov3 + 5 * 3600, 1, 300);  // 01:00 EDT
  hourly(nov3 + 6 * 3600, 1, 400);  // 01:00 EST
  const Time from = at(nov3), to = at(nov3 + 86400);

  auto buckets = [&](Bucket b) {
    return show(store->SummaryByBucketAndApp(from, to, b), &BucketAppSummary::Bucket, &BucketAppSummary::Seconds);
  };
  // 05:00 and 06:00 UTC both map to local 01:00, so hour 1 sums 300 + 400 = 700. Buckets sort
  // numerically, putting 23 last.
  EXPECT_EQ(buckets(Bucket::Hour), "0/200; 1/700; 23/100");
  // Sunday is 0: 200 + 300 + 400 = 900. Saturday, 6, keeps the 23:00 hour.
  EXPECT_EQ(buckets(Bucket::DayOfWeek), "0/900; 6/100");
  EXPECT_EQ(buckets(Bucket::DayOfMonth), "2/100; 3/900");
  EXPECT_EQ(buckets(Bucket::Month), "11/1000");
  // Every row starts after this range ends, so the result is empty.
  EXPECT_EQ(show(store->SummaryByBucketAndApp(at(0), at(nov3), Bucket::DayOfWeek), &BucketAppSummary::Bucket), "")
      << "no time, no zero-filled buckets";
}

TEST(Buckets, NamesAndFormats) {
  struct Case {
    std::string_view name;
    Bucket bucket;
    std::string_view format;
  } cases[] = {{"hour", Bucket::Hour, "%H"}, {"dow", Bucket::DayOfWeek, "%w"},
               {"dom", Bucket::DayOfMonth, "%d"}, {"month", Bucket::Month, "%m"}};
  for (const Case& c : cases) {
    auto b = ParseBucket(c.name);
    ASSERT_TRUE(b) << c.name;
    EXPECT_EQ(*b, c.bucket);
    EXPECT_EQ(*bucketStrftime(c.bucket), c.format);
  }
  // Names match exactly: "Hour" with a capital and the empty string are refused.
  for (std::string_view bad : {"week", "Hour", ""}) {
    auto b = ParseBucket(bad);
    ASSERT_FALSE(b) << bad;
    EXPECT_EQ(b.error().message(), "unknown bucket \"" + std::string(bad) + "\"");
  }
  // A value outside the enumeration is reported by its number.
  auto f = bucketStrftime(static_cast<Bucket>(7));
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().message(), "unknown bucket 7");
}

TEST_F(ActivityTest, AnUnknownBucketFailsBeforeAnyQuery) {
  // With hourly dropped any query would fail, so getting the bucket error shows the bucket is
  // checked first.
  sql("DROP TABLE hourly");
  auto r = store->SummaryByBucketAndApp(at(0), at(kNoon), static_cast<Bucket>(-1));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "unknown bucket -1");
}

TEST_F(ActivityTest, TagAndAppListsUntaggedFirstAndMixesKindsBySeconds) {
  app(1, "terminal");
  app(2, "editor", "productive", "dev");
  app(3, "idle-dev-tool", "productive", "dev");
  website(1, "git.example", "productive", "dev");
  website(2, "news.example", "distracting");
  hourly(kNoon, 1, 100);
  hourly(kNoon, 2, 300);
  hourly(kNoon, 3, 0);  // carved to nothing: absent
  websiteHourly(kNoon, 1, 1, 200);
  websiteHourly(kNoon, 2, 1, 150);
  // Untagged rows, with an empty tag, come first. Within a tag, apps and websites mix largest
  // first: news 150 before terminal 100.
  EXPECT_EQ(show(store->SummaryByTagAndApp(at(kNoon), at(kNoon + 3600)), &AppByTagSummary::Tag,
                 &AppByTagSummary::Name, &AppByTagSummary::Seconds),
            "/news.example/150; /terminal/100; dev/editor/300; dev/git.example/200");
}

TEST_F(ActivityTest, AFailingStatementNamesItsSummary) {
  // Without apps and websites every call below fails, and each message must start with that call's
  // own prefix.
  sql("DROP TABLE apps");
  sql("DROP TABLE websites");
  const Time f = at(0), t = at(kNoon);
  const Bucket b = Bucket::Hour;
  std::vector<std::pair<std::string, std::function<std::optional<Error>()>>> cases;
  // Each call, whatever its result type, is wrapped into a function that returns only its error,
  // so all calls fit in one list.
  auto add = [&](std::string prefix, auto call) {
    cases.emplace_back(std::move(prefix), [call]() -> std::optional<Error> {
      auto r = call();
      return r ? std::nullopt : std::optional<Error>(r.error());
    });
  };
  add("query summary by app", [&] { return store->SummaryByApp(f, t); });
  add("query summary by bucket+app", [&] { return store->SummaryByBucketAndApp(f, t, b); });
  add("query residual summary by bucket+app", [&] { return store->SummaryByBucketAndAppResidual(f, t, b); });
  add("query summary by bucket+entity+category", [&] { return store->SummaryByBucketEntityAndCategory(f, t, b); });
  add("query summary by bucket+entity+tag", [&] { return store->SummaryByBucketEntityAndTag(f, t, b); });
  add("query summary by bucket", [&] { return store->SummaryByBucket(f, t, b); });
  add("query summary by tag", [&] { return store->SummaryByTag(f, t); });
  add("query summary by bucket+tag", [&] { return store->SummaryByBucketAndTag(f, t, b); });
  add("query summary by tag+app", [&] { return store->SummaryByTagAndApp(f, t); });
  add("query summary by website", [&] { return store->SummaryByWebsite(f, t); });
  add("query summary by bucket+website", [&] { return store->SummaryByBucketAndWebsite(f, t, b); });
  add("query summary by category range", [&] { return store->SummaryByCategoryRange(f, t); });
  add("query app focus totals", [&] { return store->AppFocusTotalsByName(); });
  add("recent samples", [&] { return store->RecentSamples(5); });
  add("recent website samples", [&] { return store->RecentWebsiteSamples(5); });
  add("recent app totals", [&] { return store->RecentAppTotals(f); });
  add("recent website totals", [&] { return store->RecentWebsiteTotals(f); });
  for (const auto& [prefix, call] : cases) {
    auto err = call();
    ASSERT_TRUE(err) << prefix;
    EXPECT_TRUE(err->message().starts_with(prefix + ": no such table")) << err->message();
  }
}

// Days are UTC here; day d starts at kNoon - 12 h + d days.
TEST_F(ActivityTest, RecentTimeStartsAtTheSeventhMostRecentActiveDay) {
  // day0 is midnight UTC of the test day.
  const int64_t day0 = kNoon - 12 * 3600;
  app(1, "editor");
  app(2, "unused", "ignore");
  website(1, "example.com");
  // With no activity at all, Recent is 0.
  EXPECT_EQ(store->AppFocusTotalsByName()->at("editor").Recent, 0) << "no activity, nothing recent";

  for (int64_t d = 0; d < 9; d += 4) hourly(day0 + d * 86400 + 9 * 3600, 1, 100);  // days 0, 4, 8
  auto three = store->AppFocusTotalsByName();
  ASSERT_TRUE(three) << three.error().message();
  EXPECT_EQ(three->at("editor").Lifetime, 300);
  EXPECT_EQ(three->at("editor").Recent, 300) << "fewer than seven active days: all is recent";

  // Days 0–8 now each have 100 s, and day 9 adds 10 s pending: ten active days.
  for (int64_t d : {1, 2, 3, 5, 6, 7}) hourly(day0 + d * 86400 + 9 * 3600, 1, 100);
  samples(1, day0 + 9 * 86400 + 8 * 3600, 2);   // day 9, pending
  // Website time recorded inside the editor counts in its full, lifetime time.
  websiteHourly(day0 + 86400 + 9 * 3600, 1, 1, 50);  // day 1: lifetime only
  auto ten = store->AppFocusTotalsByName();
  ASSERT_TRUE(ten) << ten.error().message();
  EXPECT_EQ(ten->at("editor").Lifetime, 900 + 10 + 50);
  // The seventh most recent active day is day 3 (counting 9, 8, …, 3). Days 3–8 give 600 and day 9
  // gives 10; day 1's website 50 comes before the cutoff.
  EXPECT_EQ(ten->at("editor").Recent, 600 + 10) << "days 3 to 9";
  EXPECT_EQ(ten->at("unused").Lifetime, 0) << "every application is listed";
}

TEST_F(ActivityTest, PendingListingsNewestFirstAndTotalsByName) {
  app(1, "zeta");
  app(2, "alpha");
  website(1, "b.example");
  website(2, "a.example");
  samples(1, kNoon, 3);
  samples(2, kNoon + 100, 3);
  websiteSamples(1, 1, kNoon, 1);
  websiteSamples(2, 2, kNoon + 100, 2);

  // App 2's samples are at +100, +105 and +110; the newest two come first.
  EXPECT_EQ(show(store->RecentSamples(2), &RecentSampleRow::TS, &RecentSampleRow::App),
            std::to_string(kNoon + 110) + "/alpha; " + std::to_string(kNoon + 105) + "/alpha");
  EXPECT_EQ(show(store->RecentWebsiteSamples(1), &RecentWebsiteSampleRow::Website, &RecentWebsiteSampleRow::App),
            "a.example/alpha");
  // The since bound is inclusive: from noon, both apps' 3 samples count, 15 s each, and the tie is
  // broken by name.
  EXPECT_EQ(show(store->RecentAppTotals(at(kNoon)), &DebugTotalRow::Name, &DebugTotalRow::Seconds),
            "alpha/15; zeta/15")
      << "equal totals by name";
  // From noon + 1, b.example's only sample is excluded, and a.example keeps its 2 samples.
  EXPECT_EQ(show(store->RecentWebsiteTotals(at(kNoon + 1)), &DebugTotalRow::Name, &DebugTotalRow::Seconds),
            "a.example/10");
}

}  // namespace
}  // namespace kelvo::store

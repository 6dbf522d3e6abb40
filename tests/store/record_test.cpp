/*
 * Tests Store::Record and the reads built on recorded samples. Samples are floored onto a grid of
 * the interval's whole seconds, and the first sample in a slot wins. Samples that would push an
 * hour past 3600 s, counting raw samples and rolled-up app and website rows, are dropped without
 * error. App rows are created once per name, taking a title and browser flag from the store's
 * configured function and candidates. ActivityState, OldestActivity and LastSampleTime are then
 * read from the stored rows.
 */
#include <thread>
#include <vector>

#include "fixture.h"

namespace kelvo::store {
namespace {

// Absolute seconds as text, for splicing into SQL.
std::string noonPlus(int64_t s) { return std::to_string(kNoon + s); }

TEST_F(OpenStoreTest, SamplesLandOnTheGridOnePerSlot) {
  // With a 5 s grid, +1 and +4 both fall in slot 0 and +6 in slot 5. The later sample for slot 0
  // is ignored.
  for (int64_t s : {1, 4, 6}) ASSERT_TRUE(store->Record({at(kNoon + s), "editor"}));
  ASSERT_TRUE(store->Record({at(kNoon + 2) + 900ms, "terminal"})) << "a taken slot is no error";
  EXPECT_EQ(text("SELECT group_concat(ts - " + std::to_string(kNoon) + ") FROM (SELECT ts FROM samples ORDER BY ts)"),
            "0,5");
  EXPECT_EQ(count("SELECT COUNT(*) FROM samples JOIN apps ON apps.id = app_id WHERE name = 'editor'"), 2);
}

TEST_F(OpenStoreTest, AnEmptyAppIsRefused) {
  auto r = store->Record({at(kNoon), ""});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "sample: App is required");
}

TEST_F(OpenStoreTest, AnHourNeverHoldsMoreThan3600Seconds) {
  ASSERT_TRUE(store->Record({at(kNoon - 5), "editor"}));
  // 719 pending samples between the grid slots, as a clock change can leave
  // them: one more 5 s sample fills the hour, the next one is dropped.
  sql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 718)"
      " INSERT INTO samples SELECT " + noonPlus(1) + " + i * 5, 1 FROM n");
  ASSERT_TRUE(store->Record({at(kNoon + 100), "editor"}));
  ASSERT_TRUE(store->Record({at(kNoon + 200), "editor"})) << "a full hour is no error";
  EXPECT_EQ(count("SELECT COUNT(*) FROM samples WHERE ts = " + noonPlus(100)), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM samples WHERE ts = " + noonPlus(200)), 0);

  // Rolled-up application and website time count too.
  sql("INSERT INTO hourly VALUES (" + noonPlus(3600) + ", 1, 3000)");
  sql("INSERT INTO websites (id, host, created_at) VALUES (1, 'example.com', 0)");
  sql("INSERT INTO website_hourly VALUES (" + noonPlus(3600) + ", 1, 1, 600)");
  // The next hour already holds 3000 s of app time plus 600 s of website time, which fills it, so
  // the sample at +3900 is dropped.
  ASSERT_TRUE(store->Record({at(kNoon + 3600 + 300), "editor"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM samples WHERE ts >= " + noonPlus(3600)), 0);
}

TEST_F(StoreTest, WholeSecondsOfTheIntervalAreWhatASampleIsWorth) {
  struct Case {
    Duration interval;
    int64_t hourly;         // rolled-up seconds already in the hour
    int64_t offsets[2];     // two samples, seconds after the hour
    int64_t want;           // samples stored
    int64_t firstStoredAt;  // offset of the first stored sample
  } cases[] = {
      {500ms, 3598, {7, 9}, 2, 7},   // below a second: no grid, one second each
      {500ms, 3599, {7, 9}, 1, 7},
      {5900ms, 3590, {13, 17}, 2, 10},  // 5 s grid, 5 s each
      {5900ms, 3595, {13, 17}, 1, 10},
  };
  for (const auto& c : cases) {
    reopen({c.interval, 60s});
    // Reopening keeps the rows, so each case clears samples and rolled-up hours itself.
    sql("DELETE FROM samples");
    sql("DELETE FROM hourly");
    sql("INSERT OR IGNORE INTO apps (id, name, created_at) VALUES (1, 'editor', 0)");
    sql("INSERT INTO hourly VALUES (" + std::to_string(kNoon) + ", 1, " + std::to_string(c.hourly) + ")");
    for (int64_t off : c.offsets) ASSERT_TRUE(store->Record({at(kNoon + off), "editor"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM samples"), c.want) << c.interval.count() << " " << c.hourly;
    EXPECT_EQ(count("SELECT MIN(ts) FROM samples"), kNoon + c.firstStoredAt);
  }
}

TEST_F(OpenStoreTest, ThreadsMeetingANewAppCreateOneRow) {
  constexpr int kThreads = 8, kEach = 40;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          // Every thread uses distinct multiples of 5 s, so no samples share a slot. Any lost row
          // would come from racing on the new app's creation.
          auto r = store->Record({at(kNoon + (t * kEach + i) * 5), "browser"});
          EXPECT_TRUE(r) << r.error().message();
        }
      });
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM apps"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM samples"), kThreads * kEach);
}

TEST_F(OpenStoreTest, ANewAppStartsNeutralWithItsTitleAndBrowserFlag) {
  store->SetAppTitleFunc([](const std::string& name) { return name == "firefox" ? "Firefox" : name; });
  std::vector<std::string> candidates = {"FIREFOX"};
  // The match against the candidates ignores case, so "FIREFOX" marks the app "firefox" as a
  // browser.
  store->SetBrowserCandidates(candidates);
  ASSERT_TRUE(store->Record({at(kNoon), "firefox"}));
  ASSERT_TRUE(store->Record({at(kNoon + 5), "vim"}));
  auto apps = store->ListApps();
  ASSERT_TRUE(apps);
  ASSERT_EQ(apps->size(), 2u);
  EXPECT_EQ((*apps)[0].Name, "firefox");
  EXPECT_EQ((*apps)[0].Category, "neutral");
  EXPECT_EQ((*apps)[0].Title, "Firefox");
  EXPECT_TRUE((*apps)[0].IsBrowser);
  EXPECT_EQ((*apps)[1].Title, "") << "a title equal to the name is no title";
  EXPECT_FALSE((*apps)[1].IsBrowser);
}

TEST_F(OpenStoreTest, ARowMadeElsewhereIsLeftAsItIs) {
  sql("INSERT INTO apps (name, category, created_at) VALUES ('mail', 'personal', 0)");
  // "mail" is in the cache, and "chat" is added after the cache was loaded. Record leaves both
  // categories as set instead of resetting them to neutral.
  reopen();  // the cache is loaded at open
  sql("INSERT INTO apps (name, category, created_at) VALUES ('chat', 'distracting', 0)");
  ASSERT_TRUE(store->Record({at(kNoon), "mail"}));
  ASSERT_TRUE(store->Record({at(kNoon + 5), "chat"}));
  EXPECT_EQ(text("SELECT group_concat(category) FROM (SELECT category FROM apps ORDER BY name)"),
            "distracting,personal");
  EXPECT_EQ(count("SELECT COUNT(*) FROM samples"), 2);
}

TEST_F(OpenStoreTest, ActivityStateFollowsTheNewestRunOfSamples) {
  auto now = at(kNoon + 600);
  auto st = store->ActivityState(now, 45s);
  ASSERT_TRUE(st);
  EXPECT_FALSE(st->IsActive) << "no samples";

  store.reset();
  reopen({1s, 60s});  // no grid, so the offsets stay exact
  // The samples are 60, 55, 50 and 10 s before now, at a 1 s interval so the offsets stay exact.
  for (int64_t ago : {60, 55, 50, 10}) ASSERT_TRUE(store->Record({now - std::chrono::seconds(ago), "editor"}));
  struct Case {
    Duration gap;
    bool active;
    int64_t streak;
  } cases[] = {{45s, true, 50}, {30s, true, 0}, {9s, false, 0}, {10s, true, 0}};
  for (const auto& c : cases) {
    st = store->ActivityState(now, c.gap);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->IsActive, c.active) << c.gap.count();
    EXPECT_EQ(st->StreakSeconds, c.streak) << c.gap.count();
  }

  sql("DELETE FROM samples");
  sql("INSERT INTO hourly VALUES (" + std::to_string(kNoon) + ", 1, 600)");
  EXPECT_FALSE(store->ActivityState(now, 45s)->IsActive) << "rolled-up hours never make the user active";
}

TEST_F(OpenStoreTest, OldestActivityAndLastSampleTime) {
  EXPECT_EQ(store->OldestActivity().value(), std::optional<Time>());
  EXPECT_EQ(store->LastSampleTime().value(), std::optional<Time>());
  ASSERT_TRUE(store->Record({at(kNoon + 20), "editor"}));
  // OldestActivity also reads rolled-up hours, so the older hourly row wins. LastSampleTime reads
  // raw samples only.
  sql("INSERT INTO hourly VALUES (" + std::to_string(kNoon - 7200) + ", 1, 60)");
  EXPECT_EQ(store->OldestActivity().value(), std::optional<Time>(at(kNoon - 7200)));
  EXPECT_EQ(store->LastSampleTime().value(), std::optional<Time>(at(kNoon + 20)));
}

}  // namespace
}  // namespace kelvo::store

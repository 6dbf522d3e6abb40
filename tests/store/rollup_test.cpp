/*
 * Tests the hourly roll-up, which folds raw 5-second samples older than the previous UTC hour into
 * hourly and website_hourly totals and deletes them. RollupTest seeds one browser app and one
 * website, writes raw rows with samples(), and reads totals back with hourly() and
 * websiteHourly(). Further tests run RollupLoop on a background thread and capture its log through
 * SharedLog. StreakTest records live samples with a roll-up every ten minutes and checks that
 * ActivityState's streak survives the folding.
 */
#include <mutex>
#include <thread>

#include "fixture.h"

namespace kelvo::store {
namespace {

// Hours of the test day: kNoon is 12:00 UTC.
constexpr int64_t hhmm(int h, int m, int s = 0) { return kNoon + (h - 12) * 3600 + m * 60 + s; }
std::string num(int64_t v) { return std::to_string(v); }

class RollupTest : public OpenStoreTest {
 protected:
  void SetUp() override {
    OpenStoreTest::SetUp();
    // App 1 is the browser that website time is carved from; app 2 is a plain application.
    sql("INSERT INTO apps (id, name, is_browser, created_at) VALUES (1, 'browser', 1, 0), (2, 'editor', 0, 0)");
    sql("INSERT INTO websites (id, host, created_at) VALUES (1, 'example.com', 0)");
  }
  // `n` samples of `app` every 5 s from `from`, into `table`.
  void samples(std::string_view table, int64_t app, int64_t from, int n) {
    for (int i = 0; i < n; ++i) {
      std::string t = num(from + i * 5);
      // Website rows always name website 1, with the app after it.
      if (table == "samples") sql("INSERT INTO samples VALUES (" + t + ", " + num(app) + ")");
      else sql("INSERT INTO website_samples VALUES (" + t + ", 1, " + num(app) + ")");
    }
  }
  // -1 marks a missing row, so a stored total of 0 stays distinct from no row at all.
  int64_t hourly(int64_t hour, int64_t app) {
    return count("SELECT COALESCE(SUM(seconds), -1) FROM hourly WHERE hour_start = " + num(hour) +
                 " AND app_id = " + num(app));
  }
  int64_t websiteHourly(int64_t hour, int64_t app) {
    return count("SELECT COALESCE(SUM(seconds), -1) FROM website_hourly WHERE hour_start = " + num(hour) +
                 " AND app_id = " + num(app));
  }
};

TEST_F(RollupTest, FoldsEverythingBeforeThePreviousHour) {
  // 12 browser samples from 12:10 make 60 s, and the 3 website samples inside them make 15 s. The
  // browser's own hour is therefore 60 - 15 = 45.
  samples("samples", 1, hhmm(12, 10), 12);
  samples("website_samples", 1, hhmm(12, 10), 3);
  // 13:59 and 14:05 fall in the previous and current hour of 14:37:12, so neither is folded.
  sql("INSERT INTO samples VALUES (" + num(hhmm(13, 59)) + ", 2), (" + num(hhmm(14, 5)) + ", 2)");
  sql("INSERT INTO website_samples VALUES (" + num(hhmm(13, 59)) + ", 1, 1)");

  auto merged = store->RollupOnce(at(hhmm(14, 37, 12)));
  ASSERT_TRUE(merged) << merged.error().message();
  // The count matches the 12 folded app samples; the three folded website samples are not added to
  // it.
  EXPECT_EQ(*merged, 12);
  EXPECT_EQ(hourly(kNoon, 1), 45) << "the browser's own time, without the website's";
  EXPECT_EQ(websiteHourly(kNoon, 1), 15);
  EXPECT_EQ(text("SELECT group_concat(ts) FROM (SELECT ts FROM samples ORDER BY ts)"),
            num(hhmm(13, 59)) + "," + num(hhmm(14, 5)))
      << "the current and the previous hour stay raw";
  EXPECT_EQ(count("SELECT COUNT(*) FROM website_samples"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM hourly"), 1);
  EXPECT_TRUE(store->Stats()->LastRollupTS);

  // A second pass at the same moment finds nothing old enough, so it merges 0 and the total stays
  // 45.
  merged = store->RollupOnce(at(hhmm(14, 37, 12)));
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, 0);
  EXPECT_EQ(hourly(kNoon, 1), 45);
}

TEST_F(RollupTest, LateWebsiteTimeIsCarvedFromARolledUpHour) {
  struct Case {
    int ownSamples;  // raw samples of the browser in the hour
    int websiteSamples;
    int64_t wantHourly, wantWebsite;
  } cases[] = {
      {0, 4, 80, 20},
      {0, 30, 0, 150},    // floored at 0
      {2, 4, 100, 20},    // the fold subtracts instead: 10 - 20 floored, added to 100
  };
  // Each case starts from 100 s already stored at noon for both apps. Without raw browser samples,
  // website time is carved from the stored hour: 4 samples give 100 - 20 = 80, and 30 give 100 -
  // 150, floored at 0. With 2 own samples, the fold does 10 - 20, floors it to 0 and adds that to
  // 100.
  for (const auto& c : cases) {
    sql("DELETE FROM hourly");
    sql("DELETE FROM website_hourly");
    sql("INSERT INTO hourly VALUES (" + num(kNoon) + ", 1, 100), (" + num(kNoon) + ", 2, 100)");
    samples("samples", 1, hhmm(12, 40), c.ownSamples);
    samples("website_samples", 1, hhmm(12, 30), c.websiteSamples);
    ASSERT_TRUE(store->RollupOnce(at(hhmm(14, 37))));
    EXPECT_EQ(hourly(kNoon, 1), c.wantHourly) << c.ownSamples << " " << c.websiteSamples;
    EXPECT_EQ(websiteHourly(kNoon, 1), c.wantWebsite) << c.ownSamples << " " << c.websiteSamples;
    // Carving touches only the app that the website samples name.
    EXPECT_EQ(hourly(kNoon, 2), 100) << "another application keeps its time";
  }
}

TEST_F(RollupTest, AFailingStepLeavesEveryRowInPlace) {
  struct Case {
    const char* trigger;
    const char* want;
  } cases[] = {
      {"BEFORE UPDATE ON hourly", "carve late website time: refused"},
      {"BEFORE INSERT ON website_hourly", "insert website_hourly: refused"},
      {"BEFORE DELETE ON website_samples", "delete website_samples: refused"},
  };
  // The 11:00 website samples are late time for an already rolled-up hour and exercise the carve.
  // The 12:10 ones fold together with the six raw app samples.
  sql("INSERT INTO hourly VALUES (" + num(hhmm(11, 0)) + ", 1, 100)");
  samples("samples", 1, hhmm(12, 10), 6);
  samples("website_samples", 1, hhmm(11, 20), 2);
  samples("website_samples", 1, hhmm(12, 10), 2);
  for (const auto& c : cases) {
    // Each trigger aborts one step of the roll-up, and the error names that step. The checks below
    // expect the whole roll-up to be undone, not just the failing step.
    sql(std::string("CREATE TRIGGER refuse ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto r = store->RollupOnce(at(hhmm(14, 37)));
    ASSERT_FALSE(r) << c.trigger;
    EXPECT_EQ(r.error().message(), c.want);
    EXPECT_EQ(count("SELECT COUNT(*) FROM samples"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM website_samples"), 4);
    EXPECT_EQ(text("SELECT group_concat(hour_start || ':' || seconds) FROM hourly"), num(hhmm(11, 0)) + ":100");
    EXPECT_EQ(count("SELECT COUNT(*) FROM website_hourly"), 0);
    EXPECT_FALSE(store->Stats()->LastRollupTS) << "no roll-up committed";
    // Every case reuses the trigger name, so each must drop it before the next case creates its
    // own.
    sql("DROP TRIGGER refuse");
  }
  // With no trigger, 11:00 loses its 2 website samples: 100 - 10 = 90. Noon folds 6 samples less 2
  // website ones: 30 - 10 = 20.
  ASSERT_TRUE(store->RollupOnce(at(hhmm(14, 37))));
  EXPECT_EQ(hourly(hhmm(11, 0), 1), 90);
  EXPECT_EQ(hourly(kNoon, 1), 20);
}

TEST_F(StoreTest, AnIntervalBelowOneSecondNeverRollsUp) {
  // With a 500 ms sample interval, every roll-up call is refused as not positive, and the one
  // recorded sample stays raw.
  store = open({500ms, 60s});
  ASSERT_TRUE(store->Record({at(kNoon), "editor"}));
  for (int i = 0; i < 2; ++i) {
    auto r = store->RollupOnce(at(kNoon + 5 * 3600));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "sample interval must be positive, got 500ms");
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM samples"), 1);
}

// A log that a background thread writes while the test reads it.
class SharedLog {
 public:
  // The sink runs on whichever thread logs, so it appends under mu_.
  log::Logger logger() {
    return log::Logger(
        [this](std::string_view line) {
          std::lock_guard lk(mu_);
          text_ += line;
        },
        log::Level::Debug, log::Format::Text);
  }
  std::string text() {
    std::lock_guard lk(mu_);
    return text_;
  }
  // Polls every 5 ms for up to 2000 tries, about 10 s, and reports whether the text ever contained
  // part.
  bool waitFor(std::string_view part) {
    for (int i = 0; i < 2000; ++i) {
      if (text().find(part) != std::string::npos) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

 private:
  std::mutex mu_;
  std::string text_;
};

// Overlapping matches count too, since each search resumes one character after the last hit: "aa"
// occurs twice in "aaa".
size_t occurrences(const std::string& text, std::string_view part) {
  size_t n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

TEST_F(OpenStoreTest, TheLoopLogsWhatItMergedAndNothingElse) {
  SharedLog shared;
  log::setDefault(shared.logger());
  // Records n editor samples 5 s apart from noon, which the loop then folds.
  auto old = [&](int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(store->Record({at(kNoon + i * 5), "editor"}));
  };
  // Waits up to about 10 s until no raw sample is left pending roll-up.
  auto waitForNoSamples = [&] {
    for (int i = 0; i < 2000 && store->Stats()->SamplesPendingRollup > 0; ++i) std::this_thread::sleep_for(5ms);
  };
  old(3);
  {
    // The jthread's destructor at the closing brace requests stop and joins, so the log is
    // complete before it is read.
    std::jthread loop([&](std::stop_token st) { store->RollupLoop(st, 20ms); });
    ASSERT_TRUE(shared.waitFor("samples_merged=3"));
    old(2);
    waitForNoSamples();
    ASSERT_TRUE(shared.waitFor("samples_merged=2"));
    std::this_thread::sleep_for(200ms);  // periods that merge nothing
  }
  std::string text = shared.text();
  EXPECT_EQ(occurrences(text, "level=INFO msg=\"rollup committed\" component=rollup samples_merged=3\n"), 1u) << text;
  EXPECT_EQ(occurrences(text, "level=INFO msg=\"rollup committed\" component=rollup samples_merged=2\n"), 1u) << text;
  // Exactly two records in all, one per commit: passes that merge nothing must log nothing.
  EXPECT_EQ(occurrences(text, "msg="), 2u) << text;
}

TEST_F(StoreTest, TheLoopLogsEveryFailureAndGoesOn) {
  store = open({500ms, 60s});
  SharedLog shared;
  log::setDefault(shared.logger());
  {
    // The loop logs its first failure as stage=initial and keeps running. Seeing stage=periodic
    // proves that a later pass ran.
    std::jthread loop([&](std::stop_token st) { store->RollupLoop(st, 10ms); });
    ASSERT_TRUE(shared.waitFor("stage=periodic"));
  }
  std::string text = shared.text();
  // The first ERROR line must be the initial failure, with its message.
  EXPECT_EQ(text.find("level=ERROR msg=\"rollup failed\" component=rollup stage=initial"
                      " err=\"sample interval must be positive, got 500ms\"\n"),
            text.find("level=ERROR"))
      << text;
}

// ---- The activity streak across roll-ups

class StreakTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    store = open();
    ASSERT_TRUE(store);
  }
  // Samples every 5 s from `from` to `to` (inclusive) outside the pauses,
  // with a roll-up every 10 minutes as the tracker runs one; `check` sees
  // each moment of a roll-up.
  template <typename Check>
  void live(int64_t from, int64_t to, std::vector<std::pair<int64_t, int64_t>> pauses, Check check) {
    // Timestamps are seconds, so t % 600 == 0 places a roll-up at 12:00, 12:10 and so on.
    for (int64_t t = from; t <= to; t += 5) {
      bool paused = false;
      // A pause excludes its bounds, so the samples at a and at b are still recorded.
      for (auto [a, b] : pauses) paused |= t > a && t < b;
      if (!paused) {
        ASSERT_TRUE(store->Record({at(t), "editor"}));
      }
      if (t % 600 == 0) {
        ASSERT_TRUE(store->RollupOnce(at(t)));
        check(t);
      }
    }
  }
  int64_t streak(int64_t now, Duration gap) {
    auto st = store->ActivityState(at(now), gap);
    // Every check expects the editor to be active now; -1 marks a failed query.
    EXPECT_TRUE(st && st->IsActive);
    return st ? st->StreakSeconds : -1;
  }
};

TEST_F(StreakTest, AnUnbrokenRunOutlastsTheRollUps) {
  live(hhmm(12, 0), hhmm(15, 0), {}, [&](int64_t now) {
    // Without pauses, the streak is the whole time since 12:00, even though earlier samples are
    // already folded into hourly rows.
    EXPECT_EQ(streak(now, 120s), now - hhmm(12, 0)) << "at " << (now - kNoon) / 60 << " min";
  });
  // The roll-up at 15:00 folds every hour before 14:00 and leaves 14:xx raw.
  EXPECT_EQ(count("SELECT MIN(ts) FROM samples"), hhmm(14, 0)) << "older samples were folded";
  EXPECT_EQ(streak(hhmm(15, 0), 120s), 3 * 3600);
}

TEST_F(StreakTest, APauseEndsTheRunWhereverItWasFolded) {
  struct Case {
    std::pair<int64_t, int64_t> pause;  // from the last sample before to the first after
    Duration gap;
    int64_t want;
  } cases[] = {
      {{hhmm(12, 30), hhmm(12, 40)}, 120s, hhmm(15, 0) - hhmm(12, 40)},  // deep in the folded samples
      {{hhmm(12, 30), hhmm(12, 40)}, 900s, 3 * 3600},                    // a wider gap spans it
      {{hhmm(13, 57), hhmm(14, 3)}, 120s, hhmm(15, 0) - hhmm(14, 3)},    // between folded and pending
      {{hhmm(13, 57), hhmm(14, 3)}, 360s, 3 * 3600},
      {{hhmm(14, 30), hhmm(14, 40)}, 120s, hhmm(15, 0) - hhmm(14, 40)},  // among the pending samples
  };
  for (const auto& c : cases) {
    // The store is closed before its tables are cleared, then reopened.
    store.reset();
    sql("DELETE FROM samples");
    sql("DELETE FROM hourly");
    store = open();
    // The 12:30–12:40 pause of 600 s exceeds a 120 s gap, so the streak restarts at 12:40, 8400 s
    // before 15:00. A 900 s gap spans it and keeps the full 3 h. The 13:57–14:03 pause of 360 s
    // straddles folded and raw hours, and a gap of exactly 360 s still spans it.
    live(hhmm(12, 0), hhmm(15, 0), {c.pause}, [](int64_t) {});
    EXPECT_EQ(streak(hhmm(15, 0), c.gap), c.want) << (c.pause.first - kNoon) / 60 << " min, gap " << c.gap.count();
  }
}

}  // namespace
}  // namespace kelvo::store

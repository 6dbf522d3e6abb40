/*
 * Tests how the store reads and writes its settings as text rows in the meta table. Rows are
 * planted or inspected through the fixture's raw connection while the store is open, and warnings
 * are checked as substrings of the captured text log. Timings are read when the store opens, so
 * those cases reopen it. Other getters read the table on each call, so a row written behind the
 * store's back is seen at once.
 */
#include "fixture.h"

namespace kelvo::store {
namespace {

// The exact key=value fragment the text log format writes for a stored value that cannot be used.
constexpr const char* kUnparseable = "msg=\"meta value unparseable, using default\"";

TEST_F(StoreTest, StoredTimingsReplaceTheCallersWithinSaneBounds) {
  struct Case {
    const char* interval;
    const char* idle;
    Duration wantInterval;
    Duration wantIdle;
    bool warns;
  } cases[] = {
      {" 7 ", "86400", 7s, 86400s, false},
      {"3600", "1", 3600s, 1s, false},
      {"0", "-5", 5s, 60s, true},
      {"seven", "60s", 5s, 60s, true},
      {"3601", "86401", 5s, 60s, true},
      {"99999999999999999", "9223372036854775807", 5s, 60s, true},
      {"99999999999999999999", "", 5s, 60s, true},
  };
  store = open();
  for (const auto& c : cases) {
    setMeta("sample_interval_seconds", c.interval);
    setMeta("idle_threshold_seconds", c.idle);
    // Cleared before each reopen so a case's warning check sees only that case's log lines.
    logged.clear();
    reopen({5s, 60s});
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SampleInterval(), c.wantInterval) << c.interval;
    EXPECT_EQ(store->IdleThreshold(), c.wantIdle) << c.idle;
    EXPECT_EQ(logged.find(kUnparseable) != std::string::npos, c.warns) << logged;
  }
}

TEST_F(OpenStoreTest, AnUnparseableValueIsLoggedWithKeyValueAndReason) {
  setMeta("active_threshold_seconds", "2m");
  EXPECT_EQ(store->LoadActiveThreshold(120s), 120s);
  // The warning names the key, the raw value and the parse error. The inner quotes in the error
  // are escaped in the log line.
  EXPECT_NE(logged.find("level=WARN msg=\"meta value unparseable, using default\" key=active_threshold_seconds "
                        "value=2m err=\"invalid integer \\\"2m\\\"\""),
            std::string::npos)
      << logged;

  setMeta("active_threshold_seconds", "90");
  EXPECT_EQ(store->LoadActiveThreshold(120s), 90s);
  setMeta("active_threshold_seconds", "172800");
  // 172800 parses, but it is past the threshold's upper bound, so the caller's 120 s default is
  // returned.
  EXPECT_EQ(store->LoadActiveThreshold(120s), 120s) << "two days is beyond a threshold";
}

TEST_F(OpenStoreTest, SeedingWritesOnlyWhatIsAbsent) {
  ASSERT_TRUE(store->SeedConfigDefaults(5s, 60s, 120s, "127.0.0.1:3737"));
  // Durations are written as whole seconds.
  EXPECT_EQ(meta("sample_interval_seconds"), "5");
  EXPECT_EQ(meta("idle_threshold_seconds"), "60");
  EXPECT_EQ(meta("active_threshold_seconds"), "120");
  EXPECT_EQ(meta("http_addr"), "127.0.0.1:3737");
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta"), 4);

  // A second seeding with different values writes nothing, because every key already exists.
  ASSERT_TRUE(store->SeedConfigDefaults(1500ms, 30s, 45s, "127.0.0.1:4000"));
  EXPECT_EQ(meta("sample_interval_seconds"), "5");
  EXPECT_EQ(meta("http_addr"), "127.0.0.1:3737");
}

TEST_F(OpenStoreTest, SwitchesFallBackToTheirDefaults) {
  EXPECT_FALSE(store->NativeBrowserSamplingEnabled()) << "no default set yet";
  // The default lives only in the store; a stored row overrides it in both directions.
  store->SetNativeBrowserSamplingDefault(true);
  EXPECT_TRUE(store->NativeBrowserSamplingEnabled());
  setMeta("native_browser_sampling", "0");
  EXPECT_FALSE(store->NativeBrowserSamplingEnabled());
  setMeta("native_browser_sampling", "yes");
  EXPECT_FALSE(store->NativeBrowserSamplingEnabled()) << "only \"1\" is on";

  // With no rows, terminal process and update check default to on and debug defaults to off.
  EXPECT_TRUE(store->TerminalProcessEnabled());
  EXPECT_TRUE(store->UpdateCheckEnabled());
  EXPECT_FALSE(store->LoadDebugEnabled());
  setMeta("update_check", "0");
  setMeta("debug_enabled", "1");
  EXPECT_FALSE(store->UpdateCheckEnabled());
  EXPECT_TRUE(store->LoadDebugEnabled());
}

TEST_F(OpenStoreTest, ReadErrorsOfSwitchesAreLoggedAndFallBack) {
  sql("DROP TABLE meta");
  // With meta gone, the terminal switch still returns its default of on, while the update check
  // falls back to off and logs the read error. FirstLaunchDone instead returns the error to the
  // caller.
  EXPECT_TRUE(store->TerminalProcessEnabled());
  EXPECT_FALSE(store->UpdateCheckEnabled());
  EXPECT_NE(logged.find("msg=\"read update_check meta failed; treating as off\" err=\"read meta "
                        "\\\"update_check\\\": no such table: meta\""),
            std::string::npos)
      << logged;
  auto done = store->FirstLaunchDone();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "read \"first_launch_done\": no such table: meta");
}

TEST_F(OpenStoreTest, FirstLaunchLanguageAndPhrase) {
  EXPECT_EQ(store->FirstLaunchDone(), false);
  ASSERT_TRUE(store->MarkFirstLaunchDone());
  EXPECT_EQ(store->FirstLaunchDone(), true);

  EXPECT_EQ(store->GetLanguage(), "");
  ASSERT_TRUE(store->SetLanguage("de"));
  EXPECT_EQ(store->GetLanguage(), "de");

  EXPECT_EQ(store->NextActivityPhrase(), 0);
  // The stored counter is trimmed, and a negative value reads as 0.
  setMeta("notify_activity_phrase", " 3 ");
  EXPECT_EQ(store->NextActivityPhrase(), 3);
  setMeta("notify_activity_phrase", "-1");
  EXPECT_EQ(store->NextActivityPhrase(), 0);
  ASSERT_TRUE(store->SetNextActivityPhrase(4));
  EXPECT_EQ(meta("notify_activity_phrase"), "4");
}

TEST_F(OpenStoreTest, ExtensionSeenAtAndRecoveryNotice) {
  EXPECT_EQ(store->GetExtensionSeenAt(), 0);
  ASSERT_TRUE(store->SetExtensionSeenAt(kNoon));
  EXPECT_EQ(store->GetExtensionSeenAt(), kNoon);
  setMeta("extension_seen_at", "1709294400x");
  // Trailing characters make the value unparseable. It reads as 0, and the warning is logged on
  // each call, as the second search past the first match shows.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(store->GetExtensionSeenAt(), 0);
  size_t first = logged.find("extension_seen_at meta unparseable; treating as never seen");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(logged.find("extension_seen_at meta unparseable", first + 1), std::string::npos) << "on every call";

  // Three outcomes: no row gives nullopt; a parsable row gives that time; any other row still
  // means a notice is pending, with a zero Time because the moment is unknown.
  EXPECT_EQ(store->RecoveryNoticePending().value(), std::optional<Time>());
  setMeta("database_recovered_at", std::to_string(kNoon));
  EXPECT_EQ(store->RecoveryNoticePending().value(), std::optional<Time>(at(kNoon)));
  setMeta("database_recovered_at", "yesterday");
  EXPECT_EQ(store->RecoveryNoticePending().value(), std::optional<Time>(Time{})) << "pending, time unknown";
  ASSERT_TRUE(store->DismissRecoveryNotice());
  EXPECT_EQ(store->RecoveryNoticePending().value(), std::optional<Time>());
}

TEST_F(OpenStoreTest, NotifySettingsReadBackWithCapsAndDefaults) {
  auto s = store->GetNotifySettings();
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->Enabled);
  EXPECT_EQ(s->ActivityMinutes, 50);
  EXPECT_EQ(s->BreakMinutes, 60);

  struct Case {
    const char* stored;
    int64_t want;
  } cases[] = {{"500", 240}, {"0", 50}, {"-3", 50}, {" 30", 50}, {"soon", 50}, {"45", 45}};
  for (const auto& c : cases) {
    setMeta("notify_activity_minutes", c.stored);
    EXPECT_EQ(store->GetNotifySettings()->ActivityMinutes, c.want) << c.stored;
  }
  setMeta("notify_enabled", "1");
  setMeta("notify_break_enabled", "true");
  s = store->GetNotifySettings();
  EXPECT_TRUE(s->Enabled);
  // Only "1" counts as on; "true" reads as off.
  EXPECT_FALSE(s->BreakEnabled) << "only \"1\" is on";
}

TEST_F(OpenStoreTest, NotifySettingsAreValidatedThenWrittenTogether) {
  // Limits are 1 to 240 inclusive, and a refusal happens before any row is written.
  for (int64_t bad : {0, 241}) {
    auto r = store->SetNotifySettings({.Enabled = true, .ActivityMinutes = bad});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "activity_minutes must be 1 to 240, got " + std::to_string(bad));
  }
  auto r = store->SetNotifySettings({.BreakMinutes = -1});
  EXPECT_EQ(r.error().message(), "break_minutes must be 1 to 240, got -1");
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta"), 0) << "nothing written";

  // Only the fields given are written: empty settings write no rows, and a lone BreakMinutes
  // writes one.
  ASSERT_TRUE(store->SetNotifySettings({}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta"), 0);
  ASSERT_TRUE(store->SetNotifySettings({.BreakMinutes = 240}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta"), 1);

  ASSERT_TRUE(store->SetNotifySettings(
      {.Enabled = true, .GoalsEnabled = false, .ActivityEnabled = true, .ActivityMinutes = 25}));
  auto s = store->GetNotifySettings();
  EXPECT_TRUE(s->Enabled);
  EXPECT_FALSE(s->GoalsEnabled);
  EXPECT_TRUE(s->ActivityEnabled);
  EXPECT_EQ(s->ActivityMinutes, 25);
  // BreakMinutes was not given in this call, so the 240 written earlier stays.
  EXPECT_EQ(s->BreakMinutes, 240);
  EXPECT_EQ(meta("notify_goals_enabled"), "0");
}

}  // namespace
}  // namespace kelvo::store

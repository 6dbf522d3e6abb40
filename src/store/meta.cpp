// Settings and small pieces of state kept in the meta table.
//
// Reading a setting never fails the caller for a bad stored value: it falls
// back to the default, logging at WARN where the value should have been
// readable.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/strings.h"
#include "store/db.h"
#include "store/store.h"

namespace kelvo::store {
namespace {

constexpr std::string_view kSampleIntervalKey = "sample_interval_seconds";
constexpr std::string_view kIdleThresholdKey = "idle_threshold_seconds";
constexpr std::string_view kActiveThresholdKey = "active_threshold_seconds";
constexpr std::string_view kHTTPAddrKey = "http_addr";
constexpr std::string_view kLanguageKey = "user_language";
constexpr std::string_view kNativeBrowserKey = "native_browser_sampling";
constexpr std::string_view kDebugKey = "debug_enabled";
constexpr std::string_view kTerminalProcessKey = "terminal_process";
constexpr std::string_view kUpdateCheckKey = "update_check";
constexpr std::string_view kFirstLaunchKey = "first_launch_done";
constexpr std::string_view kExtensionSeenKey = "extension_seen_at";
constexpr std::string_view kActivityPhraseKey = "notify_activity_phrase";
constexpr std::string_view kRecoveredAtKey = "database_recovered_at";

constexpr std::string_view kNotifyEnabledKey = "notify_enabled";
constexpr std::string_view kNotifyGoalsKey = "notify_goals_enabled";
constexpr std::string_view kNotifyActivityKey = "notify_activity_enabled";
constexpr std::string_view kNotifyActivityMinutesKey = "notify_activity_minutes";
constexpr std::string_view kNotifyBreakKey = "notify_break_enabled";
constexpr std::string_view kNotifyBreakMinutesKey = "notify_break_minutes";

// Stored durations outside these bounds are refused: an interval above an
// hour would fail the per-hour capacity check of every sample, and bigger
// numbers would overflow the nanosecond durations they become.
constexpr int64_t kMaxSampleIntervalSeconds = 3600;
// The cap for the idle and active thresholds: one day.
constexpr int64_t kMaxThresholdSeconds = 24 * 3600;

// Reminder minutes above this are refused when written and clamped to it when read.
constexpr int64_t kMaxReminderMinutes = 240;

// Replaces the value of an existing key instead of failing on the duplicate.
constexpr std::string_view kUpsertMeta =
    "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// Writes "1" or "0"; readers treat only the exact text "1" as on.
std::string boolText(bool on) { return on ? "1" : "0"; }

}  // namespace

// ---- Generic accessors

Result<std::optional<std::string>> Store::getMetaString(std::string_view key) {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "read meta " + str::quote(key)));
  auto v = (*c)->queryText("SELECT value FROM meta WHERE key = ?", key);
  if (!v) return fail(wrap(std::move(v.error()), "read meta " + str::quote(key)));
  // An absent key is an empty optional, not an error; each caller picks its own default.
  return std::move(*v);
}

Result<> Store::setMetaString(std::string_view key, std::string_view value) {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "upsert " + str::quote(key)));
  KELVO_TRY_WRAP((*c)->exec(kUpsertMeta, key, value), "upsert " + str::quote(key));
  return {};
}

// Only a failed read is returned as an error. A stored value that does not parse after trimming,
// or lies outside 1..maxSeconds, is logged and comes back as absent. With maxSeconds 3600: " 90 "
// gives 90 s, while "0" and "3601" give absent.
Result<std::optional<Duration>> Store::getMetaDuration(std::string_view key, int64_t maxSeconds) {
  auto v = getMetaString(key);
  if (!v) return fail(std::move(v.error()));
  if (!*v) return std::optional<Duration>();
  const std::string& value = **v;
  auto n = str::parseInt(str::trim(value));
  if (!n) {
    log::warn("meta value unparseable, using default",
              {{"key", key}, {"value", value}, {"err", Error("invalid integer " + str::quote(value))}});
    return std::optional<Duration>();
  }
  if (*n <= 0 || *n > maxSeconds) {
    log::warn("meta value unparseable, using default", {{"key", key}, {"value", value}});
    return std::optional<Duration>();
  }
  return std::optional<Duration>(std::chrono::seconds(*n));
}

// Never fails. A read error is logged and yields the fallback, just as an absent or refused value
// does.
Duration Store::storedDuration(std::string_view key, int64_t maxSeconds, Duration fallback) {
  auto d = getMetaDuration(key, maxSeconds);
  if (!d) {
    log::warn("read " + std::string(key) + " meta failed; using default", {{"err", d.error()}});
    return fallback;
  }
  return d->value_or(fallback);
}

void Store::loadStoredTimings() {
  // The current options serve as the fallbacks, so a missing or refused stored value leaves each
  // timing as it was.
  opts_.SampleInterval = storedDuration(kSampleIntervalKey, kMaxSampleIntervalSeconds, opts_.SampleInterval);
  opts_.IdleThreshold = storedDuration(kIdleThresholdKey, kMaxThresholdSeconds, opts_.IdleThreshold);
}

// Three outcomes: a read error gives onReadError, an absent key gives whenAbsent, and otherwise
// only the exact text "1" is on, so "true" or " 1" read as off.
bool Store::metaFlag(std::string_view key, bool whenAbsent, bool onReadError) {
  auto v = getMetaString(key);
  if (!v) {
    log::warn("read " + std::string(key) + " meta failed; treating as " + (onReadError ? "on" : "off"),
              {{"err", v.error()}});
    return onReadError;
  }
  if (!*v) return whenAbsent;
  return **v == "1";
}

// ---- Start-up settings

Result<> Store::SeedConfigDefaults(Duration sampleInterval, Duration idleThreshold, Duration activeThreshold,
                                   std::string_view httpAddr) {
  // Truncates to whole seconds: 1500 ms is stored as "1".
  auto secs = [](Duration d) { return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count()); };
  const std::pair<std::string_view, std::string> defaults[] = {
      {kSampleIntervalKey, secs(sampleInterval)},
      {kIdleThresholdKey, secs(idleThreshold)},
      {kActiveThresholdKey, secs(activeThreshold)},
      {kHTTPAddrKey, std::string(httpAddr)},
  };
  auto c = db_->acquire();
  // The connection is acquired before any key is seeded, so this message names the first key.
  if (!c) return fail(wrap(std::move(c.error()), "seed meta " + str::quote(defaults[0].first)));
  // DO NOTHING keeps any value already stored, so seeding never overwrites a setting. Each key is
  // its own statement; a failure stops the loop but leaves the keys already seeded in place.
  for (const auto& [key, value] : defaults)
    KELVO_TRY_WRAP((*c)->exec("INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO NOTHING", key, value),
                   "seed meta " + str::quote(key));
  return {};
}

Duration Store::LoadActiveThreshold(Duration fallback) {
  return storedDuration(kActiveThresholdKey, kMaxThresholdSeconds, fallback);
}

// ---- Language and switches

Result<std::string> Store::GetLanguage() {
  auto v = getMetaString(kLanguageKey);
  if (!v) return fail(std::move(v.error()));
  // An unset language reads as an empty string.
  return v->value_or("");
}

Result<> Store::SetLanguage(std::string_view code) { return setMetaString(kLanguageKey, code); }

Result<std::string> Store::GetHTTPAddr() {
  auto v = getMetaString(kHTTPAddrKey);
  if (!v) return fail(std::move(v.error()));
  // An unset address reads as an empty string.
  return v->value_or("");
}

bool Store::NativeBrowserSamplingEnabled() {
  // The default for an absent key is read from nativeBrowserDefault_ on every call; a read error
  // turns sampling off.
  return metaFlag(kNativeBrowserKey, nativeBrowserDefault_.load(), false);
}
bool Store::LoadDebugEnabled() { return metaFlag(kDebugKey, false, false); }
// Both an absent key and a read error leave terminal process capture on.
bool Store::TerminalProcessEnabled() { return metaFlag(kTerminalProcessKey, true, true); }
// On when the key is absent, but off when it cannot be read.
bool Store::UpdateCheckEnabled() { return metaFlag(kUpdateCheckKey, true, false); }

Result<bool> Store::FirstLaunchDone() {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "read " + str::quote(kFirstLaunchKey)));
  auto v = (*c)->queryText("SELECT value FROM meta WHERE key = ?", kFirstLaunchKey);
  if (!v) return fail(wrap(std::move(v.error()), "read " + str::quote(kFirstLaunchKey)));
  // Unlike metaFlag, a read error is returned to the caller. An absent value compares unequal to
  // "1", so it reads as not done.
  return *v == "1";
}

Result<> Store::MarkFirstLaunchDone() { return setMetaString(kFirstLaunchKey, "1"); }

// ---- Small pieces of state

Result<int64_t> Store::GetExtensionSeenAt() {
  auto v = getMetaString(kExtensionSeenKey);
  if (!v) return fail(std::move(v.error()));
  if (!*v) return 0;
  // Parsed without trimming, unlike the durations; surrounding spaces make the value count as
  // never seen.
  auto n = str::parseInt(**v);
  if (!n) {
    log::warn("extension_seen_at meta unparseable; treating as never seen",
              {{"value", **v}, {"err", Error("invalid integer " + str::quote(**v))}});
    return 0;
  }
  return *n;
}

Result<> Store::SetExtensionSeenAt(int64_t unixSecs) {
  return setMetaString(kExtensionSeenKey, std::to_string(unixSecs));
}

Result<int64_t> Store::NextActivityPhrase() {
  auto v = getMetaString(kActivityPhraseKey);
  if (!v) return fail(std::move(v.error()));
  if (!*v) return 0;
  auto n = str::parseInt(str::trim(**v));
  // A negative or unparseable index quietly restarts at 0, without a log entry.
  return n && *n >= 0 ? *n : 0;
}

Result<> Store::SetNextActivityPhrase(int64_t index) {
  return setMetaString(kActivityPhraseKey, std::to_string(index));
}

Result<std::optional<Time>> Store::RecoveryNoticePending() {
  auto v = getMetaString(kRecoveredAtKey);
  if (!v) return fail(std::move(v.error()));
  if (!*v) return std::optional<Time>();
  auto n = str::parseInt(**v);
  // Any stored value means a notice is pending. A value that does not parse still counts, with a
  // default Time instead of the recovery moment.
  return std::optional<Time>(n ? fromUnixSeconds(*n) : Time{});
}

Result<> Store::DismissRecoveryNotice() {
  auto c = db_->acquire();
  if (!c) return fail(std::move(c.error()));
  // Deleting the key is what clears the notice; a key that is already absent is not an error.
  KELVO_TRY((*c)->exec("DELETE FROM meta WHERE key = ?", kRecoveredAtKey));
  return {};
}

// ---- Reminder settings

Result<NotifySettings> Store::GetNotifySettings() {
  // Fields whose key is absent keep the defaults NotifySettings starts with.
  NotifySettings s;
  auto flag = [&](std::string_view key, bool& into) -> Result<> {
    auto v = getMetaString(key);
    if (!v) return fail(std::move(v.error()));
    // A stored value other than "1" turns the flag off.
    if (*v) into = **v == "1";
    return {};
  };
  auto minutes = [&](std::string_view key, int64_t& into) -> Result<> {
    auto v = getMetaString(key);
    if (!v) return fail(std::move(v.error()));
    if (!*v) return {};
    // Unparseable or non-positive values keep the default, and larger ones are clamped: "500"
    // reads as 240. A read error, unlike here, fails the whole call.
    if (auto n = str::parseInt(**v); n && *n > 0) into = std::min(*n, kMaxReminderMinutes);
    return {};
  };
  KELVO_TRY(flag(kNotifyEnabledKey, s.Enabled));
  KELVO_TRY(flag(kNotifyGoalsKey, s.GoalsEnabled));
  KELVO_TRY(flag(kNotifyActivityKey, s.ActivityEnabled));
  KELVO_TRY(minutes(kNotifyActivityMinutesKey, s.ActivityMinutes));
  KELVO_TRY(flag(kNotifyBreakKey, s.BreakEnabled));
  KELVO_TRY(minutes(kNotifyBreakMinutesKey, s.BreakMinutes));
  return s;
}

Result<> Store::SetNotifySettings(const NotifyChange& change) {
  // Both minute fields are checked before anything is written, so a bad value leaves every setting
  // unchanged.
  auto checkMinutes = [](std::string_view field, const std::optional<int64_t>& v) -> Result<> {
    if (v && (*v < 1 || *v > kMaxReminderMinutes))
      return fail(std::string(field) + " must be 1 to " + std::to_string(kMaxReminderMinutes) + ", got " +
                  std::to_string(*v));
    return {};
  };
  KELVO_TRY(checkMinutes("activity_minutes", change.ActivityMinutes));
  KELVO_TRY(checkMinutes("break_minutes", change.BreakMinutes));

  std::vector<std::pair<std::string_view, std::string>> pairs;
  auto addFlag = [&](std::string_view key, const std::optional<bool>& v) {
    if (v) pairs.emplace_back(key, boolText(*v));
  };
  auto addMinutes = [&](std::string_view key, const std::optional<int64_t>& v) {
    if (v) pairs.emplace_back(key, std::to_string(*v));
  };
  addFlag(kNotifyEnabledKey, change.Enabled);
  addFlag(kNotifyGoalsKey, change.GoalsEnabled);
  addFlag(kNotifyActivityKey, change.ActivityEnabled);
  addMinutes(kNotifyActivityMinutesKey, change.ActivityMinutes);
  addFlag(kNotifyBreakKey, change.BreakEnabled);
  addMinutes(kNotifyBreakMinutesKey, change.BreakMinutes);
  // A change with no fields set opens no transaction.
  if (pairs.empty()) return {};

  // All upserts share one transaction, which is committed only after every one of them succeeds.
  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin notify settings tx"));
  for (const auto& [key, value] : pairs)
    KELVO_TRY_WRAP(tx->conn().exec(kUpsertMeta, key, value), "upsert " + str::quote(key));
  return tx->commit();
}

}  // namespace kelvo::store

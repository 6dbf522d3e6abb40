// The activity store: every observation and setting of the tracker, in one
// SQLite file.
//
// `Store::Open` opens (creating if needed) the database, brings its schema to
// the latest version (a file written by a newer build is used unchanged),
// applies the stored timing settings and loads the in-memory caches. Every
// method may be called from several threads at once: the store leases its
// connections from a pool of at most four (WAL mode lets readers run beside
// one writer, and a writer waits up to 5 s for another), and its caches sit
// behind reader-writer locks. Where locks nest, the app lock comes before the
// browser-candidate lock and before whatever the app-title function takes;
// nothing takes the app lock while holding one of those.
//
// Time: `Time` is a system_clock time point; the database keeps whole Unix
// seconds (UTC), rounded down. Durations are whole seconds in the database.
//
// Failures are `Result` errors wrapped with a short prefix per step; the
// sentinels of store/errors.h stay recognisable through any wrapping. A
// change that touches more than one row runs in one transaction, and the
// caches change only after it committed. Bad stored settings are logged at
// WARN and replaced by their defaults, never fatal.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/error.h"
#include "store/errors.h"
#include "store/folded_run.h"
#include "store/goals.h"
#include "store/summaries.h"

namespace kelvo::store {

namespace db {
class Pool;
class Conn;
}  // namespace db

using Duration = std::chrono::nanoseconds;
using Time = std::chrono::system_clock::time_point;

// Whole Unix seconds of `t`, rounded down.
int64_t unixSeconds(Time t);
Time fromUnixSeconds(int64_t s);

struct Options {
  Duration SampleInterval;  // spacing of foreground samples
  Duration IdleThreshold;   // how long without input counts as idle
};

struct Stats {
  int64_t SchemaVersion = 0;
  int64_t Apps = 0;
  int64_t HourlyRows = 0;
  int64_t SamplesPendingRollup = 0;
  std::optional<int64_t> LastSampleTS;  // newest recorded second
  std::optional<int64_t> LastRollupTS;
};

// One foreground observation.
struct Sample {
  Time TS;
  std::string App;  // the application's name as the sampler reports it
};

struct App {
  std::string Name;
  std::string Category;
  std::string Tag;
  std::string Title;
  std::string Color;
  bool IsBrowser = false;
};

// An edit of an application: an absent field is left alone, a present empty
// text is a value.
struct AppChange {
  std::optional<std::string> Category;
  std::optional<std::string> Tag;
  std::optional<std::string> Title;
  std::optional<std::string> Color;
};

// The same optional fields edit a website.
using WebsiteChange = AppChange;

// One row of the website list: a host rule with its classification.
struct Website {
  std::string Host;  // the rule
  std::string Category;
  std::string Tag;
  std::string Title;
  std::string Color;
};

// One website observation.
struct WebsiteSample {
  Time TS;
  std::string Host;        // as reported: any case, may carry a port or be internationalised
  std::string Path;        // starts with "/"; may be empty
  std::string FocusedApp;  // the application the page was seen in; empty when unknown
};

struct ActivityState {
  bool IsActive = false;
  int64_t StreakSeconds = 0;  // uninterrupted activity up to the last sample
};

struct NotifySettings {
  bool Enabled = false;
  bool GoalsEnabled = false;
  bool ActivityEnabled = false;
  int64_t ActivityMinutes = 50;
  bool BreakEnabled = false;
  int64_t BreakMinutes = 60;
};

// An edit of the reminder settings; absent fields are left alone.
struct NotifyChange {
  std::optional<bool> Enabled;
  std::optional<bool> GoalsEnabled;
  std::optional<bool> ActivityEnabled;
  std::optional<int64_t> ActivityMinutes;
  std::optional<bool> BreakEnabled;
  std::optional<int64_t> BreakMinutes;
};

// The display title of an application name ("" when there is none).
using AppTitleFunc = std::function<std::string(const std::string& name)>;

// The empty text, or "#" followed by three or six hex digits.
bool ValidColor(std::string_view color);

class Store {
 public:
  static Result<std::unique_ptr<Store>> Open(const std::string& path, Options opts);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Closes the connection pool; called once, after every user has stopped.
  Result<> Close();

  const std::string& Path() const { return path_; }
  Duration SampleInterval() const { return opts_.SampleInterval; }
  Duration IdleThreshold() const { return opts_.IdleThreshold; }
  Result<store::Stats> Stats();

  // ---- Settings (the meta table)

  // Writes the four start-up settings that are still absent; existing values
  // are never changed.
  Result<> SeedConfigDefaults(Duration sampleInterval, Duration idleThreshold, Duration activeThreshold,
                              std::string_view httpAddr);
  Duration LoadActiveThreshold(Duration fallback);
  Result<std::string> GetLanguage();
  Result<> SetLanguage(std::string_view code);
  // The stored web-service address, "" when none is stored.
  Result<std::string> GetHTTPAddr();
  // Without a stored choice, the answer set by SetNativeBrowserSamplingDefault.
  bool NativeBrowserSamplingEnabled();
  void SetNativeBrowserSamplingDefault(bool on) { nativeBrowserDefault_.store(on); }
  bool LoadDebugEnabled();
  bool TerminalProcessEnabled();
  bool UpdateCheckEnabled();
  // A read error means "treat as done".
  Result<bool> FirstLaunchDone();
  Result<> MarkFirstLaunchDone();
  Result<int64_t> GetExtensionSeenAt();
  Result<> SetExtensionSeenAt(int64_t unixSecs);
  Result<int64_t> NextActivityPhrase();
  Result<> SetNextActivityPhrase(int64_t index);
  Result<NotifySettings> GetNotifySettings();
  Result<> SetNotifySettings(const NotifyChange& change);
  // The time the safety copy replaced a damaged database, while the notice
  // is pending; the epoch when the stored time is unreadable.
  Result<std::optional<Time>> RecoveryNoticePending();
  Result<> DismissRecoveryNotice();

  // ---- Applications and samples

  // Installs the title lookup used for new and untitled applications.
  void SetAppTitleFunc(AppTitleFunc f);
  // Stores one sample on the sample grid, creating the application's row on
  // first sight. A slot already taken, or an hour that would exceed 3600
  // tracked seconds, drops the sample silently.
  Result<> Record(const Sample& s);
  // Gives an automatic title to applications that have none; the count.
  Result<int64_t> BackfillAppTitles();
  Result<std::vector<App>> ListApps();
  Result<> UpdateApp(const std::string& name, const AppChange& change);
  // Removes the application with all its history; the number of goals that
  // targeted it.
  Result<int64_t> DeleteApp(const std::string& name);
  Result<> SetIsBrowser(const std::string& name, bool isBrowser);
  // Flags the application as a browser; whether that changed anything.
  Result<bool> MarkBrowser(const std::string& name);
  void SetBrowserCandidates(std::span<const std::string> names);
  bool IsBrowserCandidate(std::string_view name) const;
  // Flags every candidate application as a browser; the number changed.
  Result<int64_t> PromoteKnownBrowsers();
  Result<store::ActivityState> ActivityState(Time now, Duration gap);
  Result<std::optional<Time>> LastSampleTime();
  // The start of the recorded history; empty when there is none.
  Result<std::optional<Time>> OldestActivity();

  // ---- Hourly roll-up

  // Folds every sample from before the previous hour (of `now`) into the
  // hourly totals and deletes it, in one transaction; the number of
  // application samples merged.
  Result<int64_t> RollupOnce(Time now);
  // One roll-up at once, then one per period, until `stop`; failures are
  // logged and retried at the next period.
  void RollupLoop(std::stop_token stop, Duration period);

  // ---- Websites

  // Ordered by rule.
  Result<std::vector<Website>> ListWebsites();
  // Adds the rule, or applies the given fields to the existing one.
  Result<> AddWebsite(const std::string& rule, const WebsiteChange& change);
  Result<> UpdateWebsite(const std::string& rule, const WebsiteChange& change);
  // Removes the rule with its history, giving its rolled-up time back to
  // the browsers it was seen in.
  Result<> DeleteWebsite(const std::string& rule);
  // Stores one website sample when a rule covers the page and the page was
  // seen in a browser; anything else is dropped silently.
  Result<> RecordWebsiteSample(const WebsiteSample& s);

  // ---- Tags

  // The name the tag now has.
  Result<std::string> RenameTag(const std::string& oldTag, std::string_view newName);
  // The number of goals removed with the tag.
  Result<int64_t> DeleteTag(const std::string& tag);
  Result<> SetTagColor(const std::string& tag, const std::string& color);
  Result<std::map<std::string, std::string>> ListTagColors();

  // ---- Usage summaries (store/summaries.h has the views of time)

  // Each runs one statement over [from, to) and never writes. Lists come in
  // the statement's order; ties keep the order the database yields.
  Result<std::vector<AppSummary>> SummaryByApp(Time from, Time to);
  Result<std::vector<BucketAppSummary>> SummaryByBucketAndApp(Time from, Time to, Bucket bucket);
  Result<std::vector<BucketAppSummary>> SummaryByBucketAndAppResidual(Time from, Time to, Bucket bucket);
  Result<std::vector<BucketEntityCategorySummary>> SummaryByBucketEntityAndCategory(Time from, Time to,
                                                                                   Bucket bucket);
  Result<std::vector<BucketEntityTagSummary>> SummaryByBucketEntityAndTag(Time from, Time to, Bucket bucket);
  // Buckets without time are absent, not zero-filled.
  Result<std::vector<BucketSummary>> SummaryByBucket(Time from, Time to, Bucket bucket);
  Result<std::vector<TagSummary>> SummaryByTag(Time from, Time to);
  Result<std::vector<BucketTagSummary>> SummaryByBucketAndTag(Time from, Time to, Bucket bucket);
  // Sorted by tag (the empty tag first), then applications and websites
  // together by seconds, largest first.
  Result<std::vector<AppByTagSummary>> SummaryByTagAndApp(Time from, Time to);
  Result<std::vector<WebsiteSummary>> SummaryByWebsite(Time from, Time to);
  Result<std::vector<BucketWebsiteSummary>> SummaryByBucketAndWebsite(Time from, Time to, Bucket bucket);
  // Attributed seconds per category; never holds "ignore".
  Result<std::map<std::string, int64_t>> SummaryByCategoryRange(Time from, Time to);
  // Every application, ignored ones included, with zeros when it has no time.
  Result<std::map<std::string, AppFocusTotals>> AppFocusTotalsByName();

  // Diagnostics of the rows not yet rolled up.
  Result<std::vector<RecentSampleRow>> RecentSamples(int64_t limit);
  Result<std::vector<RecentWebsiteSampleRow>> RecentWebsiteSamples(int64_t limit);
  Result<std::vector<DebugTotalRow>> RecentAppTotals(Time since);
  Result<std::vector<DebugTotalRow>> RecentWebsiteTotals(Time since);

  // ---- Goals (store/goals.h)

  // In the user's order.
  Result<std::vector<Goal>> ListGoals();
  // The new goal's id; it goes to the end of the order. A tag target takes
  // the written form of an existing tag. ID and CreatedAt are ignored.
  Result<int64_t> AddGoal(Goal goal);
  // `ids` must name every goal exactly once (else ErrGoalOrder, nothing
  // changed).
  Result<> ReorderGoals(std::span<const int64_t> ids);
  Result<> UpdateGoal(int64_t id, const GoalChange& change);
  Result<> DeleteGoal(int64_t id);
  // The enabled goals over the local period that contains `at`, counting
  // only time before `now`.
  Result<std::vector<GoalProgress>> EvaluateGoalsAt(Time at, Time now);
  Result<std::vector<GoalProgress>> EvaluateGoals(Time now);

 private:
  Store(std::string path, Options opts, std::unique_ptr<db::Pool> pool);

  // The sample interval in whole seconds, at least 1: what one sample is
  // worth.
  int64_t intervalSeconds() const;
  // `t` in Unix seconds, lowered onto the sample grid (multiples of the
  // whole-second interval), so two observations in one slot share a ts.
  int64_t onSampleGrid(Time t) const;

  Result<std::optional<std::string>> getMetaString(std::string_view key);
  Result<> setMetaString(std::string_view key, std::string_view value);
  // A stored whole number of seconds within 1..maxSeconds; anything else is
  // logged and reported absent.
  Result<std::optional<Duration>> getMetaDuration(std::string_view key, int64_t maxSeconds);
  // The stored duration, or `fallback` when it is absent, bad or unreadable.
  Duration storedDuration(std::string_view key, int64_t maxSeconds, Duration fallback);
  // Replaces the caller's interval and idle threshold with stored ones.
  void loadStoredTimings();
  bool metaFlag(std::string_view key, bool whenAbsent, bool onReadError);

  Result<int64_t> appID(const std::string& name);
  Result<> loadAppCache();
  std::string autoTitle(const std::string& name) const;

  Result<> loadWebsiteCache();
  struct Allowlist {
    std::vector<std::string> rules;  // oldest first: the order that breaks ties
    std::unordered_map<std::string, int64_t> ids;
  };
  Allowlist activeAllowlist() const;
  Result<std::optional<int64_t>> resolveFocusedAppID(Time t);
  Result<bool> validateBrowserAttribution(int64_t appId);

  const std::string path_;
  Options opts_;
  std::unique_ptr<db::Pool> db_;

  std::atomic<bool> nativeBrowserDefault_{false};
  std::atomic<std::shared_ptr<const AppTitleFunc>> appTitle_;

  mutable std::shared_mutex appMu_;  // before browserMu_
  std::unordered_map<std::string, int64_t> appIDs_;

  struct WebsiteEntry {
    int64_t id;
    int64_t createdAt;
  };
  mutable std::shared_mutex websiteMu_;
  std::unordered_map<std::string, WebsiteEntry> websiteIDs_;  // rule -> row

  // Held shared while the streak is read and exclusively while a roll-up
  // commits, so no reader sees the folded samples gone but not remembered.
  // Taken only while already holding a connection, never before leasing one.
  mutable std::shared_mutex streakMu_;
  std::optional<FoldedRun> folded_;

  mutable std::shared_mutex lastRollupMu_;
  std::optional<Time> lastRollup_;

  mutable std::shared_mutex browserMu_;
  std::optional<std::unordered_set<std::string>> browserCandidates_;  // lower-cased
};

}  // namespace kelvo::store

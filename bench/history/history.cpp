/*
 * Builds a synthetic tracker database for the benchmarks. The store first creates the schema and
 * accepts the fixed goals through its own checks. A raw connection then lets Writer fill apps,
 * websites, rolled-up hourly rows and raw pending samples inside one transaction, every choice
 * drawn from one Random seeded with o.seed. run() counts the resulting tables into HistoryFacts,
 * and generateHistory checkpoints the WAL so that the main file alone holds the database.
 */
#include "history/history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string_view>
#include <vector>

#include "history/random.h"
#include "store/db.h"
#include "store/store.h"

namespace kelvo::bench {
namespace {

using namespace std::chrono_literals;

// The most used applications first: rank decides how often each is picked.
constexpr std::string_view kAppNames[] = {
    "firefox", "code",        "terminal", "chromium", "slack", "thunderbird", "spotify", "libreoffice",
    "gimp",    "brave",       "zoom",     "inkscape", "vlc",   "steam",       "obsidian", "signal",
};
// Apps with these names get is_browser = 1; only a browser's hours are split into website rows.
constexpr std::string_view kBrowsers[] = {"firefox", "chromium", "brave"};

constexpr std::string_view kHosts[] = {
    "github.com",      "mail.example.com", "news.ycombinator.com", "*.wikipedia.org", "youtube.com",
    "docs.example.org", "reddit.com",      "stackoverflow.com",    "calendar.example.com", "twitch.tv",
};

// Three of the fifteen entries are empty, so many apps and websites end up without a tag.
constexpr std::string_view kTags[] = {"",     "",     "",       "work",   "dev",   "mail",    "chat",    "design",
                                      "docs", "music", "news", "social", "games", "finance", "research"};

std::string_view pickCategory(Random& r) {
  // Cumulative cut-offs on the unit draw: productive 35%, neutral 25%, distracting 20%, personal
  // 12%, ignore 8%.
  double u = r.unit();
  if (u < 0.35) return "productive";
  if (u < 0.60) return "neutral";
  if (u < 0.80) return "distracting";
  if (u < 0.92) return "personal";
  return "ignore";
}

std::string colorOf(Random& r) {
  // About 70% of items get no colour. The rest get the low 24 bits of a draw as "#rrggbb", which
  // needs 8 bytes with the terminator.
  if (!r.chance(0.3)) return "";
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(r.next() & 0xffffff));
  return buf;
}

// "app-007": the prefix, the number in three digits at least, the suffix.
std::string numbered(std::string_view prefix, int64_t i, std::string_view suffix) {
  std::string n = std::to_string(i);
  // Pads to three digits: 7 gives "007", while 1234 stays "1234".
  if (n.size() < 3) n.insert(0, 3 - n.size(), '0');
  return std::string(prefix) + n + std::string(suffix);
}

// Twenty goals, spread over every kind, period and direction; generateHistory reports their count
// as facts->goals.
const store::Goal kGoals[] = {
    {.Kind = "category", .TargetKey = "productive", .Period = "daily", .Direction = "at_least", .Seconds = 4 * 3600},
    {.Kind = "category", .TargetKey = "distracting", .Period = "daily", .Direction = "at_most", .Seconds = 3600},
    {.Kind = "category", .TargetKey = "personal", .Period = "weekly", .Direction = "at_most", .Seconds = 5 * 3600},
    {.Kind = "category", .TargetKey = "neutral", .Period = "monthly", .Direction = "at_most", .Seconds = 40 * 3600},
    {.Kind = "total", .TargetKey = "", .Period = "daily", .Direction = "at_least", .Seconds = 8 * 3600},
    {.Kind = "total", .TargetKey = "", .Period = "weekly", .Direction = "at_most", .Seconds = 50 * 3600},
    {.Kind = "total", .TargetKey = "", .Period = "monthly", .Direction = "at_least", .Seconds = 160 * 3600},
    {.Kind = "tag", .TargetKey = "work", .Period = "daily", .Direction = "at_least", .Seconds = 3 * 3600},
    {.Kind = "tag", .TargetKey = "dev", .Period = "weekly", .Direction = "at_least", .Seconds = 15 * 3600},
    {.Kind = "tag", .TargetKey = "social", .Period = "daily", .Direction = "at_most", .Seconds = 1800},
    {.Kind = "tag", .TargetKey = "games", .Period = "weekly", .Direction = "at_most", .Seconds = 3 * 3600},
    {.Kind = "tag", .TargetKey = "", .Period = "monthly", .Direction = "at_most", .Seconds = 20 * 3600},
    {.Kind = "app", .TargetKey = "firefox", .Period = "daily", .Direction = "at_most", .Seconds = 3 * 3600},
    {.Kind = "app", .TargetKey = "code", .Period = "daily", .Direction = "at_least", .Seconds = 2 * 3600},
    {.Kind = "app", .TargetKey = "slack", .Period = "weekly", .Direction = "at_most", .Seconds = 4 * 3600},
    {.Kind = "app", .TargetKey = "spotify", .Period = "monthly", .Direction = "at_most", .Seconds = 60 * 3600},
    {.Kind = "website", .TargetKey = "github.com", .Period = "daily", .Direction = "at_least", .Seconds = 3600},
    {.Kind = "website", .TargetKey = "youtube.com", .Period = "daily", .Direction = "at_most", .Seconds = 1800},
    {.Kind = "website", .TargetKey = "news.ycombinator.com", .Period = "weekly", .Direction = "at_most",
     .Seconds = 2 * 3600},
    {.Kind = "website", .TargetKey = "*.wikipedia.org", .Period = "monthly", .Direction = "at_least",
     .Seconds = 5 * 3600},
};

class Writer {
 public:
  // The rank pickers range over o.apps applications and o.websites websites.
  Writer(store::db::Conn& conn, const HistoryOptions& o) : c_(conn), o_(o), r_(o.seed), appRank_(o.apps, 1.1),
                                                           siteRank_(o.websites, 1.0) {}

  Result<HistoryFacts> run() {
    KELVO_TRY(c_.exec("BEGIN"));
    KELVO_TRY(registry());
    // The last pendingHours hours before end are written as raw samples instead of hourly rows;
    // with 2 pending hours and end at 18:00, that is 16:00 to 18:00.
    const int64_t pendingFrom = o_.end - o_.pendingHours * 3600;
    // This is midnight (of the day count from the epoch) days - 1 days before end's day. With days
    // = 3 and end at 10:00 on day D, it is midnight of D - 2, so the loop covers D - 2, D - 1 and
    // D up to end.
    const int64_t firstDay = (o_.end / 86400 - (o_.days - 1)) * 86400;
    HistoryFacts f{.end = o_.end};
    for (int64_t day = firstDay; day < o_.end; day += 86400) {
      // The active stretch drifts a little from day to day.
      const int64_t first = r_.between(6, 10), length = r_.between(10, 12);
      // The min with 24 keeps a late start plus a long stretch inside its own day.
      for (int64_t h = first; h < std::min<int64_t>(first + length, 24); ++h) {
        const int64_t hour = day + h * 3600;
        // Hours in the pending window are left to pendingHour; break ends the day's loop, since
        // every later hour is pending too.
        if (hour >= pendingFrom) break;
        if (f.start == 0) f.start = hour;
        KELVO_TRY(rolledUpHour(hour));
      }
    }
    // Every pending hour is written, whether or not it falls in that day's active stretch.
    for (int64_t hour = pendingFrom; hour < o_.end; hour += 3600) KELVO_TRY(pendingHour(hour));
    KELVO_TRY(c_.exec("COMMIT"));

    // Facts come from counting the written tables after the commit, rather than from tallies kept
    // while writing.
    for (auto [sql, into] : {std::pair{"SELECT COUNT(*) FROM apps", &f.apps},
                             {"SELECT COUNT(*) FROM websites", &f.websites},
                             {"SELECT COUNT(*) FROM hourly", &f.hourlyRows},
                             {"SELECT COUNT(*) FROM website_hourly", &f.websiteHourlyRows},
                             {"SELECT COUNT(*) FROM samples", &f.samples},
                             {"SELECT COUNT(*) FROM website_samples", &f.websiteSamples}}) {
      auto n = c_.queryInt(sql);
      if (!n) return fail(std::move(n.error()));
      *into = n->value_or(0);
    }
    return f;
  }

 private:
  Result<> registry() {
    // Apps, websites and goals are all stamped as created `days` days before end.
    const int64_t createdAt = o_.end - o_.days * 86400;
    // The goals came in through the store, stamped with the clock.
    KELVO_TRY(c_.exec("UPDATE goals SET created_at = ?", createdAt));
    for (int64_t i = 0; i < o_.apps; ++i) {
      // The first 16 apps take the fixed names; later ones are numbered, so index 16 becomes
      // "app-016".
      std::string name = i < static_cast<int64_t>(std::size(kAppNames)) ? std::string(kAppNames[i])
                                                                        : numbered("app-", i, "");
      bool browser = std::ranges::find(kBrowsers, name) != std::end(kBrowsers);
      // Browsers are never ignored: their time carries the websites.
      std::string_view category = browser ? "neutral" : pickCategory(r_);
      // Ids are i + 1, starting at 1, matching the pick() + 1 ids that appsOfHour and the site
      // picks produce.
      KELVO_TRY(c_.exec("INSERT INTO apps (id, name, category, tag, title, color, is_browser, created_at)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                        i + 1, name, category, kTags[r_.between(0, std::size(kTags) - 1)],
                        r_.chance(0.5) ? name + " (desktop)" : std::string(), colorOf(r_), int64_t{browser ? 1 : 0},
                        createdAt));
      if (browser) browsers_.insert(i + 1);
    }
    for (int64_t i = 0; i < o_.websites; ++i) {
      std::string host = i < static_cast<int64_t>(std::size(kHosts)) ? std::string(kHosts[i])
                                                                      : numbered("site-", i, ".example");
      KELVO_TRY(c_.exec("INSERT INTO websites (id, host, category, tag, title, color, created_at)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?)",
                        i + 1, host, pickCategory(r_), kTags[r_.between(0, std::size(kTags) - 1)],
                        r_.chance(0.5) ? "Site " + host : std::string(), colorOf(r_), createdAt));
    }
    return {};
  }

  // `n` different application ids, favourites most likely.
  std::vector<int64_t> appsOfHour(int64_t n) {
    std::set<int64_t> chosen;
    while (static_cast<int64_t>(chosen.size()) < n) chosen.insert(static_cast<int64_t>(appRank_.pick(r_)) + 1);
    return {chosen.begin(), chosen.end()};
  }

  // Splits `total` seconds into `n` random shares, multiples of 5 seconds.
  std::vector<int64_t> split(int64_t total, size_t n) {
    std::vector<double> w(n);
    double sum = 0;
    // Each weight is 0.05 plus a unit draw, so no weight is zero.
    for (double& x : w) sum += x = 0.05 + r_.unit();
    std::vector<int64_t> shares(n);
    int64_t given = 0;
    // Shares 1 to n-1 are rounded down to multiples of 5 and share 0 takes the remainder, so the
    // shares sum exactly to total. Weights 0.5, 0.3 and 0.2 over 3000 give 900 and 600, leaving
    // 1500 for share 0.
    for (size_t i = 1; i < n; ++i) given += shares[i] = static_cast<int64_t>(total * w[i] / sum) / 5 * 5;
    shares[0] = total - given;
    return shares;
  }

  Result<> rolledUpHour(int64_t hour) {
    auto apps = appsOfHour(r_.between(4, 12));
    // The hour's tracked time is a draw times 5, so always a multiple of 5 seconds, up to the full
    // 3600.
    auto shares = split(r_.between(540, 720) * 5, apps.size());
    for (size_t i = 0; i < apps.size(); ++i) {
      int64_t own = shares[i];
      if (browsers_.contains(apps[i])) {
        // The roll-up moves the time on tracked websites out of the browser.
        std::set<int64_t> sites;
        // Between 1 and 4 distinct sites; the loop needs at least that many websites to end.
        for (int64_t k = r_.between(1, 4); static_cast<int64_t>(sites.size()) < k;)
          sites.insert(static_cast<int64_t>(siteRank_.pick(r_)) + 1);
        // 30% to 100% of the browser's share moves to websites, rounded down to 5 s; the browser's
        // hourly row keeps the rest.
        int64_t onSites = static_cast<int64_t>(own * (0.3 + 0.7 * r_.unit())) / 5 * 5;
        auto siteShares = split(onSites, sites.size());
        size_t j = 0;
        for (int64_t site : sites)
          KELVO_TRY(c_.exec("INSERT INTO website_hourly (hour_start, website_id, app_id, seconds) VALUES (?, ?, ?, ?)",
                            hour, site, apps[i], siteShares[j++]));
        own -= onSites;
      }
      KELVO_TRY(c_.exec("INSERT INTO hourly (hour_start, app_id, seconds) VALUES (?, ?, ?)", hour, apps[i], own));
    }
    return {};
  }

  // One sample every 5 s, in runs of one application; a browser's samples
  // mostly carry a website too.
  Result<> pendingHour(int64_t hour) {
    auto apps = appsOfHour(r_.between(4, 10));
    // 720 slots of 5 s fill the hour. Each run picks an app and a site and lasts 6 to 120 slots,
    // cut off at slot 720.
    for (int64_t slot = 0; slot < 720;) {
      const int64_t app = apps[r_.between(0, apps.size() - 1)];
      const int64_t site = static_cast<int64_t>(siteRank_.pick(r_)) + 1;
      // Non-browser apps never get website samples; a browser's run carries its one site with
      // probability 0.7.
      const bool onSite = browsers_.contains(app) && r_.chance(0.7);
      for (int64_t end = std::min<int64_t>(720, slot + r_.between(6, 120)); slot < end; ++slot) {
        const int64_t ts = hour + slot * 5;
        KELVO_TRY(c_.exec("INSERT INTO samples (ts, app_id) VALUES (?, ?)", ts, app));
        if (onSite)
          KELVO_TRY(c_.exec("INSERT INTO website_samples (ts, website_id, app_id) VALUES (?, ?, ?)", ts, site, app));
      }
    }
    return {};
  }

  store::db::Conn& c_;
  const HistoryOptions& o_;
  Random r_;
  Zipf appRank_, siteRank_;
  std::set<int64_t> browsers_;
};

}  // namespace

Result<HistoryFacts> generateHistory(const std::string& path, const HistoryOptions& options) {
  // The old database and its WAL and shared-memory files are removed, so Open creates a fresh
  // file.
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  {
    // The store makes the schema and takes the goals through its own checks.
    auto s = store::Store::Open(path, {5s, 60s});
    if (!s) return fail(wrap(std::move(s.error()), "create " + path));
    for (const store::Goal& g : kGoals) KELVO_TRY_WRAP((*s)->AddGoal(g), "add goal");
  }
  auto conn = store::db::Conn::open(path);
  if (!conn) return fail(wrap(std::move(conn.error()), "open " + path));
  // With synchronous OFF, SQLite does not wait for the disk after each write, which speeds the
  // bulk inserts into this throwaway file.
  KELVO_TRY(conn->exec("PRAGMA synchronous = OFF"));
  auto facts = Writer(*conn, options).run();
  if (!facts) return fail(wrap(std::move(facts.error()), "fill " + path));
  facts->goals = static_cast<int64_t>(std::size(kGoals));
  // Leave one self-contained file behind.
  KELVO_TRY(conn->exec("PRAGMA wal_checkpoint(TRUNCATE)"));
  return facts;
}

}  // namespace kelvo::bench

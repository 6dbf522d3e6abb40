// kelvo-api-bench: GET /api/dashboard through the real tracker on the
// generated history, beside the same tab's store reads in this process.
//
//   kelvo-api-bench <kelvo binary> [--work DIR] [--requests N]
//
// For the day, month and year that end the history and every tab: the
// median and 95th-percentile latency of N requests on one kept-alive
// connection, the median of the tab's store reads (dashboardMembers) here, and
// their ratio. Then the tracker's resident memory after 100 and after 200
// year-view requests. Targets: the year view at most 1.5 x the store's time
// for every tab; under 40 MiB resident, and no growth from request 100 to
// 200 (within 256 KiB, a few pages of allocator slack).
#include <sys/stat.h>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "keepalive_client.h"
#include "tracker_process.h"
#include "api/dashboard_members.h"
#include "base/strings.h"
#include "history/history.h"
#include "history/ranges.h"

namespace kelvo::bench {
namespace {

using namespace std::chrono_literals;

// The year view's median HTTP time may be at most this multiple of the median in-process store
// time for the same tab.
constexpr double kRatioLimit = 1.5;
// 40 << 20 = 41943040 bytes, compared against the resident size after the last memory request.
constexpr int64_t kRSSLimit = 40 << 20;
// 256 << 10 = 262144 bytes of resident growth allowed between request 100 and request 200.
constexpr int64_t kGrowthSlack = 256 << 10;
constexpr int kMemoryRequests = 200;
// Passed as the active threshold to the in-process store reads in measureTab.
constexpr auto kActiveThreshold = 120s;

constexpr std::string_view kTabs[] = {"all", "overview", "categories", "tags", "apps", "websites"};

constexpr const char* kUsage = "usage: kelvo-api-bench <kelvo binary> [--work DIR] [--requests N]\n";

// Returns the value after the first occurrence of `flag`, or fallback when the flag is absent or
// is the last argument; the i + 1 < size bound keeps args[i + 1] in range.
std::string option(std::span<char*> args, std::string_view flag, std::string fallback) {
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == flag) return args[i + 1];
  return fallback;
}

// Turns a bucket into the word the dashboard query string carries; a value outside the switch
// gives an empty string.
std::string_view bucketName(store::Bucket b) {
  switch (b) {
    case store::Bucket::Hour: return "hour";
    case store::Bucket::DayOfWeek: return "dow";
    case store::Bucket::DayOfMonth: return "dom";
    case store::Bucket::Month: return "month";
  }
  return "";
}

// The value at fraction q of the sorted samples.
double quantile(std::vector<double> ms, double q) {
  std::sort(ms.begin(), ms.end());
  // The index is floor(q * n), capped at n - 1: with 50 samples, q = 0.5 picks index 25 and q =
  // 0.95 picks index 47. The vector is taken by value, so sorting leaves the caller's samples
  // untouched.
  return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
}

std::string dashboardPath(const DashboardRange& r, std::string_view tab) {
  return "/api/dashboard?from=" + std::to_string(r.from) + "&to=" + std::to_string(r.to) +
         "&bucket=" + std::string(bucketName(r.bucket)) + "&tab=" + std::string(tab);
}

// The tracker rolls the history's pending hours up when it starts; both
// sides are timed on the rolled-up file.
Result<> waitForStartupRollup(KeepAliveClient& client) {
  // 600 polls 100 ms apart, about a minute. A failed request aborts at once, while an unparsable
  // body or a nonzero pending count only polls again.
  for (int i = 0; i < 600; ++i) {
    auto health = client.get("/api/health");
    if (!health) return fail(std::move(health.error()));
    boost::system::error_code ec;
    auto v = boost::json::parse(health->body, ec);
    if (!ec && v.is_object() && v.at("samples_pending_rollup") == 0) return {};
    std::this_thread::sleep_for(100ms);
  }
  return fail("the start-up roll-up did not finish within a minute");
}

struct Row {
  std::string range, tab;
  double medianMs, p95Ms, storeMs;
};

// Times one range and tab twice: over HTTP through the tracker, and by calling dashboardMembers
// directly on this process's store.
Result<Row> measureTab(KeepAliveClient& client, store::Store& db, const DashboardRange& r, std::string_view tabName,
                       int requests) {
  auto tab = api::parseDashboardTab(tabName);
  if (!tab) return fail(std::move(tab.error()));
  const std::string path = dashboardPath(r, tabName);
  const api::Range range{store::fromUnixSeconds(r.from), store::fromUnixSeconds(r.to)};
  api::Options options;
  options.activeThreshold = kActiveThreshold;
  std::vector<double> http, direct;
  // The first 3 iterations are warm-up and are not recorded, so each side keeps exactly `requests`
  // samples.
  for (int i = 0; i < 3 + requests; ++i) {
    auto reply = client.get(path);
    if (!reply) return fail(std::move(reply.error()));
    if (i >= 3) http.push_back(reply->ms);
  }
  for (int i = 0; i < 3 + requests; ++i) {
    auto start = std::chrono::steady_clock::now();
    // The query's clock is the current wall time, so goals and reminders are read as of now, as
    // the tracker does on its side.
    auto members = api::dashboardMembers(db, options, {range, r.bucket, *tab, std::chrono::system_clock::now()});
    if (!members) return fail(std::move(members.error()));
    if (i >= 3)
      direct.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // The store side is reduced to its median only; the 95th percentile is reported for HTTP alone.
  return Row{r.name, std::string(tabName), quantile(http, 0.5), quantile(http, 0.95), quantile(direct, 0.5)};
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

Result<> run(const std::string& binary, const std::string& work, int requests) {
  // The home directory is wiped and rebuilt on every run, so each run times a freshly generated
  // history. The kelvo directory is made owner-only (0700).
  const std::string home = work + "/home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home + "/kelvo");
  ::chmod((home + "/kelvo").c_str(), 0700);
  const std::string dbPath = home + "/kelvo/kelvo.db";
  std::printf("generating the history in %s ...\n", dbPath.c_str());
  auto facts = generateHistory(dbPath);
  if (!facts) return fail(std::move(facts.error()));
  // This process's own store on the same file the tracker will open; measureTab reads through it
  // directly.
  auto db = store::Store::Open(dbPath, {5s, 60s});
  if (!db) return fail(std::move(db.error()));
  KELVO_TRY((*db)->MarkFirstLaunchDone());  // no browser opens for the benchmark

  auto tracker = TrackerProcess::start(binary, home, work + "/tracker.log");
  if (!tracker) return fail(std::move(tracker.error()));
  // The client can only be built after the start, because the port and token come from the running
  // tracker.
  KeepAliveClient client(tracker->port(), tracker->token());
  // Timing waits until the start-up roll-up has emptied the pending samples, so both sides read
  // the same rolled-up file.
  KELVO_TRY(waitForStartupRollup(client));

  std::vector<Row> rows;
  const auto ranges = dashboardRanges(facts->end);
  for (const DashboardRange& r : ranges) {
    // "week" is skipped. Rows therefore follow range order, then kTabs order, for every other
    // range.
    if (r.name == "week") continue;
    for (std::string_view tab : kTabs) {
      auto row = measureTab(client, **db, r, tab, requests);
      if (!row) return fail(wrap(std::move(row.error()), r.name + " " + std::string(tab)));
      rows.push_back(*row);
    }
  }

  // The last range is the year range; the memory check repeats its "all" tab.
  const std::string yearAll = dashboardPath(ranges.back(), "all");
  int64_t rss100 = 0, rss200 = 0;
  for (int i = 1; i <= kMemoryRequests; ++i) {
    auto reply = client.get(yearAll);
    if (!reply) return fail(std::move(reply.error()));
    // Resident memory is read twice: after request 100 and after request kMemoryRequests (200).
    if (i == 100 || i == kMemoryRequests) {
      auto rss = tracker->residentBytes();
      if (!rss) return fail(std::move(rss.error()));
      (i == 100 ? rss100 : rss200) = *rss;
    }
  }
  // The tracker is stopped before the report is printed; an unclean exit fails the whole run and
  // prints no table.
  KELVO_TRY(tracker->stop());

  std::printf("\nGET /api/dashboard, %d requests each on one kept-alive connection\n", requests);
  std::printf("%-6s %-11s %10s %10s %10s %7s\n", "range", "tab", "median ms", "p95 ms", "store ms", "ratio");
  bool ratiosMet = true;
  for (const Row& r : rows) {
    // The ratio is HTTP median over store median: 3.0 ms against 2.5 ms gives 1.20.
    double ratio = r.medianMs / r.storeMs;
    // Only year rows count toward the ratio target; the other ranges are printed for comparison.
    if (r.range == "year") ratiosMet = ratiosMet && ratio <= kRatioLimit;
    std::printf("%-6s %-11s %10.2f %10.2f %10.2f %7.2f\n", r.range.c_str(), r.tab.c_str(), r.medianMs, r.p95Ms,
                r.storeMs, ratio);
  }
  const double mib = 1 << 20;
  std::printf("\ntracker resident memory: %.1f MiB after 100 year views, %.1f MiB after %d\n", rss100 / mib,
              rss200 / mib, kMemoryRequests);
  std::printf("\ntargets:\n");
  std::printf("  year view <= %.1f x the store's time, every tab: %s\n", kRatioLimit, verdict(ratiosMet));
  std::printf("  resident memory < 40 MiB: %s\n", verdict(rss200 < kRSSLimit));
  std::printf("  no growth from request 100 to %d: %s (%+.0f KiB)\n", kMemoryRequests,
              verdict(rss200 - rss100 <= kGrowthSlack), (rss200 - rss100) / 1024.0);
  return {};
}

}  // namespace
}  // namespace kelvo::bench

int main(int argc, char** argv) {
  std::span<char*> args(argv, static_cast<size_t>(argc));
  // The binary must be the first argument; an argument that starts with "--" in that place means
  // it is missing.
  if (args.size() < 2 || std::string_view(args[1]).starts_with("--")) {
    std::fputs(kelvo::bench::kUsage, stderr);
    return 2;
  }
  auto rest = args.subspan(2);
  // The default is 50. A value that does not parse, or one below 1, prints the usage and exits
  // with status 2.
  auto requests = kelvo::str::parseInt(kelvo::bench::option(rest, "--requests", "50"));
  if (!requests || *requests < 1) {
    std::fputs(kelvo::bench::kUsage, stderr);
    return 2;
  }
  // The default work directory is relative to the current directory.
  auto r = kelvo::bench::run(args[1], kelvo::bench::option(rest, "--work", "build/bench/api-work"),
                             static_cast<int>(*requests));
  if (!r) {
    std::fprintf(stderr, "kelvo-api-bench: %s\n", r.error().message().c_str());
    return 1;
  }
  return 0;
}

// kelvo-bench: the store's benchmark, and the generator of its load.
//
//   kelvo-bench gen <file> [--seed N]         write a generated history
//   kelvo-bench run [--work DIR] [--out FILE]  generate, measure, report
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <thread>

#include "base/strings.h"
#include "cases.h"
#include "report.h"
#include "sqlite_shell.h"

namespace kelvo::bench {
namespace {

using namespace std::chrono_literals;

using Case = Result<std::vector<Figure>> (*)(const Bench&);
// run calls these in this order and appends their figures; the first case that fails ends the run.
constexpr Case kCases[] = {benchSummaries, benchDashboardViews, benchGoals, benchRecord, benchRollup};

constexpr const char* kUsage =
    "usage: kelvo-bench gen <file> [--seed N]\n"
    "       kelvo-bench run [--work DIR] [--out FILE]\n";

// Current UTC time as YYYY-MM-DDTHH:MM:SSZ; gmtime_r fills a local tm instead of a shared static
// one.
std::string utcNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The zone named in the report: a non-empty TZ wins, else the target of the /etc/localtime link,
// else "system" when that link can't be read.
std::string zoneName() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) return tz;
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/etc/localtime", ec);
  return ec ? std::string("system") : target.string();
}

// The value after `flag` in `args`, or `fallback`.
std::string option(std::span<char*> args, std::string_view flag, std::string fallback) {
  // Stops before the last argument, so a flag given last has no value and yields the fallback; the
  // first match wins.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == flag) return args[i + 1];
  return fallback;
}

Result<> gen(std::span<char*> args) {
  // The file must come first; a leading flag means none was given, and the usage text becomes the
  // error.
  if (args.empty() || str::startsWith(args[0], "--")) return fail(std::string(kUsage));
  HistoryOptions o;
  // The default seed goes through the same parse, so --seed only overrides it; a negative number
  // is refused since the seed is unsigned.
  auto seed = str::parseInt(option(args, "--seed", std::to_string(o.seed)));
  if (!seed || *seed < 0) return fail("--seed needs a whole number");
  o.seed = static_cast<uint64_t>(*seed);
  auto facts = generateHistory(args[0], o);
  if (!facts) return fail(std::move(facts.error()));
  std::printf("%s: %lld hourly and %lld website_hourly rows, %lld samples, %lld website samples\n", args[0],
              static_cast<long long>(facts->hourlyRows), static_cast<long long>(facts->websiteHourlyRows),
              static_cast<long long>(facts->samples), static_cast<long long>(facts->websiteSamples));
  return {};
}

Result<> run(std::span<char*> args) {
  const std::string work = option(args, "--work", "build/bench/work");
  const std::string out = option(args, "--out", "bench/results/latest.json");
  std::filesystem::create_directories(work);
  // A bare file name such as latest.json has an empty parent, so no directory is made for it.
  if (auto dir = std::filesystem::path(out).parent_path(); !dir.empty()) std::filesystem::create_directories(dir);

  const std::string historyPath = work + "/history.db";
  std::printf("generating the history in %s ...\n", historyPath.c_str());
  // Default options, so run always measures the standard seeded history, rewriting the file in the
  // work directory each time.
  auto facts = generateHistory(historyPath);
  if (!facts) return fail(std::move(facts.error()));
  auto history = store::Store::Open(historyPath, {5s, 60s});
  if (!history) return fail(std::move(history.error()));

  // shellVersion stays empty until the shell answers below.
  RunInfo info{utcNow(), zoneName(), sqlite3_libversion(), "", std::thread::hardware_concurrency(), *facts};
  // Asking the shell its version also fails the run early when sqlite3 can't be started, before
  // any case is timed.
  auto shellVersion = SqliteShell(historyPath, work).version();
  if (!shellVersion) return fail(wrap(std::move(shellVersion.error()), "sqlite3 shell"));
  info.shellVersion = *shellVersion;

  const Bench bench{historyPath, work, *facts, **history};
  std::vector<Figure> figures;
  for (Case c : kCases) {
    auto more = c(bench);
    if (!more) return fail(std::move(more.error()));
    figures.insert(figures.end(), more->begin(), more->end());
  }
  // Targets are judged over all figures together; the table is printed before the JSON is written,
  // so a failed write still leaves the table on screen.
  const auto targets = checkTargets(figures);
  printTable(info, figures, targets);
  KELVO_TRY(writeJson(out, info, figures, targets));
  std::printf("\nwritten to %s\n", out.c_str());
  return {};
}

}  // namespace
}  // namespace kelvo::bench

int main(int argc, char** argv) {
  std::span<char*> args(argv, static_cast<size_t>(argc));
  if (args.size() < 2) {
    std::fputs(kelvo::bench::kUsage, stderr);
    return 2;
  }
  const std::string_view command = args[1];
  // Commands see only the arguments after their name; an unknown command fails with the usage text
  // and exits 1, while too few arguments exit 2.
  kelvo::Result<> r = command == "gen"   ? kelvo::bench::gen(args.subspan(2))
                      : command == "run" ? kelvo::bench::run(args.subspan(2))
                                         : kelvo::fail(std::string(kelvo::bench::kUsage));
  if (!r) {
    std::fprintf(stderr, "kelvo-bench: %s\n", r.error().message().c_str());
    return 1;
  }
  return 0;
}

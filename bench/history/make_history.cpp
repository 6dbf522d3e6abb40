// kelvo-e2e-history <db-file> <end-unix-seconds> <days>: writes the generated
// history ending at the given hour, the data of the dashboard's browser tests and
// its first-chart benchmark.
#include <cstdio>
#include <span>
#include <string>

#include "base/strings.h"
#include "history/history.h"

int main(int argc, char** argv) {
  std::span<char*> args(argv, static_cast<size_t>(argc));
  if (args.size() != 4) {
    std::fputs("usage: kelvo-e2e-history <db-file> <end-unix-seconds> <days>\n", stderr);
    return 2;
  }
  auto end = kelvo::str::parseInt(args[2]);
  auto days = kelvo::str::parseInt(args[3]);
  if (!end || *end <= 0 || *end % 3600 != 0 || !days || *days <= 0) {
    std::fputs("kelvo-e2e-history: the end must be a whole UTC hour and the days a positive number\n", stderr);
    return 2;
  }
  kelvo::bench::HistoryOptions options;
  options.end = *end;
  options.days = *days;
  auto facts = kelvo::bench::generateHistory(args[1], options);
  if (!facts) {
    std::fprintf(stderr, "kelvo-e2e-history: %s\n", facts.error().message().c_str());
    return 1;
  }
  return 0;
}

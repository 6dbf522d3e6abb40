#include <chrono>
#include <string>

#include "cases.h"
#include "measure.h"

namespace kelvo::bench {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kSamples = 20000;  // almost 28 hours of 5 s samples
constexpr const char* kApps[] = {"firefox", "code", "terminal", "slack", "spotify", "app-042", "app-107"};

}  // namespace

Result<std::vector<Figure>> benchRecord(const Bench& b) {
  auto path = copyOfHistory(b, "record.db");
  if (!path) return fail(std::move(path.error()));
  auto s = store::Store::Open(*path, {5s, 60s});
  if (!s) return fail(std::move(s.error()));

  // One sample per 5 s slot after the history, each its own transaction as
  // the sampling loop writes them; applications change every few minutes.
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < kSamples; ++i) {
    const store::Sample sample{store::fromUnixSeconds(b.facts.end + i * 5), kApps[(i / 37) % std::size(kApps)]};
    KELVO_TRY_WRAP((*s)->Record(sample), "record");
  }
  const double ms = msSince(start);

  auto stats = (*s)->Stats();
  if (!stats) return fail(std::move(stats.error()));
  Figure f{.name = "Record (file database, one transaction per sample)", .rows = kSamples, .oursMs = ms / kSamples,
           .perSecond = kSamples * 1000.0 / ms};
  const int64_t stored = stats->SamplesPendingRollup - b.facts.samples;
  if (stored != kSamples) f.note = "only " + std::to_string(stored) + " stored";
  return std::vector<Figure>{std::move(f)};
}

}  // namespace kelvo::bench

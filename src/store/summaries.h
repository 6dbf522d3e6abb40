// The records the usage summaries return, and the bucket kinds.
//
// Three views of the same time run through every summary:
// - full application time: everything spent in an application, websites
//   visited in it included;
// - residual application time: an application's time outside tracked
//   websites (pending samples are carved per UTC hour and application, a
//   negative difference clamped to 0 in that hour only);
// - attributed time: residual application time under the application's
//   category and tag plus website time under the website's own; categories,
//   tags and grand totals always come from this view, so time on a tracked
//   website is never counted twice.
// Everything categorised "ignore" is dropped before any sum (full time looks
// at the application's category only). Past rows count when their hour
// starts in [from, to), pending ones when their own ts does. Buckets are
// taken in the local time zone, the one the C library's localtime uses, so
// they agree with the local calendar of the goals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kelvo::store {

enum class Bucket : int {
  Hour = 0,        // 0..23, hour of the local day
  DayOfWeek = 1,   // 0..6, Sunday = 0
  DayOfMonth = 2,  // 1..31
  Month = 3,       // 1..12
};

// "hour", "dow", "dom", "month" (exact); anything else fails with
// "unknown bucket %q".
Result<Bucket> ParseBucket(std::string_view name);
// The strftime format of a bucket; an out-of-range code fails with
// "unknown bucket %d".
Result<std::string_view> bucketStrftime(Bucket bucket);

struct AppSummary {
  std::string App;
  std::string Category;
  std::string Tag;
  std::string Title;
  std::string Color;
  int64_t Seconds = 0;
};

struct BucketAppSummary {
  int64_t Bucket = 0;
  std::string App;
  int64_t Seconds = 0;
};

// Kind is "app" or "website"; Name the application name or website host.
struct BucketEntityCategorySummary {
  int64_t Bucket = 0;
  std::string Kind;
  std::string Name;
  std::string Category;
  int64_t Seconds = 0;
};

struct BucketEntityTagSummary {
  int64_t Bucket = 0;
  std::string Kind;
  std::string Name;
  std::string Tag;
  int64_t Seconds = 0;
};

// Seconds per category in one bucket.
struct BucketSummary {
  int64_t Bucket = 0;
  int64_t Productive = 0;
  int64_t Neutral = 0;
  int64_t Distracting = 0;
  int64_t Personal = 0;
};

struct TagSummary {
  std::string Tag;  // "" is the group of untagged time
  int64_t Seconds = 0;
};

struct BucketTagSummary {
  int64_t Bucket = 0;
  std::string Tag;
  int64_t Seconds = 0;
};

struct AppByTagSummary {
  std::string Tag;
  std::string Name;
  std::string Title;
  std::string Kind;
  int64_t Seconds = 0;
};

struct WebsiteSummary {
  std::string Host;
  std::string Category;
  std::string Tag;
  std::string Title;
  std::string Color;
  int64_t Seconds = 0;
};

struct BucketWebsiteSummary {
  int64_t Bucket = 0;
  std::string Host;
  int64_t Seconds = 0;
};

// Full application time over the whole history, and the part of it since
// the start of the seventh most recent active local day.
struct AppFocusTotals {
  int64_t Lifetime = 0;
  int64_t Recent = 0;
};

struct RecentSampleRow {
  int64_t TS = 0;
  std::string App;
};

struct RecentWebsiteSampleRow {
  int64_t TS = 0;
  std::string Website;
  std::string App;
};

struct DebugTotalRow {
  std::string Name;
  int64_t Seconds = 0;
};

}  // namespace kelvo::store

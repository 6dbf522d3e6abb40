// The SQL of the range summaries: one statement each, a WITH clause built
// from named common table expressions (the views of time, then their sums
// per application or website) followed by the summary's own SELECT.
//
// The store runs exactly these texts; they are public so that tools (the
// benchmark) can run the same statements elsewhere, such as in the sqlite3
// shell. Parameters are positional "?" marks; `params` lists what each one
// takes, in order.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::store {

enum class Summary {
  ByApp,
  ByBucketAndApp,
  ByBucketAndAppResidual,
  ByBucketEntityAndCategory,
  ByBucketEntityAndTag,
  ByBucket,
  ByTag,
  ByBucketAndTag,
  ByTagAndApp,
  ByWebsite,
  ByBucketAndWebsite,
  ByCategoryRange,
};

// What a parameter takes: the range bounds in Unix seconds, the seconds one
// sample is worth, or the bucket's strftime format.
enum class SummaryParam { From, To, Interval, Format };

struct SummaryStatement {
  Summary summary;
  // Names the summary in its error prefixes: "query <label>: …",
  // "scan <label>: …", "iterate <label>: …".
  std::string_view label;
  std::string sql;
  std::vector<SummaryParam> params;
};

const SummaryStatement& summaryStatement(Summary s);
// Every summary, in the order of the enumeration.
std::span<const SummaryStatement> summaryStatements();

}  // namespace kelvo::store

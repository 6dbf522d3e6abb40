// The time range of a request: the query parameters `from` and `to` in
// Unix seconds, and the moment inside a range at which goals are evaluated.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "http/request.h"
#include "store/store.h"

namespace kelvo::api {

struct Range {
  store::Time from;
  store::Time to;  // exclusive
};

// A base-10 signed integer of Unix seconds. Times far beyond any calendar in
// use (more than about two centuries from 1970) are refused: the clock's
// nanosecond ticks could not hold them.
Result<store::Time> parseUnixSeconds(std::string_view text);

// `from` and `to`, each defaulting when absent or empty: from local midnight
// of today until `now`. Fails with "from: …" or "to: …" for a value that is
// not Unix seconds, and with "to must be after from" unless the end lies
// after the start. Only the first of repeated parameters counts.
Result<Range> parseRange(const http::Request& request, store::Time now);

// `now` clamped into [from, to): the range start when now is before it, the
// last second of the range when now is after that, else now.
store::Time goalAnchor(const Range& range, store::Time now);

}  // namespace kelvo::api

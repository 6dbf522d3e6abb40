#include "api/range.h"

#include <chrono>

#include "base/strings.h"
#include "calendar/calendar.h"

namespace kelvo::api {
namespace {

// About 272 years either side of 1970, well inside the clock's range, so
// that a period or a month added to an accepted time still fits.
constexpr int64_t kMaxAbsSeconds = int64_t(1) << 33;

}  // namespace

Result<store::Time> parseUnixSeconds(std::string_view text) {
  auto n = str::parseInt(text);
  if (!n) return fail("invalid Unix seconds " + str::quote(text));
  if (*n > kMaxAbsSeconds || *n < -kMaxAbsSeconds) return fail("Unix seconds " + str::quote(text) + " out of range");
  return store::fromUnixSeconds(*n);
}

Result<Range> parseRange(const http::Request& request, store::Time now) {
  Range r{store::fromUnixSeconds(calendar::startOfDayLocal(store::unixSeconds(now))), now};
  if (std::string from = request.queryValue("from"); !from.empty()) {
    auto t = parseUnixSeconds(from);
    if (!t) return fail(wrap(std::move(t.error()), "from"));
    r.from = *t;
  }
  if (std::string to = request.queryValue("to"); !to.empty()) {
    auto t = parseUnixSeconds(to);
    if (!t) return fail(wrap(std::move(t.error()), "to"));
    r.to = *t;
  }
  if (r.to <= r.from) return fail("to must be after from");
  return r;
}

store::Time goalAnchor(const Range& range, store::Time now) {
  store::Time last = range.to - std::chrono::seconds(1);
  if (now < range.from) return range.from;
  if (now > last) return last;
  return now;
}

}  // namespace kelvo::api

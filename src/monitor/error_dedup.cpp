/*
 * Keeps the last logged error text and a count of repeats, reporting the count with the next
 * different error.
 */
#include "monitor/error_dedup.h"

namespace kelvo::monitor {

void ErrorDeduper::report(const log::Logger& logger, const Error& err) {
  // Repeats are compared by message text only.
  if (err.message() == last_) {
    ++suppressed_;
    return;
  }
  if (suppressed_ > 0)
    logger.error(message_, {{"err", err}, {"previous_err", *last_}, {"previous_suppressed", suppressed_}});
  else
    logger.error(message_, {{"err", err}});
  last_ = err.message();
  suppressed_ = 0;
}

void ErrorDeduper::reset() {
  last_.reset();
  suppressed_ = 0;
}

}  // namespace kelvo::monitor

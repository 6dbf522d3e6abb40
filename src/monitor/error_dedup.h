// A failure that repeats on every tick is logged once, then counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/log.h"

namespace kelvo::monitor {

class ErrorDeduper {
 public:
  explicit ErrorDeduper(std::string message) : message_(std::move(message)) {}

  // Logs `err` at ERROR unless its text is the one logged last; a new text
  // carries the one before it and how often that one was suppressed.
  void report(const log::Logger& logger, const Error& err);
  // After a success: forget the last text without logging anything.
  void reset();

 private:
  std::string message_;
  std::optional<std::string> last_;
  int64_t suppressed_ = 0;
};

}  // namespace kelvo::monitor

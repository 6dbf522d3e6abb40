// Sets the local time zone (TZ) for one scope and restores the previous one
// afterwards, re-reading the zone rules both times.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace kelvo::testing {

class Zone {
 public:
  explicit Zone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~Zone() {
    ::setenv("TZ", old_.c_str(), 1);
    ::tzset();
  }
  Zone(const Zone&) = delete;
  Zone& operator=(const Zone&) = delete;

 private:
  std::string old_ = "UTC";
};

}  // namespace kelvo::testing

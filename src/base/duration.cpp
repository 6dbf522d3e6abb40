/*
 * Picks a unit by magnitude: plain nanoseconds under 1 µs, fractional µs or ms below one second,
 * and an hours-minutes-seconds form from one second up, with trailing fraction zeros dropped.
 */
#include "base/duration.h"

#include <cstdint>
#include <cstdio>

namespace kelvo {
namespace {

// Whole units plus a fraction with trailing zeros removed: 1500000 ns in ms
// gives "1.5".
std::string fixed(uint64_t value, uint64_t unit) {
  std::string out = std::to_string(value / unit);
  uint64_t frac = value % unit;
  if (frac == 0) return out;
  int digits = 0;
  // digits is the count of zeros in unit, so the fraction is zero-padded to that width; for
  // example fixed(1005, 1000) pads 5 to "005" and gives "1.005".
  for (uint64_t u = unit; u > 1; u /= 10) ++digits;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llu", digits, static_cast<unsigned long long>(frac));
  std::string f(buf);
  while (!f.empty() && f.back() == '0') f.pop_back();
  return out + "." + f;
}

}  // namespace

std::string formatDuration(std::chrono::nanoseconds d) {
  int64_t ns = d.count();
  if (ns == 0) return "0s";
  bool negative = ns < 0;
  // Negation is done in unsigned arithmetic, so even the most negative count gets a magnitude
  // without overflow.
  uint64_t u = negative ? uint64_t(0) - static_cast<uint64_t>(ns) : static_cast<uint64_t>(ns);
  std::string out;
  if (u < 1000) {
    out = std::to_string(u) + "ns";
  } else if (u < 1000'000) {
    out = fixed(u, 1000) + "µs";
  } else if (u < 1000'000'000) {
    out = fixed(u, 1000'000) + "ms";
  } else {
    uint64_t secNs = u % 60'000'000'000ULL;
    uint64_t minutes = u / 60'000'000'000ULL;
    uint64_t hours = minutes / 60;
    minutes %= 60;
    if (hours) out += std::to_string(hours) + "h";
    // Minutes print whenever hours do, so two hours gives 2h0m0s and 90 s gives 1m30s.
    if (hours || minutes) out += std::to_string(minutes) + "m";
    out += fixed(secNs, 1000'000'000) + "s";
  }
  return negative ? "-" + out : out;
}

}  // namespace kelvo

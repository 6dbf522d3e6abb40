// A small seeded random source (splitmix64) that gives the same sequence on
// every machine and standard library, so a generated history is the same
// file everywhere.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace kelvo::bench {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A whole number in [lo, hi].
  int64_t between(int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1)); }
  // A number in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return unit() < p; }

 private:
  uint64_t state_;
};

// Picks indexes 0..n-1 with weights 1 / (rank + 1)^s: a few favourites and a
// long tail, as people use applications and websites.
class Zipf {
 public:
  Zipf(size_t n, double s) : cumulative_(n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) cumulative_[i] = sum += 1.0 / std::pow(static_cast<double>(i + 1), s);
    for (double& c : cumulative_) c /= sum;
  }
  size_t pick(Random& r) const {
    double u = r.unit();
    size_t lo = 0, hi = cumulative_.size() - 1;
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (cumulative_[mid] < u) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

 private:
  std::vector<double> cumulative_;
};

}  // namespace kelvo::bench

/*
 * Picks the most specific website rule that covers a host and path. MatchWebsiteHost lower-cases
 * the host and turns non-ASCII labels into xn-- form through ToASCIIHost and punycodeEncode. It
 * then tests each rule: hostMatches takes the part before the first '/', pathMatches takes the
 * rest, and both rely on globMatch. rankEntry scores every match, Ranks compare member by member
 * in declaration order, and only a strictly higher rank replaces the best so far.
 */
#include "websiterules/rules.h"

#include <algorithm>
#include <optional>

#include "base/strings.h"
#include "base/unicode.h"

namespace kelvo::websiterules {
namespace {

// name and port around the last ':'.
std::pair<std::string_view, std::string_view> splitPort(std::string_view s) {
  // The split is at the last colon, so "a.test:8080" gives "a.test" and "8080"; with no colon the
  // port is empty.
  size_t colon = s.rfind(':');
  if (colon == std::string_view::npos) return {s, {}};
  return {s.substr(0, colon), s.substr(colon + 1)};
}

bool hasNonASCII(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Counts the characters other than '*', which is the measure of specificity.
size_t literals(std::string_view s) { return s.size() - size_t(std::count(s.begin(), s.end(), '*')); }

}  // namespace

std::string MatchWebsiteHost(std::string_view host, std::string_view path, const std::vector<std::string>& rules) {
  std::string h = unicode::toLower(str::trim(host));
  if (h.empty()) return "";
  if (hasNonASCII(h)) {
    auto ascii = ToASCIIHost(h);
    if (!ascii) return "";
    h = std::move(*ascii);
  }
  // An empty path is treated as the root so that path rules still apply.
  if (path.empty()) path = "/";

  const std::string* best = nullptr;
  Rank bestRank{};
  for (const auto& rule : rules) {
    if (rule.empty()) continue;
    auto [hostPart, pathPart] = splitHostPath(rule);
    if (!hostMatches(h, hostPart) || !pathMatches(path, pathPart)) continue;
    Rank r = rankEntry(hostPart, pathPart);
    // Because the comparison is strict, the first matching rule stays on an equal rank.
    if (!best || r > bestRank) {
      best = &rule;
      bestRank = r;
    }
  }
  return best ? *best : "";
}

std::pair<std::string_view, std::string_view> splitHostPath(std::string_view rule) {
  size_t slash = rule.find('/');
  if (slash == std::string_view::npos) return {rule, {}};
  return {rule.substr(0, slash), rule.substr(slash)};
}

bool hostMatches(std::string_view host, std::string_view pattern) {
  auto [hostName, hostPort] = splitPort(host);
  auto [patName, patPort] = splitPort(pattern);
  // A pattern without a port accepts any port or none, while a pattern's port must equal the
  // host's.
  if (!patPort.empty() && hostPort != patPort) return false;
  if (patName.find('*') != std::string_view::npos) {
    // The whole name is tried first, then each suffix after a dot, so "mail.*" also matches
    // "x.mail.test" through its suffix "mail.test".
    for (std::string_view name = hostName;;) {
      if (globMatch(patName, name, false)) return true;
      size_t dot = name.find('.');
      if (dot == std::string_view::npos) return false;
      name = name.substr(dot + 1);
    }
  }
  // Without wildcards the name must be equal or a suffix on a label boundary: "b.test" matches
  // "a.b.test" but not "ab.test".
  return hostName == patName ||
         (hostName.size() > patName.size() && hostName.ends_with(patName) &&
          hostName[hostName.size() - patName.size() - 1] == '.');
}

bool pathMatches(std::string_view path, std::string_view pattern) {
  if (pattern.empty()) return true;
  if (pattern.find('*') == std::string_view::npos)
    return path == pattern || (path.starts_with(pattern) && path.size() > pattern.size() && path[pattern.size()] == '/');
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/' && globMatch(pattern, path.substr(0, i), true)) return true;
  return globMatch(pattern, path, true);
}

bool globMatch(std::string_view pattern, std::string_view text, bool slashStops) {
  // i and k walk the text and the pattern, star remembers the last '*', and mark is the text
  // position where that star's match currently ends.
  size_t i = 0, k = 0, mark = 0;
  std::optional<size_t> star;
  while (i < text.size()) {
    if (k < pattern.size() && pattern[k] == '*') {
      star = k;
      mark = i;
      ++k;
    } else if (k < pattern.size() && pattern[k] == text[i]) {
      ++i;
      ++k;
    } else {
      if (!star) return false;
      // With slashStops set, a star may not take in a '/', so the match fails rather than crossing
      // a path segment.
      if (slashStops && text[mark] == '/') return false;
      // On a mismatch the last star takes in one more character and the pattern resumes after it:
      // "a*c" on "abc" fails at 'b', the star takes 'b', and then 'c' matches.
      i = mark + 1;
      mark = i;
      k = *star + 1;
    }
  }
  while (k < pattern.size() && pattern[k] == '*') ++k;
  // Trailing stars match nothing, so an empty text matches only an empty pattern or one made of
  // stars.
  return k == pattern.size();
}

Rank rankEntry(std::string_view hostPart, std::string_view pathPart) {
  auto [name, port] = splitPort(hostPart);
  bool exact = hostPart.find('*') == std::string_view::npos && pathPart.find('*') == std::string_view::npos;
  // For host "docs.a.test", rule "docs.a.test" has 11 host literals and beats "a.test" with 6;
  // with equal hosts, "a.test/docs" beats "a.test" by its 5 path literals.
  return Rank{literals(name), !port.empty(), literals(pathPart), exact};
}

Result<std::string> ToASCIIHost(std::string_view host) {
  std::string lower = unicode::toLower(host);
  // An all-ASCII host comes back lower-cased and otherwise unchanged.
  if (!hasNonASCII(lower)) return lower;
  std::string out;
  bool first = true;
  for (auto label : str::split(lower, '.')) {
    if (!first) out += '.';
    first = false;
    if (!hasNonASCII(label)) {
      out += label;
      continue;
    }
    auto encoded = punycodeEncode(label);
    if (!encoded) return fail(std::move(encoded.error()));
    out += "xn--" + *encoded;
  }
  return out;
}

// RFC 3492 with its fixed parameters; every step is checked against the
// largest signed 32-bit value.
Result<std::string> punycodeEncode(std::string_view label) {
  constexpr int64_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700, initialBias = 72, initialN = 128;
  constexpr int64_t maxInt = 2147483647;
  const Error tooLong("punycode: label too long");
  // Digit values 0 to 25 become 'a' to 'z', and 26 to 35 become '0' to '9'.
  auto digit = [](int64_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
  // Recomputes the bias from the delta just written, after each encoded code point; the first time
  // it divides by damp instead of 2.
  auto adapt = [&](int64_t delta, int64_t numPoints, bool firstTime) {
    delta = firstTime ? delta / damp : delta / 2;
    delta += delta / numPoints;
    int64_t k = 0;
    while (delta > ((base - tmin) * tmax) / 2) {
      delta /= base - tmin;
      k += base;
    }
    return k + (base - tmin + 1) * delta / (delta + skew);
  };

  std::vector<char32_t> cps = unicode::codePoints(label);
  std::string out;
  for (char32_t c : cps)
    if (c < 0x80) out += static_cast<char>(c);
  // The ASCII code points are copied first, in order, followed by '-' only when there was at least
  // one; b counts them, and h counts the code points handled so far.
  int64_t b = static_cast<int64_t>(out.size()), h = b;
  if (b > 0) out += '-';

  int64_t n = initialN, delta = 0, bias = initialBias;
  const int64_t total = static_cast<int64_t>(cps.size());
  while (h < total) {
    // m becomes the smallest code point at or above n, which is the next one to encode.
    int64_t m = maxInt;
    for (char32_t c : cps)
      if (int64_t(c) >= n && int64_t(c) < m) m = c;
    // The check comes before the multiplication, so delta plus (m - n) * (h + 1) can never pass
    // maxInt.
    if ((m - n) > (maxInt - delta) / (h + 1)) return fail(tooLong);
    delta += (m - n) * (h + 1);
    n = m;
    for (char32_t c : cps) {
      if (int64_t(c) < n) {
        if (++delta > maxInt) return fail(tooLong);
      }
      if (int64_t(c) == n) {
        int64_t q = delta;
        // Writes q as a variable-length number: each digit's threshold t comes from k and the
        // bias, clamped between tmin and tmax, and a digit below t ends the number.
        for (int64_t k = base;; k += base) {
          int64_t t = k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
          if (q < t) break;
          out += digit(t + (q - t) % (base - t));
          q = (q - t) / (base - t);
        }
        out += digit(q);
        // h == b holds only for the first non-ASCII code point encoded.
        bias = adapt(delta, h + 1, h == b);
        delta = 0;
        ++h;
      }
    }
    // Moving past n makes the next pass look for the next larger code point.
    ++delta;
    ++n;
  }
  return out;
}

}  // namespace kelvo::websiterules

/*
 * Tests website rule matching, glob and path patterns, Punycode encoding and host conversion to
 * ASCII, using a local Punycode decoder to check that encoded labels read back as the original
 * code points. Matching cases pair a host and path with a list of rules and name the rule expected
 * to win, or the empty string when none applies. The international-host test ties the pieces
 * together: it converts each host, matches it against its own ASCII form, and decodes every xn--
 * label to compare it with the original label's code points.
 */
#include "websiterules/rules.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/strings.h"
#include "base/unicode.h"

namespace kelvo::websiterules {
namespace {

// The inverse of the encoder (RFC 3492, section 6.2), to check that what it
// writes reads back as the label it was given.
std::optional<std::vector<char32_t>> punycodeDecode(std::string_view in) {
  // The Punycode parameters of RFC 3492.
  constexpr uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
  // Bias adaptation after each inserted code point. The first delta is damped by 700 and later
  // ones are halved; the result is scaled by the number of points so far, and each division by 35
  // while delta exceeds 455 adds 36 to the bias.
  auto adapt = [](uint32_t delta, uint32_t points, bool first) {
    delta = first ? delta / damp : delta / 2;
    delta += delta / points;
    uint32_t k = 0;
    for (; delta > ((base - tmin) * tmax) / 2; k += base) delta /= base - tmin;
    return k + (base - tmin + 1) * delta / (delta + skew);
  };
  std::vector<char32_t> out;
  size_t pos = 0;
  // Everything before the last '-' is copied as literal code points, and decoding starts after it.
  // Without a '-', the whole input is encoded digits, as in the Chinese case below.
  if (size_t d = in.rfind('-'); d != std::string_view::npos) {
    out.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(d));
    pos = d + 1;
  }
  // Decoding "bcher-kva": after "bcher", the digits k, v and a give i = 10 + 21·35 + 0 = 745. Over
  // 6 points, n becomes 128 + 124 = 252 (ü) at position 745 mod 6 = 1, which yields "bücher".
  uint32_t n = 128, i = 0, bias = 72;
  while (pos < in.size()) {
    uint32_t old = i, w = 1;
    // Reads one variable-length integer, whose digit weights grow by (36 − t) per digit; it ends
    // at the first digit below its threshold t. Running out of input mid-number is an error.
    for (uint32_t k = base;; k += base) {
      if (pos >= in.size()) return std::nullopt;
      char c = in[pos++];
      // a–z map to 0–25 and 0–9 to 26–35. Anything else, uppercase letters included, maps to 36
      // and is rejected.
      uint32_t digit = c >= 'a' && c <= 'z' ? c - 'a' : c >= '0' && c <= '9' ? c - '0' + 26 : base;
      if (digit >= base) return std::nullopt;
      i += digit * w;
      // The threshold is the position k minus the bias, clamped to the range 1 to 26.
      uint32_t t = k <= bias ? tmin : k >= bias + tmax ? tmax : k - bias;
      if (digit < t) break;
      w *= base - t;
    }
    uint32_t points = static_cast<uint32_t>(out.size()) + 1;
    // After the first insertion, i is at least 1, so old == 0 holds only for the first delta,
    // which needs the stronger damping.
    bias = adapt(i - old, points, old == 0);
    n += i / points;
    i %= points;
    // i / points counts whole passes over the string, each raising the code point by one; i %
    // points is where the new code point goes.
    out.insert(out.begin() + i, static_cast<char32_t>(n));
    ++i;
  }
  return out;
}

TEST(WebsiteRules, MostSpecificRuleWins) {
  const std::vector<std::string> rules = {"example.com",      "*.example.com",        "docs.example.com",
                                          "example.com/blog", "example.com/blog/*", "localhost:3000",
                                          "localhost"};
  struct Case {
    const char* host;
    const char* path;
    const char* want;
  } cases[] = {
      {"mail.example.com", "/", "*.example.com"},
      {"example.com", "/blog/2024/post", "example.com/blog/*"},
      {"example.com", "/blog", "example.com/blog"},
      {"example.com", "/blogger", "example.com"},
      {"example.com", "", "example.com"},
      {"a.docs.example.com", "/", "docs.example.com"},
      {"localhost:3000", "/", "localhost:3000"},
      {"localhost:8080", "/", "localhost"},
      {"  EXAMPLE.com ", "/blog", "example.com/blog"},
      {"badexample.com", "/", ""},
      {"", "/", ""},
  };
  // In the cases, a subdomain rule beats a wildcard, and a path rule beats its host rule.
  // "/blogger" is not inside "/blog". A port-less rule matches any port. The host is trimmed and
  // lowercased. "badexample.com" does not end in the label "example.com".
  for (const auto& c : cases) EXPECT_EQ(MatchWebsiteHost(c.host, c.path, rules), c.want) << c.host << c.path;
}

TEST(WebsiteRules, MoreEdges) {
  // The star must stand for at least one label, so the bare parent domain does not match.
  EXPECT_EQ(MatchWebsiteHost("example.com", "/", {"*.example.com"}), "") << "a wildcard needs a label";
  // The test expects the plain parent domain to win over the rule with two wildcards.
  EXPECT_EQ(MatchWebsiteHost("x.google.com", "/", {"*.google.*", "google.com"}), "google.com");
  EXPECT_EQ(MatchWebsiteHost("a.b.example.com", "/", {"example.com"}), "example.com");
  EXPECT_EQ(MatchWebsiteHost("example.com", "/", {}), "");
  // An empty rule matches nothing and does not block the rules after it.
  EXPECT_EQ(MatchWebsiteHost("example.com", "/", {"", "example.com"}), "example.com");
  // An exact rule beats a wildcard rule with as many literals.
  EXPECT_EQ(MatchWebsiteHost("example.com", "/x", {"ex*mple.com/x", "example.co*/x", "example.com/x"}),
            "example.com/x");
  // A Unicode host is converted to ASCII before it is compared with the rule.
  EXPECT_EQ(MatchWebsiteHost("bücher.example", "/", {"xn--bcher-kva.example"}), "xn--bcher-kva.example");
}

TEST(WebsiteRules, PathPatternsCoverWholeSegments) {
  struct Case {
    const char* path;
    const char* pattern;
    bool want;
  } cases[] = {
      {"/docs", "/docs", true},       {"/docs/", "/docs", true},       {"/docs/intro", "/docs", true},
      {"/docsearch", "/docs", false}, {"/blog/2024", "/blog/*", true}, {"/blog/2024/post", "/blog/*", true},
      {"/blog", "/blog/*", false},    {"/a/b/c", "/*/b", true},        {"/ab", "/*/b", false},
      {"/x", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(pathMatches(c.path, c.pattern), c.want) << c.path << " " << c.pattern;
}

TEST(WebsiteRules, GlobBacktracksOnce) {
  EXPECT_TRUE(globMatch("a*b*c", "axxbyyc", false));
  EXPECT_TRUE(globMatch("*", "", true));
  EXPECT_TRUE(globMatch("*.com", "a.b.com", false));
  // With the last argument true, a star stops at '/', so "a/b" cannot fill it.
  EXPECT_FALSE(globMatch("*.com", "a/b.com", true)) << "a star cannot absorb a slash";
  EXPECT_FALSE(globMatch("a*", "b", false));
  // A long run of near-misses stays linear in practice.
  EXPECT_FALSE(globMatch("*a*a*a*a*a*b", std::string(5000, 'a'), false));
}

TEST(WebsiteRules, Punycode) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"bücher", "bcher-kva"},
      {"münchen", "mnchen-3ya"},
      {"他们为什么不说中文", "ihqwcrb4cv8a8dqg056pqjye"},
      {"3年B組金八先生", "3B-ww4c5e180e575a65lsy2b"},
      {"PorquénopuedensimplementehablarenEspañol", "PorqunopuedensimplementehablarenEspaol-fmd56a"},
      {"ليهمابتكلموشعربي؟", "egbpdaj6bu4bxfgehfvwxn"},
  };
  // The expected values are the RFC 3492 sample strings, including mixed case that stays unchanged
  // among the literal code points.
  for (const auto& c : cases) {
    auto got = punycodeEncode(c.in);
    ASSERT_TRUE(got) << c.in;
    EXPECT_EQ(*got, c.want) << c.in;
  }
  // Many handled code points before a far jump overflow delta.
  std::string huge(3000, 'a');
  // Appended after 3000 code points below 128, the jump from 128 to U+10FFFF, times the 3001
  // points handled, makes a delta of about 3.3 billion, which the encoder must reject.
  huge += "\xF4\x8F\xBF\xBF";  // U+10FFFF
  auto over = punycodeEncode(huge);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "punycode: label too long");
}

TEST(WebsiteRules, RealInternationalHostsRoundTrip) {
  struct Case {
    const char* host;
    const char* ascii;
  } cases[] = {
      {"münchen.de", "xn--mnchen-3ya.de"},
      {"faß.de", "xn--fa-hia.de"},
      {"президент.рф", "xn--d1abbgf6aiiy.xn--p1ai"},
      {"例え.テスト", "xn--r8jz45g.xn--zckzah"},
      {"www.詹姆斯.com", "www.xn--8ws00zhy3a.com"},
      {"ελλάδα.gr", "xn--hxakic4aa.gr"},
  };
  for (const auto& c : cases) {
    auto ascii = ToASCIIHost(c.host);
    ASSERT_TRUE(ascii) << c.host;
    EXPECT_EQ(*ascii, c.ascii);
    EXPECT_EQ(MatchWebsiteHost(c.host, "/", {c.ascii}), c.ascii) << "a rule is stored in its ASCII form";
    auto labels = str::split(c.host, '.');
    auto encoded = str::split(*ascii, '.');
    ASSERT_EQ(labels.size(), encoded.size());
    for (size_t i = 0; i < labels.size(); ++i) {
      // Only labels with the "xn--" prefix were encoded; the decoder gets them without those four
      // characters.
      if (!str::startsWith(encoded[i], "xn--")) continue;
      EXPECT_EQ(punycodeDecode(encoded[i].substr(4)), unicode::codePoints(labels[i])) << labels[i];
    }
  }
}

TEST(WebsiteRules, ToASCIIHost) {
  EXPECT_EQ(*ToASCIIHost("bücher.example"), "xn--bcher-kva.example");
  // Uppercase input, including Ü, gives the same result as lowercase, so conversion lowercases
  // before encoding.
  EXPECT_EQ(*ToASCIIHost("BÜCHER.Example"), "xn--bcher-kva.example");
  EXPECT_EQ(*ToASCIIHost("example.com"), "example.com");
  EXPECT_EQ(*ToASCIIHost("Example.COM"), "example.com");
  EXPECT_EQ(*ToASCIIHost("日本.jp"), "xn--wgv71a.jp");
}

}  // namespace
}  // namespace kelvo::websiterules

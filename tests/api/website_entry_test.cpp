/*
 * Table tests for the website-entry checks: host checking, path normalizing, cleanup of pasted
 * text, whole-entry normalizing and wildcard specificity. Each check gets raw text and is compared
 * with either its value or its refusal. A Result is flattened into an Outcome by outcome and
 * printed by describe, so a mismatch shows value, or code, message and detail, on one line. The
 * three HostRules values differ in whether '*' is allowed and whether the strict rules apply.
 * Strict rules require a dot and a specific wildcard.
 */
#include "api/website_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvo::api {
namespace {

// Strict rules refuse "intranet" for lacking a dot and "*.com" as too broad. Both pass under
// kEdit, which differs only in strictness.
constexpr HostRules kAdd{.wildcards = true, .strict = true};
constexpr HostRules kEdit{.wildcards = true, .strict = false};
// With wildcards off, '*' is refused as an ordinary invalid character.
constexpr HostRules kTab{.wildcards = false, .strict = false};

// What a check gave: the value, or the code, message and detail.
struct Outcome {
  // An empty code marks success. On a refusal, value stays empty.
  std::string value, code, message, detail;
};
Outcome ok(std::string value) { return {std::move(value), "", "", ""}; }
Outcome refused(std::string code, std::string message, std::string detail = "") {
  return {"", std::move(code), std::move(message), std::move(detail)};
}

// findCoded searches the whole wrapped chain for a coded error. A refusal carrying no code shows
// "(none)", so it cannot match an expected code, and a missing detail shows as empty.
Outcome outcome(const Result<std::string>& r) {
  if (r) return {*r, "", "", ""};
  const Error* c = findCoded(r.error());
  return {"", c ? *c->code() : "(none)", r.error().message(), c && c->detail() ? *c->detail() : ""};
}

std::string describe(const Outcome& o) {
  // A success prints as its value and a refusal as its three parts, so a success never compares
  // equal to a refusal.
  return o.code.empty() ? "value " + o.value : o.code + " / " + o.message + " / detail " + o.detail;
}

// `label` n times, joined with dots.
std::string manyLabels(const std::string& label, int n) {
  // For example, ("ü", 3) gives "ü.ü.ü". An n of 1 or less gives the label alone.
  std::string out = label;
  for (int i = 1; i < n; ++i) out += "." + label;
  return out;
}

// Accepted hosts are trimmed, lowercased and put in "xn--" form, while a port from 1 to 65535 is
// kept as typed, leading zeros included. A port that is empty, 0, too large, signed or not all
// digits is refused. So are an empty host before the port, leading, trailing or doubled dots,
// whitespace inside the host, and a bracketed IPv6 literal, which fails on '['. An invalid
// character's message escapes quotes and control bytes, such as \' and \x01, while its detail
// holds the raw byte.
TEST(CheckHost, Table) {
  struct Case {
    std::string text;
    HostRules rules;
    Outcome want;
  } cases[] = {
      {"Example.COM", kAdd, ok("example.com")},
      {"  example.com\t", kAdd, ok("example.com")},
      {"Bücher.example", kAdd, ok("xn--bcher-kva.example")},
      {"localhost", kAdd, ok("localhost")},
      {"localhost:8080", kAdd, ok("localhost:8080")},
      {"example.com:08080", kAdd, ok("example.com:08080")},
      {"example.com:65535", kAdd, ok("example.com:65535")},
      {"*.example.com", kAdd, ok("*.example.com")},
      {"example.*", kAdd, ok("example.*")},
      {"intranet", kEdit, ok("intranet")},
      {"*.com", kEdit, ok("*.com")},
      {"", kAdd, refused("host_required", "host is required")},
      {"   ", kAdd, refused("host_required", "host is required")},
      {":8080", kAdd, refused("host_required", "host is required")},
      {"example.com:", kAdd, refused("invalid_port", "invalid port")},
      {"example.com:0", kAdd, refused("invalid_port", "invalid port")},
      {"example.com:65536", kAdd, refused("invalid_port", "invalid port")},
      {"example.com:123456", kAdd, refused("invalid_port", "invalid port")},
      {"example.com:8o", kAdd, refused("invalid_port", "invalid port")},
      {"example.com:-1", kAdd, refused("invalid_port", "invalid port")},
      {std::string(250, 'a') + ".com", kAdd, refused("host_too_long", "host too long")},
      // Short enough as typed, too long once its labels are in "xn--" form.
      {manyLabels("ü", 80) + ".com", kAdd, refused("host_too_long", "host too long")},
      {".example.com", kAdd, refused("malformed_host", "malformed host")},
      {"example.com.", kAdd, refused("malformed_host", "malformed host")},
      {"example..com", kAdd, refused("malformed_host", "malformed host")},
      {"exa mple.com", kAdd, refused("has_space", "a website address can't contain spaces")},
      {"exa\tmple.com", kAdd, refused("has_space", "a website address can't contain spaces")},
      {"ex_ample.com", kAdd, refused("invalid_char", "invalid character in host: '_'", "_")},
      {"ex'ample.com", kAdd, refused("invalid_char", R"(invalid character in host: '\'')", "'")},
      {"ex\x01" "ample.com", kAdd, refused("invalid_char", R"(invalid character in host: '\x01')", "\x01")},
      {"[::1]:80", kAdd, refused("invalid_char", "invalid character in host: '['", "[")},
      {"*.example.com", kTab, refused("invalid_char", "invalid character in host: '*'", "*")},
      {"*.com", kAdd, refused("wildcard_too_broad", "a wildcard entry needs a name, like *.example.com")},
      {"*", kAdd, refused("wildcard_too_broad", "a wildcard entry needs a name, like *.example.com")},
      {"intranet", kAdd, refused("no_dot", "a website needs a dot, like example.com")},
      {"intranet:8080", kAdd, refused("no_dot", "a website needs a dot, like example.com")},
      // The checks run in order: the host's own faults come before the port.
      {"ex_ample.com:0", kAdd, refused("invalid_char", "invalid character in host: '_'", "_")},
  };
  // The whole Outcome is compared, so the case fails if the code, message or detail differs, not
  // only the value.
  for (const auto& c : cases) {
    Outcome got = outcome(checkHost(c.text, c.rules));
    EXPECT_EQ(describe(got), describe(c.want)) << c.text;
  }
}

// An empty path becomes "/". Case and percent escapes are kept. A total of 2048 characters passes
// and 2049 is refused. The NUL case is built with an explicit length of 4, so the byte is not cut
// off at construction.
TEST(NormalizePath, Table) {
  struct Case {
    std::string path;
    Outcome want;
  } cases[] = {
      {"", ok("/")},
      {"/", ok("/")},
      {"/Docs/A%20b", ok("/Docs/A%20b")},
      {"/" + std::string(2047, 'a'), ok("/" + std::string(2047, 'a'))},
      {"docs", refused("invalid_path", "path must start with /")},
      {"/" + std::string(2048, 'a'), refused("invalid_path", "path too long")},
      {"/a?b=1", refused("invalid_path", "path must not include query, fragment, or control chars")},
      {"/a#top", refused("invalid_path", "path must not include query, fragment, or control chars")},
      {"/a\nb", refused("invalid_path", "path must not include query, fragment, or control chars")},
      {"/a\rb", refused("invalid_path", "path must not include query, fragment, or control chars")},
      {std::string("/a\0b", 4), refused("invalid_path", "path must not include query, fragment, or control chars")},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(outcome(normalizePath(c.path))), describe(c.want)) << c.path;
}

// A scheme is dropped only when some text precedes "://" and that text has no dot. The query, the
// fragment and every trailing slash are removed, and the host's case is left alone, since this
// step does no host checking.
TEST(CleanPastedWebsite, DropsSchemeQueryFragmentAndTrailingSlashes) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"https://Example.COM/docs/?utm=1", "Example.COM/docs"},
      {"  http://example.com/#top ", "example.com"},
      {"example.com/", "example.com"},
      {"example.com///", "example.com"},
      {"chrome-extension://abc/page", "abc/page"},
      {"://example.com", "://example.com"},                        // nothing before the separator
      {"example.com/redirect?to=https://x", "example.com/redirect"},  // a "://" after a dot is not a scheme
      {"a.b://c", "a.b://c"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanPastedWebsite(c.text), c.want) << c.text;
}

// The host is lowercased while the path keeps its case. A trailing slash survives under kEdit. A
// blank entry is refused as "entry is required", but an entry with an empty host before its path
// is refused as "host is required", both under the code host_required.
TEST(NormalizeWebsiteEntry, Table) {
  struct Case {
    std::string text;
    HostRules rules;
    Outcome want;
  } cases[] = {
      {"Example.COM/Docs", kAdd, ok("example.com/Docs")},
      {"example.com:8080/a/b", kAdd, ok("example.com:8080/a/b")},
      {"example.com/", kEdit, ok("example.com/")},
      {"*.Example.com", kAdd, ok("*.example.com")},
      {"intranet/wiki", kEdit, ok("intranet/wiki")},
      {"  ", kAdd, refused("host_required", "entry is required")},
      {"/docs", kAdd, refused("host_required", "host is required")},
      {"intranet/wiki", kAdd, refused("no_dot", "a website needs a dot, like example.com")},
      {"example.com/a?b", kEdit, refused("invalid_path", "path must not include query, fragment, or control chars")},
      {"ex_ample.com/a", kEdit, refused("invalid_char", "invalid character in host: '_'", "_")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(outcome(normalizeWebsiteEntry(c.text, c.rules))), describe(c.want)) << c.text;
}

// As the cases show, a label containing '*' or an empty label does not count as named: "*.*.com",
// "foo*.com" and ".*.com" all fail. "a.*.*" passes because its first label is named.
TEST(WildcardSpecific, NeedsANamedLabelBeforeTheLast) {
  EXPECT_TRUE(wildcardSpecific("*.example.com"));
  EXPECT_TRUE(wildcardSpecific("example.*"));
  EXPECT_TRUE(wildcardSpecific("a.*.*"));
  EXPECT_FALSE(wildcardSpecific("*.com"));
  EXPECT_FALSE(wildcardSpecific("*"));
  EXPECT_FALSE(wildcardSpecific("*.*.com"));
  EXPECT_FALSE(wildcardSpecific("foo*.com"));
  EXPECT_FALSE(wildcardSpecific(".*.com"));
}

}  // namespace
}  // namespace kelvo::api

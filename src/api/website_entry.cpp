/*
 * Checks and normalises website entries. normalizeWebsiteEntry splits the trimmed text at the
 * first slash, checks the host part with checkHost and the rest with normalizePath, then joins
 * them. checkHost splits a port off at the last colon and converts the host with
 * websiterules::ToASCIIHost. It then checks each character and the dot layout, applies the strict
 * rules, and appends the port text. Each refusal is a coded error built by coded().
 * cleanPastedWebsite only trims text and calls none of the others.
 */
#include "api/website_entry.h"

#include <cstdio>

#include "base/strings.h"
#include "base/unicode.h"
#include "websiterules/rules.h"

namespace kelvo::api {
namespace {

// The longest host name DNS can carry.
constexpr size_t kMaxHostBytes = 253;
constexpr size_t kMaxPathBytes = 2048;

Error coded(std::string_view code, std::string message) {
  return Error(std::move(message)).withCode(std::string(code));
}

Error hostRequired() { return coded("host_required", "host is required"); }
Error hostTooLong() { return coded("host_too_long", "host too long"); }
Error malformedHost() { return coded("malformed_host", "malformed host"); }
Error invalidPort() { return coded("invalid_port", "invalid port"); }
Error invalidPath(std::string message) { return coded("invalid_path", std::move(message)); }

// A character as a quoted character literal: '_', '\'', '\x01'.
std::string quoteChar(char c) {
  switch (c) {
    case '\'': return R"('\'')";
    case '\\': return R"('\\')";
    case '\a': return R"('\a')";
    case '\b': return R"('\b')";
    case '\f': return R"('\f')";
    case '\n': return R"('\n')";
    case '\r': return R"('\r')";
    case '\t': return R"('\t')";
    case '\v': return R"('\v')";
  }
  // The cast keeps bytes at or above 0x80 from comparing as negative; byte 0xE9 prints as '\xe9'.
  auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u >= 0x7F) {
    // "'\xNN'" is six characters plus the terminator, which fits in eight.
    char buf[8];
    std::snprintf(buf, sizeof buf, "'\\x%02x'", u);
    return buf;
  }
  return std::string{'\'', c, '\''};
}

bool hostChar(char c, bool wildcards) {
  // Only lower-case ASCII letters pass, so any upper-case letter left after conversion is reported
  // as invalid_char.
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || (wildcards && c == '*');
}

bool validPort(std::string_view port) {
  // At most five digits keeps value within 99999, so the int cannot overflow. "0" and "65536" are
  // refused; "080" is accepted as 80.
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

Result<std::string> checkHost(std::string_view text, HostRules rules) {
  std::string_view host = unicode::trimSpace(text);
  if (host.empty()) return fail(hostRequired());

  std::string_view port;
  bool hasPort = false;
  // The port is split off before any other check: "example.com:" fails as invalid_port, and ":80"
  // leaves an empty host, so host_required.
  if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    if (colon + 1 == host.size()) return fail(invalidPort());
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
    hasPort = true;
  }
  if (host.empty()) return fail(hostRequired());
  // Length is checked again after conversion because an "xn--" form can be longer than the text
  // typed.
  if (host.size() > kMaxHostBytes) return fail(hostTooLong());

  auto ascii = websiterules::ToASCIIHost(host);
  if (!ascii) return fail(malformedHost());
  const std::string& h = *ascii;
  if (h.size() > kMaxHostBytes) return fail(hostTooLong());

  for (char c : h) {
    if (hostChar(c, rules.wildcards)) continue;
    // Only inner blanks can reach this, since trimSpace removed the outer ones.
    if (c == ' ' || c == '\t') return fail(coded("has_space", "a website address can't contain spaces"));
    // The offending character travels as the error's detail.
    return fail(Error("invalid character in host: " + quoteChar(c)).withCode("invalid_char", std::string(1, c)));
  }
  // For example, ".a", "a." and "a..b" are refused.
  if (h.front() == '.' || h.back() == '.' || h.find("..") != std::string::npos) return fail(malformedHost());

  if (rules.strict) {
    // In strict mode "*.com" is refused and "*.example.com" passes.
    if (h.find('*') != std::string::npos && !wildcardSpecific(h))
      return fail(coded("wildcard_too_broad", "a wildcard entry needs a name, like *.example.com"));
    if (h.find('.') == std::string::npos && h != "localhost")
      return fail(coded("no_dot", "a website needs a dot, like example.com"));
  }

  if (!hasPort) return h;
  if (!validPort(port)) return fail(invalidPort());
  // The port text is appended as written, so "080" stays "080".
  return h + ":" + std::string(port);
}

Result<std::string> normalizePath(std::string_view path) {
  if (path.empty()) return std::string("/");
  if (path.front() != '/') return fail(invalidPath("path must start with /"));
  if (path.size() > kMaxPathBytes) return fail(invalidPath("path too long"));
  // The explicit length of 5 makes the NUL one of the searched characters; a plain literal would
  // end at it.
  if (path.find_first_of(std::string_view("\0\n\r?#", 5)) != std::string_view::npos)
    return fail(invalidPath("path must not include query, fragment, or control chars"));
  return std::string(path);
}

std::string cleanPastedWebsite(std::string_view text) {
  std::string_view s = unicode::trimSpace(text);
  if (size_t sep = s.find("://"); sep != std::string_view::npos && sep > 0) {
    std::string_view scheme = s.substr(0, sep);
    if (scheme.find_first_of("/.") == std::string_view::npos) s = s.substr(sep + 3);
  }
  // The query is cut before the slashes are trimmed, so "a.com/?x" ends as "a.com".
  if (size_t cut = s.find_first_of("?#"); cut != std::string_view::npos) s = s.substr(0, cut);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

Result<std::string> normalizeWebsiteEntry(std::string_view text, HostRules rules) {
  std::string_view entry = unicode::trimSpace(text);
  if (entry.empty()) return fail(coded("host_required", "entry is required"));

  size_t slash = entry.find('/');
  // With no slash, substr with npos takes the whole entry as the host part.
  std::string_view hostPart = entry.substr(0, slash);
  auto host = checkHost(hostPart, rules);
  if (!host) return fail(std::move(host.error()));
  // Without a path the host is returned alone; no "/" is added.
  if (slash == std::string_view::npos) return host;

  auto path = normalizePath(entry.substr(slash));
  if (!path) return fail(std::move(path.error()));
  return *host + *path;
}

bool wildcardSpecific(std::string_view host) {
  auto labels = str::split(host, '.');
  // The last label is never examined, so a top-level name alone does not count: "*.com" splits to
  // ["*", "com"] and fails, while "example.*" passes on "example".
  for (size_t i = 0; i + 1 < labels.size(); ++i)
    if (!labels[i].empty() && labels[i].find('*') == std::string_view::npos) return true;
  return false;
}

}  // namespace kelvo::api

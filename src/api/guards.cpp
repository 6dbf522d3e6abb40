/*
 * Request guards that wrap the API handlers. SecurityHeaders stamps its headers on whatever the
 * inner handler returns. HostCheck refuses a request whose Host header is not in its captured set.
 * OriginCheck refuses a state-changing request through isRefusedOrigin, which defers to
 * originAllowed. That function parses the Origin with Boost.URL, admits extension schemes only on
 * extension routes, and otherwise compares the origin's host and port with the Host header,
 * treating loopback names as interchangeable on one port; splitHostPort and splitHostPortDefault
 * supply the host and port for that comparison.
 */
#include "api/guards.h"

#include <array>
#include <boost/url/parse.hpp>
#include <optional>

#include "base/strings.h"

namespace kelvo::api {
namespace {

constexpr std::array<std::string_view, 2> kExtensionRoutes = {"/api/browser-tab", "/api/extension/ping"};
constexpr std::array<std::string_view, 3> kExtensionSchemes = {"chrome-extension", "moz-extension",
                                                               "safari-web-extension"};
constexpr std::array<std::string_view, 3> kLoopbackHosts = {"::1", "127.0.0.1", "localhost"};

template <size_t N>
bool oneOf(std::string_view s, const std::array<std::string_view, N>& set) {
  for (auto x : set)
    if (x == s) return true;
  return false;
}

}  // namespace

std::optional<HostAndPort> splitHostPort(std::string_view s) {
  // Splitting at the last colon keeps the inner colons of a bracketed IPv6 host: "[::1]:8080"
  // gives close 4, colon 5, host "::1", port "8080".
  size_t colon = s.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host;
  size_t noOpenFrom = 0, noCloseFrom = 0;
  // s is non-empty here because a colon was found.
  if (s.front() == '[') {
    size_t close = s.find(']');
    // The closing bracket must sit directly before the port colon, so "[::1]x:80" is refused.
    if (close == std::string_view::npos || close + 1 != colon) return std::nullopt;
    host = s.substr(1, close - 1);
    noOpenFrom = 1;
    noCloseFrom = close + 1;
  } else {
    host = s.substr(0, colon);
    // An unbracketed host holding a colon, such as "::1:80", cannot be split unambiguously and is
    // refused.
    if (host.find(':') != std::string_view::npos) return std::nullopt;
  }
  // The searches start past the one accepted bracket pair, so any other bracket refuses
  // ("[a]:8]0"); for unbracketed text both start at 0, so any bracket at all refuses.
  if (s.find('[', noOpenFrom) != std::string_view::npos || s.find(']', noCloseFrom) != std::string_view::npos)
    return std::nullopt;
  // The port is not checked for digits and may be empty: "host:" gives port "".
  return HostAndPort{std::string(host), std::string(s.substr(colon + 1))};
}

namespace {

bool isRefusedOrigin(const http::Request& request) {
  const std::string& m = request.method;
  if (m == "GET" || m == "HEAD" || m == "OPTIONS") return false;
  std::string_view origin = request.header("Origin");
  // A missing or empty Origin passes; only a present one is judged.
  return !origin.empty() && !originAllowed(origin, request);
}

}  // namespace

bool isExtensionRoute(const http::Request& request) {
  for (auto route : kExtensionRoutes)
    if (request.pathIs(route)) return true;
  return false;
}

HostAndPort splitHostPortDefault(std::string_view hostPort, std::string_view scheme) {
  if (auto hp = splitHostPort(hostPort)) return *hp;
  // This is the fallback when there is no usable port. Brackets are trimmed from both ends:
  // "[::1]" gives b 1, e 3, host "::1". Text made only of brackets leaves b at npos and an empty
  // host.
  size_t b = hostPort.find_first_not_of("[]");
  size_t e = hostPort.find_last_not_of("[]");
  std::string host = b == std::string_view::npos ? "" : std::string(hostPort.substr(b, e - b + 1));
  return {host, scheme == "https" ? "443" : "80"};
}

bool originAllowed(std::string_view origin, const http::Request& request) {
  auto parsed = boost::urls::parse_uri(origin);
  if (!parsed) return false;
  std::string_view hostPort = parsed->encoded_host_and_port();
  if (hostPort.empty()) return false;
  std::string scheme = str::asciiLower(parsed->scheme());
  if (oneOf(scheme, kExtensionSchemes)) return isExtensionRoute(request);
  if (scheme != "http" && scheme != "https") return false;
  std::string_view host = request.header("Host");
  if (hostPort == host) return true;
  HostAndPort req = splitHostPortDefault(host, "http");
  HostAndPort org = splitHostPortDefault(hostPort, scheme);
  return oneOf(req.host, kLoopbackHosts) && oneOf(org.host, kLoopbackHosts) && req.port == org.port;
}

http::Handler SecurityHeaders(http::Handler next) {
  return [next = std::move(next)](http::Request& request) {
    // The headers are set after next returns, so they replace any the inner handler set and also
    // reach refusals from inner guards.
    http::Response r = next(request);
    r.headers.set("Content-Security-Policy", "frame-ancestors 'none'; base-uri 'none'; object-src 'none'");
    r.headers.set("X-Frame-Options", "DENY");
    r.headers.set("X-Content-Type-Options", "nosniff");
    r.headers.set("Referrer-Policy", "no-referrer");
    return r;
  };
}

http::Handler HostCheck(std::set<std::string, std::less<>> allowedHosts, http::Handler next) {
  return [allowed = std::move(allowedHosts), next = std::move(next)](http::Request& request) {
    // The transparent comparator lets the string_view header be looked up without a copy; the
    // match is exact, port included.
    if (!allowed.contains(request.header("Host"))) return http::plainText(403, "host not allowed");
    return next(request);
  };
}

http::Handler OriginCheck(http::Handler next) {
  return [next = std::move(next)](http::Request& request) {
    if (isRefusedOrigin(request)) return http::plainText(403, "origin not allowed");
    return next(request);
  };
}

}  // namespace kelvo::api

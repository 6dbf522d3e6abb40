/*
 * Wraps the next handler in access checks, tested in a fixed order. First comes the peer check,
 * which only the bearer token overrides. Then come the /auth routes, the extension routes, and the
 * bearer token. After that, page requests are redirected to the canonical host, and the session
 * cookie is required. The helpers build the JSON, redirect and sign-in page responses. Serving "/"
 * also re-sends the cookie.
 */
#include "access/middleware.h"

#include <boost/url/parse.hpp>

#include "api/guards.h"
#include "base/strings.h"

namespace kelvo::access {
namespace {

http::Response json(int status, std::string body) {
  http::Response r;
  r.status = status;
  r.headers.set("Content-Type", "application/json");
  r.headers.set("Cache-Control", "no-store");
  r.body = std::move(body);
  return r;
}

http::Response redirect(std::string location) {
  http::Response r;
  r.status = 302;
  r.headers.set("Location", std::move(location));
  return r;
}

// Serves the sign-in page with status 401, using Access::Page when it is set and the built-in
// English text otherwise.
http::Response servePage(Access& a, bool expired) {
  http::Response r;
  r.status = 401;
  r.headers.set("Content-Type", "text/html; charset=utf-8");
  r.headers.set("Cache-Control", "no-store");
  r.body = a.Page ? a.Page(expired) : SignInPage(expired, builtInText());
  return r;
}

// Several Cookie headers are joined with "; " so that the cookie lookup sees them as one list.
std::string cookieHeader(const http::Request& r) {
  std::string all;
  for (auto v : r.headers.values("Cookie")) {
    if (!all.empty()) all += "; ";
    all += v;
  }
  return all;
}

bool hasCookie(const Access& a, const http::Request& r) { return a.hasCookie(cookieHeader(r)); }
bool hasBearer(const Access& a, const http::Request& r) { return a.hasBearer(r.header("Authorization")); }

// The same path and query on the canonical host.
std::string canonicalURL(const std::string& host, const http::Request& r) {
  // The scheme is always http, and the raw path and query are carried over unchanged.
  return "http://" + host + r.rawPath + (r.rawQuery.empty() ? "" : "?" + r.rawQuery);
}

bool isLoopbackOrigin(std::string_view origin) {
  auto u = boost::urls::parse_absolute_uri(origin);
  if (!u || u->scheme() != "http" || !u->has_authority()) return false;
  std::string host(u->encoded_host());
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return host == "::1" || host == "127.0.0.1" || host == "localhost";
}

// Unknown peers fail this check just like other accounts.
bool admittedPeer(const http::Request& r) { return r.peer() == http::PeerKind::SameUser; }

// The CORS headers let a sign-in page on another loopback port read the answer with its cookies.
// The answer is true only when the cookie is valid and the peer is the same user.
http::Response handleCheck(Access& a, const http::Request& r) {
  http::Response resp = json(200, "");
  std::string_view origin = r.header("Origin");
  if (!origin.empty() && isLoopbackOrigin(origin)) {
    resp.headers.set("Access-Control-Allow-Origin", origin);
    resp.headers.set("Access-Control-Allow-Credentials", "true");
    resp.headers.set("Vary", "Origin");
  }
  bool ok = hasCookie(a, r) && admittedPeer(r);
  resp.body = std::string(ok ? "{\"ok\":true}\n" : "{\"ok\":false}\n");
  return resp;
}

http::Response handleCode(Access& a, const http::Request& r) {
  if (r.method != "POST") return http::plainText(405, "method not allowed");
  // Any request carrying an Origin header is refused, as browsers send one with fetch POSTs. Only
  // command-line clients holding the token can obtain a code.
  if (r.headers.has("Origin") || !hasBearer(a, r)) return http::plainText(403, "forbidden");
  return json(200, "{\"code\":\"" + a.NewCode() + "\"}\n");
}

http::Response handleAuth(Access& a, const std::string& canonicalHost, const http::Request& r) {
  if (r.method != "GET") return http::plainText(405, "method not allowed");
  // Redirecting to the canonical host before redeeming means the cookie is set for that host. The
  // query is kept, so the code is still unused after the redirect.
  if (!canonicalHost.empty() && r.header("Host") != canonicalHost) return redirect(canonicalURL(canonicalHost, r));
  if (a.redeem(r.queryValue("code"))) {
    http::Response resp = redirect("/");
    resp.headers.add("Set-Cookie", a.setCookie());
    resp.headers.set("Cache-Control", "no-store");
    return resp;
  }
  // A used or expired code with a valid cookie goes to the dashboard instead of the expired
  // notice.
  if (hasCookie(a, r)) return redirect("/");
  return servePage(a, true);
}

// /auth/check still answers here, always false, so the page's script can search the other ports.
// The API and code issuing get a JSON 403, and everything else gets the sign-in page.
http::Response serveOtherAccount(Access& a, const http::Request& r) {
  if (r.pathIs("/auth/check")) return handleCheck(a, r);
  if (r.pathHasPrefix("/api/") || r.pathIs("/auth/code"))
    return json(403, "{\"error\":\"this Kelvo belongs to another account on this computer\"}\n");
  return servePage(a, false);
}

}  // namespace

http::Handler Middleware(Access& a, std::string canonicalHost, http::Handler next) {
  // The Access is captured by reference, so it must outlive the returned handler.
  return [&a, host = std::move(canonicalHost), next = std::move(next)](http::Request& r) -> http::Response {
    // The token admits a request even from another account or an unknown peer.
    if (!admittedPeer(r) && !hasBearer(a, r)) return serveOtherAccount(a, r);
    if (r.pathIs("/auth/code")) return handleCode(a, r);
    if (r.pathIs("/auth/check")) return handleCheck(a, r);
    if (r.pathIs("/auth")) return handleAuth(a, host, r);
    // Extension routes skip the cookie check, but only after the peer check has passed.
    if (api::isExtensionRoute(r)) return next(r);
    if (hasBearer(a, r)) return next(r);

    bool isAPI = r.pathHasPrefix("/api/");
    // Only GET and HEAD page requests are redirected. API calls and other methods on a different
    // host go on to the cookie check.
    if (!isAPI && !host.empty() && r.header("Host") != host && (r.method == "GET" || r.method == "HEAD"))
      return redirect(canonicalURL(host, r));
    if (!hasCookie(a, r)) return isAPI ? json(401, "{\"error\":\"sign-in required\"}\n") : servePage(a, false);
    // Serving "/" re-sends the cookie, which renews its one-year Max-Age on every visit.
    if (r.pathIs("/")) {
      http::Response resp = next(r);
      resp.headers.add("Set-Cookie", a.setCookie());
      return resp;
    }
    return next(r);
  };
}

}  // namespace kelvo::access

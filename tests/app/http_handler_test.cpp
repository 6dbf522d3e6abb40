// The guard stack around a router, served by the real server and asked by a
// real client.
#include "app/http_handler.h"

#include <gtest/gtest.h>

#include "http/router.h"
#include "support/http_client.h"
#include "support/test_server.h"

namespace kelvo::app {
namespace {

using testing::HttpClient;
using testing::HttpReply;
using testing::TestServer;

// Each route answers with its own name as the body, so a reply shows which handler served it.
http::Handler answer(std::string name) {
  return [name](http::Request&) {
    http::Response r;
    r.body = name;
    return r;
  };
}

// A router with a few routes of the API's shape and a catch-all, behind
// httpHandler for the listen address `addr`. The access layer stands in for
// access control: it remembers its canonical host and refuses "/private".
class Stack {
 public:
  // The server calls handler_ through this, so handler_ can be built after the server is listening
  // and its real port is known. The access layer stores the canonical host that httpHandler hands
  // it, and answers 401 for /private before anything reaches the router.
  explicit Stack(const std::string& addr)
      : router_(std::make_shared<http::Router>()),
        server_([this](http::Request& r) { return handler_(r); }, {}, addr) {
    router_->handle("GET", "/api/health", answer("health"));
    router_->handle("POST", "/api/browser-tab", answer("tab"));
    router_->handle("POST", "/api/extension/ping", answer("ping"));
    router_->handle("PUT", "/api/settings/language", answer("language"));
    router_->handle("POST", "/api/goals", answer("goals"));
    router_->fallback(answer("static"));
    AccessLayer access = [this](std::string canonicalHost, http::Handler next) {
      canonicalHost_ = canonicalHost;
      return [next](http::Request& r) {
        return r.pathIs("/private") ? http::plainText(401, "sign-in required") : next(r);
      };
    };
    // The router is captured by shared pointer, so the handler keeps it alive on its own.
    auto router = router_;
    // The address is bound with port 0, so the actual port is passed separately for the Host and
    // Origin checks to compare against.
    handler_ = httpHandler([router](http::Request& r) { return router->serve(r); }, access, addr,
                           std::to_string(server_.port()));
  }

  std::string port() const { return std::to_string(server_.port()); }
  const std::string& canonicalHost() const { return canonicalHost_; }
  HttpReply send(const std::string& method, const std::string& path, std::vector<std::string> headers) {
    return client_.request(method, server_.url(path), headers);
  }

 private:
  std::shared_ptr<http::Router> router_;
  http::Handler handler_;
  std::string canonicalHost_;
  TestServer server_;
  HttpClient client_;
};

// Every reply must carry these four headers: routed ones, refusals by the host or origin check,
// access-control refusals and the fallback.
void expectSecurityHeaders(const HttpReply& r, const std::string& what) {
  EXPECT_EQ(r.header("Content-Security-Policy"), "frame-ancestors 'none'; base-uri 'none'; object-src 'none'") << what;
  EXPECT_EQ(r.header("X-Frame-Options"), "DENY") << what;
  EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff") << what;
  EXPECT_EQ(r.header("Referrer-Policy"), "no-referrer") << what;
}

TEST(HttpHandler, OnALoopbackAddressOnlyTheThreeLoopbackHostsWithOurPortPass) {
  Stack s("127.0.0.1:0");
  std::string p = s.port();
  // A port one above the bound one, which must be refused even with a loopback name.
  std::string otherPort = std::to_string(std::stoi(p) + 1);
  struct Case {
    std::string host;
    bool passes;
  } cases[] = {
      {"localhost:" + p, true}, {"127.0.0.1:" + p, true},          {"[::1]:" + p, true},
      {"LOCALHOST:" + p, false}, {"localhost:" + otherPort, false}, {"localhost", false},
      {"evil.example:" + p, false}, {"127.0.0.1:" + p + ".", false}, {"", false},
  };
  for (const auto& c : cases) {
    auto r = s.send("GET", "/api/health", {"Host: " + c.host});
    std::string what = "Host " + c.host;
    if (c.passes) {
      EXPECT_EQ(r.status, 200) << what;
      EXPECT_EQ(r.body, "health") << what;
    } else {
      EXPECT_EQ(r.status, 403) << what;
      EXPECT_EQ(r.body, "host not allowed\n") << what;
      EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8") << what;
    }
    expectSecurityHeaders(r, what);
  }
  EXPECT_EQ(s.canonicalHost(), "localhost:" + p);
}

// Only the two extension endpoints accept extension origins. They are matched after
// percent-decoding, but an encoded slash does not form a path separator. An origin on another
// port, the "null" origin and other extension schemes are refused with 403. GET and OPTIONS pass
// any origin, and OPTIONS has no route, so it falls back to "static". The origin check runs before
// the access layer, which only sees requests with an allowed origin or none.
TEST(HttpHandler, StateChangingRequestsNeedAnAllowedOriginOrNone) {
  Stack s("127.0.0.1:0");
  std::string p = s.port();
  std::string host = "Host: localhost:" + p;
  struct Case {
    std::string method, path, origin;
    std::string want;  // the handler's name, or the refusal
  } cases[] = {
      {"PUT", "/api/settings/language", "http://127.0.0.1:" + p, "language"},
      {"PUT", "/api/settings/language", "http://localhost:" + p, "language"},
      {"PUT", "/api/settings/language", "http://127.0.0.1:" + std::to_string(std::stoi(p) + 1), "origin not allowed\n"},
      {"PUT", "/api/settings/language", "http://evil.example", "origin not allowed\n"},
      {"POST", "/api/browser-tab", "chrome-extension://abcdefghijklmnop", "tab"},
      {"POST", "/api/extension/ping", "moz-extension://0f1e2d3c-aaaa", "ping"},
      {"POST", "/api/browser%2Dtab", "chrome-extension://abcdefghijklmnop", "tab"},
      {"POST", "/api%2Fbrowser-tab", "chrome-extension://abcdefghijklmnop", "origin not allowed\n"},
      {"PUT", "/api/settings/language", "chrome-extension://abcdefghijklmnop", "origin not allowed\n"},
      {"POST", "/api/goals", "safari-web-extension://x", "origin not allowed\n"},
      {"POST", "/api/goals", "null", "origin not allowed\n"},
      {"POST", "/api/goals", "", "goals"},  // no Origin: on to access control
      {"GET", "/api/health", "http://evil.example", "health"},
      {"GET", "/api/health", "null", "health"},
      {"OPTIONS", "/api/goals", "http://evil.example", "static"},
      {"POST", "/private", "http://evil.example", "origin not allowed\n"},  // refused before access control
      {"POST", "/private", "", "sign-in required\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> headers = {host};
    if (!c.origin.empty()) headers.push_back("Origin: " + c.origin);
    auto r = s.send(c.method, c.path, headers);
    std::string what = c.method + " " + c.path + " from " + c.origin;
    EXPECT_EQ(r.body, c.want) << what;
    // The expected status follows from the expected body: 403 for an origin refusal, 401 for the
    // access layer's refusal, and 200 for any handler name.
    EXPECT_EQ(r.status, c.want == "origin not allowed\n" ? 403 : c.want == "sign-in required\n" ? 401 : 200) << what;
    expectSecurityHeaders(r, what);
  }
}

// Percent-escapes of ordinary characters are decoded before routing, so "/%61pi/health" reaches
// health. Doubled slashes and an encoded slash match no route and fall back to "static". A
// malformed escape is refused outright as a bad request.
TEST(HttpHandler, EncodedPathsReachTheSameHandlerAsTheirPlainFormOrNone) {
  Stack s("127.0.0.1:0");
  std::string host = "Host: 127.0.0.1:" + s.port();
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"/%61pi/health", "health"}, {"/api/health", "health"},   {"//api/health", "static"},
      {"/api//health", "static"},  {"/api%2Fhealth", "static"}, {"/api/health%zz", "bad request\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(s.send("GET", c.path, {host}).body, c.want) << c.path;
}

// On a non-loopback listen address any Host passes, and the access layer receives an empty
// canonical host, while the security headers are still set.
TEST(HttpHandler, ANonLoopbackAddressHasNoHostCheckAndNoCanonicalHost) {
  Stack s("0.0.0.0:0");
  auto r = s.send("GET", "/api/health", {"Host: tracker.example:" + s.port()});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "health");
  expectSecurityHeaders(r, "non-loopback");
  EXPECT_EQ(s.canonicalHost(), "");
}

}  // namespace
}  // namespace kelvo::app

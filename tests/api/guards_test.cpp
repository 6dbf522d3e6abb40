// The guards' pure helpers; the guards themselves are exercised through the
// real server in tests/app.
#include "api/guards.h"

#include <gtest/gtest.h>

namespace kelvo::api {
namespace {

// The port is split off at the last colon, and brackets around an IPv6 host are stripped. With no
// port, the scheme's default is used (80 for http, 443 for https). A trailing colon gives an empty
// port rather than the default. A bare "::1" has too many colons and so gets no port split. An
// empty input still gets the default port.
TEST(SplitHostPortDefault, SplitsAtTheLastColonOrFallsBackToTheSchemePort) {
  struct Case {
    const char* hostPort;
    const char* scheme;
    const char* host;
    const char* port;
  } cases[] = {
      {"localhost:3737", "http", "localhost", "3737"},
      {"[::1]:3737", "http", "::1", "3737"},
      {"localhost:", "http", "localhost", ""},
      {"localhost", "http", "localhost", "80"},
      {"localhost", "https", "localhost", "443"},
      {"[::1]", "https", "::1", "443"},
      {"::1", "http", "::1", "80"},  // too many colons: no port
      {"[::1]x:1", "http", "::1]x:1", "80"},
      {"", "http", "", "80"},
  };
  for (const auto& c : cases) {
    auto hp = splitHostPortDefault(c.hostPort, c.scheme);
    EXPECT_EQ(hp.host, c.host) << c.hostPort;
    EXPECT_EQ(hp.port, c.port) << c.hostPort;
  }
}

TEST(OriginAllowed, Table) {
  struct Case {
    const char* origin;
    const char* host;
    const char* path;
    bool allowed;
  } cases[] = {
      {"http://localhost:3737", "localhost:3737", "/api/x", true},
      {"http://127.0.0.1:3737", "localhost:3737", "/api/x", true},
      {"http://[::1]:3737", "127.0.0.1:3737", "/api/x", true},
      {"http://127.0.0.1:3738", "localhost:3737", "/api/x", false},
      {"http://localhost", "localhost:80", "/api/x", true},
      {"https://localhost", "localhost:80", "/api/x", false},
      {"https://localhost", "localhost:443", "/api/x", true},
      {"HTTP://localhost:3737", "127.0.0.1:3737", "/api/x", true},
      {"http://LOCALHOST:3737", "127.0.0.1:3737", "/api/x", false},
      {"http://evil.example:3737", "localhost:3737", "/api/x", false},
      {"http://evil.example", "evil.example", "/api/x", true},  // same host as the request: not ours to judge
      {"http://user@localhost:3737", "localhost:3737", "/api/x", true},
      {"chrome-extension://abcdefghijklmnop", "localhost:3737", "/api/browser-tab", true},
      {"moz-extension://0f1e2d3c", "localhost:3737", "/api/extension/ping", true},
      {"safari-web-extension://x", "localhost:3737", "/api/browser%2Dtab", true},
      {"chrome-extension://abcdefghijklmnop", "localhost:3737", "/api/settings/language", false},
      {"chrome-extension://abcdefghijklmnop", "localhost:3737", "/api%2Fbrowser-tab", false},
      {"chrome-extension://abcdefghijklmnop", "localhost:3737", "/api/browser-tab/", false},
      {"null", "localhost:3737", "/api/browser-tab", false},
      {"file://", "localhost:3737", "/api/x", false},
      {"ftp://localhost:3737", "localhost:3737", "/api/x", false},
      {"http://", "localhost:3737", "/api/x", false},
      {"localhost:3737", "localhost:3737", "/api/x", false},
      {"not a url", "localhost:3737", "/api/x", false},
  };
  // Each case sets only the Host header and the path, so the verdict rests on those two values and
  // the origin.
  for (const auto& c : cases) {
    auto req = http::Request::make("POST", c.path);
    req.headers.set("Host", c.host);
    EXPECT_EQ(originAllowed(c.origin, req), c.allowed) << c.origin << " " << c.host << " " << c.path;
  }
}

}  // namespace
}  // namespace kelvo::api

#include "monitor/http_url.h"

#include <gtest/gtest.h>

namespace kelvo::monitor {
namespace {

TEST(ParseHTTPURL, KeepsHostAndDecodedPath) {
  struct Case {
    std::string_view url, host, path;
  } cases[] = {
      {"https://Example.COM:8443/a%20b/c?q=1#frag", "example.com:8443", "/a b/c"},
      {"HTTP://user:secret@Host.org/x", "host.org", "/x"},
      {"https://example.org", "example.org", "/"},
      {"http://[::1]:3000/api", "[::1]:3000", "/api"},
      {"https://de.example/\xc3\xbc" "ber uns", "de.example", "/\xc3\xbc" "ber uns"},
  };
  for (const auto& c : cases) {
    auto got = parseHTTPURL(c.url);
    ASSERT_TRUE(got) << c.url;
    EXPECT_EQ(got->host, c.host) << c.url;
    EXPECT_EQ(got->path, c.path) << c.url;
  }
}

TEST(ParseHTTPURL, RefusesOtherSchemesAndHostlessAddresses) {
  for (std::string_view url : {"ftp://example.org/file", "chrome://settings", "http:foo", "https:///x", "example.org",
                               "", "https://a.b/%zz", "https://a.b/\x01"})
    EXPECT_FALSE(parseHTTPURL(url)) << url;
}

}  // namespace
}  // namespace kelvo::monitor

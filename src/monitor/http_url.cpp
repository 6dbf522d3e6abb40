#include "monitor/http_url.h"

#include <boost/url/parse.hpp>
#include <cstdio>

#include "base/strings.h"

namespace kelvo::monitor {
namespace {

bool allowedInURI(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) != std::string_view::npos;
}

// Percent-escapes the printable characters a URI may not hold as they are.
// Control characters make the text unusable.
std::optional<std::string> escapeDisplayed(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (allowedInURI(c)) {
      out += static_cast<char>(c);
      continue;
    }
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    out += buf;
  }
  return out;
}

}  // namespace

std::optional<HostPath> parseHTTPURL(std::string_view text) {
  auto escaped = escapeDisplayed(text);
  if (!escaped) return std::nullopt;
  auto url = boost::urls::parse_uri(*escaped);
  if (!url) return std::nullopt;
  std::string scheme = str::asciiLower(url->scheme());
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string host = url->host();
  if (host.empty()) return std::nullopt;
  host = str::asciiLower(host);
  if (url->has_port()) host += ":" + std::string(url->port());
  std::string path = url->path();
  if (path.empty()) path = "/";
  return HostPath{std::move(host), std::move(path)};
}

}  // namespace kelvo::monitor

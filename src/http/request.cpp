/*
 * Parses a request target into raw path, raw query and decoded path segments, and answers path and
 * query questions from them. Request::make splits at the first "?", then splits the path at "/"
 * before decoding each part, so the matching helpers compare decoded segments rather than text.
 * Any bad escape leaves pathValid false and segments empty.
 */
#include "http/request.h"

#include <optional>

#include "base/strings.h"

namespace kelvo::http {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // An escape needs two more characters: a trailing "%4" or a lone "%" makes the whole decode
    // fail.
    if (i + 2 >= s.size()) return std::nullopt;
    int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Decoded bytes are kept as they are, so "%2F" puts a "/" inside a single segment.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// The segments of a plain path given with its leading "/".
std::vector<std::string_view> plainSegments(std::string_view plainPath) {
  if (plainPath.starts_with('/')) plainPath.remove_prefix(1);
  return str::split(plainPath, '/');
}

}  // namespace

Request Request::make(std::string method, std::string target) {
  Request r;
  r.method = std::move(method);
  r.target = std::move(target);
  std::string_view t = r.target;
  size_t q = t.find('?');
  r.rawPath = std::string(t.substr(0, q));
  if (q != std::string_view::npos) r.rawQuery = std::string(t.substr(q + 1));
  if (!r.rawPath.starts_with('/')) return r;
  std::vector<std::string> segs;
  for (std::string_view part : str::split(std::string_view(r.rawPath).substr(1), '/')) {
    auto decoded = percentDecode(part);
    if (!decoded) return r;
    segs.push_back(std::move(*decoded));
  }
  r.segments = std::move(segs);
  r.pathValid = true;
  return r;
}

bool Request::pathIs(std::string_view plainPath) const {
  auto want = plainSegments(plainPath);
  if (!pathValid || want.size() != segments.size()) return false;
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] != segments[i]) return false;
  return true;
}

bool Request::pathHasPrefix(std::string_view plainPrefix) const {
  auto want = plainSegments(plainPrefix);
  // For "/api/" the split gives {"api", ""}, trimmed to {"api"}; the request needs more segments
  // than that, so "/api" fails while "/api/" (segments {"api", ""}) passes.
  want.pop_back();  // the empty part after the final "/"
  if (!pathValid || segments.size() <= want.size()) return false;
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] != segments[i]) return false;
  return true;
}

std::string Request::queryValue(std::string_view name) const {
  for (std::string_view pair : str::split(rawQuery, '&')) {
    size_t eq = pair.find('=');
    std::string key(pair.substr(0, eq)), value(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    for (char& c : key)
      if (c == '+') c = ' ';
    // The key is decoded like the value before comparing, so "a%62=1" answers queryValue("ab"); a
    // key with a bad escape never matches.
    if (percentDecode(key) != std::string(name)) continue;
    for (char& c : value)
      if (c == '+') c = ' ';
    // A matching key with a malformed value gives "" without looking at later pairs.
    return percentDecode(value).value_or("");
  }
  return "";
}

std::string Request::decodedPath() const {
  std::string out;
  for (const auto& s : segments) {
    out += '/';
    out += s;
  }
  return out;
}

std::string_view Request::pathValue(std::string_view name) const {
  for (const auto& [k, v] : params)
    if (k == name) return v;
  return {};
}

}  // namespace kelvo::http

/*
 * Answers a request for one in-memory representation, given its entity tag, and checks the
 * preconditions in a fixed order: If-Match, then If-None-Match, then Range as filtered by
 * If-Range. The tag checks share one scanner, scanList over scanETag. Each returns a three-way
 * Cond, so an absent header is told apart from a failed one. parseRanges turns the Range header
 * into start and length pairs clamped to the file. serveContent picks 200, a single 206 or a
 * multipart 206 from how many pairs survive. The 200 and single-range bodies wrap slices of
 * `content` with Body::borrowed, while the multipart body is a newly built string.
 */
#include "web/serve_content.h"

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "base/strings.h"

namespace kelvo::web {
namespace {

// None means the header is absent, or for If-Range that the method is neither GET nor HEAD;
// callers only act on False, so None never blocks a request.
enum class Cond { None, True, False };

// Content-Range's last byte is start + length - 1.
struct ByteRange {
  uint64_t start;
  uint64_t length;
};

struct RangeParse {
  std::vector<ByteRange> ranges;
  // Invalid is a malformed header, answered 416 with no size; NoOverlap is well formed but
  // entirely past the end, answered 416 with the size unless the file is empty.
  enum { Ok, Invalid, NoOverlap } status = Ok;
};

std::string_view trimSpaceTab(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The entity tag at the start of `s` (W/"x" or "x") and the text after it;
// an empty tag when there is none.
std::pair<std::string_view, std::string_view> scanETag(std::string_view s) {
  s = trimSpaceTab(s);
  size_t start = s.starts_with("W/") ? 2 : 0;
  // After an optional W/ there must be an opening quote and at least one more character, so "W/"
  // alone or a bare word yields no tag.
  if (s.size() - start < 2 || s[start] != '"') return {};
  for (size_t i = start + 1; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == '"') return {s.substr(0, i + 1), s.substr(i + 1)};
    // A byte outside these ranges, such as a space or a control byte, rejects the whole tag rather
    // than ending it.
    if (!(c == 0x21 || (c >= 0x23 && c <= 0x7E) || c >= 0x80)) return {};
  }
  return {};
}

// Both tags must be identical and strong, because a weak tag starts with W/ and not a quote; an
// empty etag never matches, so If-Match with tags fails for files served without one.
bool strongMatch(std::string_view a, std::string_view b) { return a == b && !a.empty() && a.front() == '"'; }

// The W/ prefix is ignored on both sides, so W/"x" matches "x".
bool weakMatch(std::string_view a, std::string_view b) {
  if (a.starts_with("W/")) a.remove_prefix(2);
  if (b.starts_with("W/")) b.remove_prefix(2);
  return a == b;
}

// Walks a comma-separated list of tags: `onHit` for "*" or a tag that
// `match` accepts, `noHit` otherwise.
template <typename Match>
Cond scanList(std::string_view list, Match match, Cond onHit, Cond noHit) {
  for (;;) {
    list = trimSpaceTab(list);
    if (list.empty()) break;
    if (list.front() == ',') {
      list.remove_prefix(1);
      continue;
    }
    // A "*" decides at once, even after tags that did not match.
    if (list.front() == '*') return onHit;
    auto [tag, rest] = scanETag(list);
    // A malformed entry ends the walk as a miss.
    if (tag.empty()) break;
    if (match(tag)) return onHit;
    list = rest;
  }
  return noHit;
}

Cond checkIfMatch(const http::Request& r, std::string_view etag) {
  std::string_view im = r.header("If-Match");
  if (im.empty()) return Cond::None;
  return scanList(im, [&](std::string_view t) { return strongMatch(t, etag); }, Cond::True, Cond::False);
}

// False when the request's tags match (the client's copy is current).
Cond checkIfNoneMatch(const http::Request& r, std::string_view etag) {
  std::string_view inm = r.header("If-None-Match");
  if (inm.empty()) return Cond::None;
  // The results are swapped here: a match yields False and no match yields True.
  return scanList(inm, [&](std::string_view t) { return weakMatch(t, etag); }, Cond::False, Cond::True);
}

Cond checkIfRange(const http::Request& r, std::string_view etag) {
  // For other methods the Range header stays in force whatever If-Range says.
  if (r.method != "GET" && r.method != "HEAD") return Cond::None;
  std::string_view ir = r.header("If-Range");
  if (ir.empty()) return Cond::None;
  auto [tag, rest] = scanETag(ir);
  // A date would compare with a modification time, which these files lack.
  return !tag.empty() && strongMatch(tag, etag) ? Cond::True : Cond::False;
}

std::optional<uint64_t> parseCount(std::string_view s) {
  auto n = str::parseInt(s);
  // The check on the first character rejects a leading minus even for "-0".
  if (!n || *n < 0 || s.front() == '-') return std::nullopt;
  return static_cast<uint64_t>(*n);
}

RangeParse parseRanges(std::string_view header, uint64_t size) {
  RangeParse out;
  constexpr std::string_view prefix = "bytes=";
  // Only the bytes unit is understood; any other unit is Invalid.
  if (!header.starts_with(prefix)) return {{}, RangeParse::Invalid};
  bool noOverlap = false;
  for (std::string_view rangeSpec : str::split(header.substr(prefix.size()), ',')) {
    rangeSpec = trimSpaceTab(rangeSpec);
    // Empty items from doubled or trailing commas are skipped.
    if (rangeSpec.empty()) continue;
    size_t dash = rangeSpec.find('-');
    if (dash == std::string_view::npos) return {{}, RangeParse::Invalid};
    std::string_view first = trimSpaceTab(rangeSpec.substr(0, dash)), last = trimSpaceTab(rangeSpec.substr(dash + 1));
    if (first.empty()) {
      // "-N": the last N bytes.
      auto n = last.empty() ? std::nullopt : parseCount(last);
      if (!n) return {{}, RangeParse::Invalid};
      // "-0" asks for nothing, which makes it unsatisfiable but not malformed.
      if (*n == 0) {
        noOverlap = true;
        continue;
      }
      // With size 1000, "-200" gives start 800 and length 200, and "-5000" is clamped to the whole
      // file: start 0, length 1000.
      uint64_t take = std::min(*n, size);
      out.ranges.push_back({size - take, take});
      continue;
    }
    auto start = parseCount(first);
    if (!start) return {{}, RangeParse::Invalid};
    // A start at or past the end is unsatisfiable, but it does not spoil the other ranges in the
    // same header.
    if (*start >= size) {
      noOverlap = true;
      continue;
    }
    uint64_t end = size - 1;
    if (!last.empty()) {
      auto e = parseCount(last);
      // A reversed pair such as "500-400" makes the whole header Invalid.
      if (!e || *start > *e) return {{}, RangeParse::Invalid};
      // An end past the file is clamped: with size 1000, "900-2000" gives start 900 and length
      // 100.
      end = std::min(*e, size - 1);
    }
    out.ranges.push_back({*start, end - *start + 1});
  }
  // A single good range keeps the status Ok, and so does "bytes=" with no items at all, which then
  // means the full file.
  if (noOverlap && out.ranges.empty()) out.status = RangeParse::NoOverlap;
  return out;
}

std::string contentRange(const ByteRange& r, uint64_t size) {
  // Start 800, length 200 and size 1000 give "bytes 800-999/1000".
  return "bytes " + std::to_string(r.start) + "-" + std::to_string(r.start + r.length - 1) + "/" +
         std::to_string(size);
}

std::string randomBoundary() {
  // Four 32-bit draws, each written as eight lowercase hex digits, make a 32-character boundary.
  std::random_device rd;
  std::string out;
  for (int i = 0; i < 4; ++i) {
    uint32_t v = rd();
    out += str::hexLower(reinterpret_cast<const unsigned char*>(&v), sizeof v);
  }
  return out;
}

std::string multipartBody(const std::vector<ByteRange>& ranges, std::string_view content,
                          std::string_view contentType, std::string_view boundary) {
  std::string body;
  for (size_t i = 0; i < ranges.size(); ++i) {
    // Every delimiter after the first is preceded by a CRLF that belongs to the delimiter, not to
    // the previous part's bytes.
    body += i == 0 ? "--" : "\r\n--";
    body += boundary;
    body += "\r\nContent-Range: " + contentRange(ranges[i], content.size());
    body += "\r\nContent-Type: ";
    body += contentType;
    body += "\r\n\r\n";
    body += content.substr(ranges[i].start, ranges[i].length);
  }
  // The closing delimiter is marked by its two trailing dashes.
  body += "\r\n--";
  body += boundary;
  body += "--\r\n";
  return body;
}

http::Response notModified(http::Response resp) {
  resp.status = 304;
  // The 304 drops the headers that describe a body but keeps ETag, Cache-Control and Vary from the
  // caller.
  resp.headers.remove("Content-Type");
  resp.headers.remove("Content-Encoding");
  resp.body = http::Body();
  return resp;
}

http::Response rangeNotSatisfiable(const http::Response& resp, std::string_view message,
                                   std::optional<uint64_t> size) {
  // This is a fresh plain-text answer; of the caller's headers only Cache-Control and Vary carry
  // over, so no Content-Encoding is attached to this body.
  http::Response out = http::plainText(416, message);
  for (const char* keep : {"Cache-Control", "Vary"})
    if (resp.headers.has(keep)) out.headers.set(keep, resp.headers.get(keep));
  if (size) out.headers.set("Content-Range", "bytes */" + std::to_string(*size));
  return out;
}

}  // namespace

http::Response serveContent(const http::Request& request, http::Response resp, std::string_view content,
                            std::string_view etag) {
  Cond ifMatch = checkIfMatch(request, etag);
  // If-Match is checked first, and when it fails the answer is 412 whatever the method.
  if (ifMatch == Cond::False) {
    resp.status = 412;
    return resp;
  }
  if (checkIfNoneMatch(request, etag) == Cond::False) {
    // A matching If-None-Match gives 304 to GET and HEAD and 412 to any other method.
    if (request.method == "GET" || request.method == "HEAD") return notModified(std::move(resp));
    resp.status = 412;
    return resp;
  }

  uint64_t size = content.size();
  std::string_view rangeHeader = request.header("Range");
  // When If-Range names another tag, or holds a date (which never yields a tag), the Range header
  // is dropped and the full file is sent.
  if (!rangeHeader.empty() && checkIfRange(request, etag) == Cond::False) rangeHeader = {};
  std::vector<ByteRange> ranges;
  if (!rangeHeader.empty()) {
    RangeParse parsed = parseRanges(rangeHeader, size);
    // Some clients send a range with every request; an empty file just
    // answers in full.
    if (parsed.status == RangeParse::NoOverlap && size > 0)
      return rangeNotSatisfiable(resp, "invalid range: failed to overlap", size);
    if (parsed.status == RangeParse::Invalid) return rangeNotSatisfiable(resp, "invalid range", std::nullopt);
    ranges = std::move(parsed.ranges);
    uint64_t total = 0;
    for (const auto& r : ranges) total += r.length;
    // More bytes than the file holds: a confused or hostile client.
    if (total > size) ranges.clear();
  }

  // This header is set only on 200 and 206 answers, because the 304, 412 and 416 paths have
  // already returned.
  resp.headers.set("Accept-Ranges", "bytes");
  if (ranges.size() == 1) {
    resp.status = 206;
    resp.headers.set("Content-Range", contentRange(ranges[0], size));
    resp.body = http::Body::borrowed(content.substr(ranges[0].start, ranges[0].length));
  } else if (ranges.size() > 1) {
    std::string boundary = randomBoundary();
    resp.status = 206;
    // Content-Type is read before the next line replaces it, so each part carries the
    // representation's own type.
    resp.body = multipartBody(ranges, content, resp.headers.get("Content-Type"), boundary);
    resp.headers.set("Content-Type", "multipart/byteranges; boundary=" + boundary);
  } else {
    resp.status = 200;
    resp.body = http::Body::borrowed(content);
  }
  return resp;
}

}  // namespace kelvo::web

/*
 * Stores each route as a parsed list of segments and, for every request, scans all routes
 * linearly, keeping the most specific match or else the fallback. serve fills the wildcard values
 * into request.params before calling the handler. bodyLimitFor runs the same lookup, so the server
 * can size its body read before serve runs.
 */
#include "http/router.h"

#include <cassert>

#include "base/strings.h"

namespace kelvo::http {

Router::Router()
    : fallback_{"", {}, [](Request&) { return plainText(404, "404 page not found"); }, kDefaultBodyLimit,
                Oversized::Refuse413} {}

void Router::handle(std::string_view method, std::string_view pattern, Handler handler, size_t bodyLimit,
                    Oversized oversized) {
  assert(pattern.starts_with('/'));
  Route route{std::string(method), {}, std::move(handler), bodyLimit, oversized};
  // The pattern is split after its leading "/", so "/" becomes one empty literal and matches only
  // a request whose segments are {""}.
  auto parts = str::split(pattern.substr(1), '/');
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view p = parts[i];
    if (p.starts_with('{') && p.ends_with("...}")) {
      assert(i + 1 == parts.size() && "a rest wildcard ends the pattern");
      route.segments.push_back({Segment::Rest, std::string(p.substr(1, p.size() - 5))});
    } else if (p.starts_with('{') && p.ends_with('}')) {
      route.segments.push_back({Segment::One, std::string(p.substr(1, p.size() - 2))});
    } else {
      route.segments.push_back({Segment::Literal, std::string(p)});
    }
  }
  routes_.push_back(std::move(route));
}

void Router::fallback(Handler handler, size_t bodyLimit) {
  fallback_.handler = std::move(handler);
  fallback_.bodyLimit = bodyLimit;
}

bool Router::matches(const Route& route, const Request& request) {
  bool methodOk = route.method == request.method || (route.method == "GET" && request.method == "HEAD");
  if (!methodOk || !request.pathValid) return false;
  const auto& segs = request.segments;
  for (size_t i = 0; i < route.segments.size(); ++i) {
    const Segment& s = route.segments[i];
    // A rest wildcard needs at least one segment at its place, possibly empty: "/f/{p...}" matches
    // "/f/" (segments {"f", ""}) but not "/f".
    if (s.kind == Segment::Rest) return segs.size() > i;
    if (i >= segs.size()) return false;
    // A literal needs an equal segment; a one-segment wildcard needs a non-empty one.
    if (s.kind == Segment::Literal ? segs[i] != s.text : segs[i].empty()) return false;
  }
  return segs.size() == route.segments.size();
}

bool Router::moreSpecific(const Route& a, const Route& b) {
  size_t n = std::min(a.segments.size(), b.segments.size());
  for (size_t i = 0; i < n; ++i)
    if (a.segments[i].kind != b.segments[i].kind) return a.segments[i].kind < b.segments[i].kind;
  return a.method != "GET" && b.method == "GET";  // an explicit HEAD route beats GET's
}

const Router::Route& Router::find(const Request& request) const {
  const Route* best = nullptr;
  for (const Route& r : routes_)
    if (matches(r, request) && (!best || moreSpecific(r, *best))) best = &r;
  // Among equally specific routes the first registered stays, since a later one replaces best only
  // when strictly more specific.
  return best ? *best : fallback_;
}

size_t Router::bodyLimitFor(const Request& request) const { return find(request).bodyLimit; }

Response Router::serve(Request& request) const {
  if (!request.pathValid) return plainText(400, "bad request");
  const Route& route = find(request);
  // The 413 is decided before params are filled; a ToHandler route goes on with bodyTooLarge set
  // and an empty body.
  if (request.bodyTooLarge && route.oversized == Oversized::Refuse413)
    return plainText(413, "request body too large");
  request.params.clear();
  const auto& segs = request.segments;
  for (size_t i = 0; i < route.segments.size(); ++i) {
    const Segment& s = route.segments[i];
    if (s.kind == Segment::One) request.params.emplace_back(s.text, segs[i]);
    if (s.kind != Segment::Rest) continue;
    std::string rest;
    for (size_t k = i; k < segs.size(); ++k) {
      if (k > i) rest += '/';
      rest += segs[k];
    }
    request.params.emplace_back(s.text, std::move(rest));
  }
  return route.handler(request);
}

}  // namespace kelvo::http

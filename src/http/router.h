// Method-and-path routing.
//
// A pattern is a path of literal segments, "{name}" (exactly one non-empty
// segment) and, as the last segment only, "{name...}" (the rest of the path,
// slashes included, possibly empty). When several routes match, the most
// specific wins, segment by segment from the left: a literal beats "{name}",
// which beats "{name...}". A GET route also answers HEAD. A request no route
// matches, a known path with another method included, goes to the fallback
// (the catch-all "/" handler, any method); there is no 405.
//
// Each route has a body limit; the server reads no more than the limit of the
// route a request will reach, and the router refuses a request whose body was
// over it with 413 before any route handler runs, unless the route answers
// such requests itself (Oversized::ToHandler: the handler sees
// `bodyTooLarge`, the body still unread).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "http/handler.h"

namespace kelvo::http {

// Request bodies beyond this are refused unless a route allows more.
inline constexpr size_t kDefaultBodyLimit = 65536;

// Who answers a request whose body is over the route's limit.
enum class Oversized { Refuse413, ToHandler };

class Router {
 public:
  Router();

  void handle(std::string_view method, std::string_view pattern, Handler handler,
              size_t bodyLimit = kDefaultBodyLimit, Oversized oversized = Oversized::Refuse413);
  void fallback(Handler handler, size_t bodyLimit = kDefaultBodyLimit);

  Response serve(Request& request) const;
  // The body limit of the route `request` will reach.
  size_t bodyLimitFor(const Request& request) const;

 private:
  struct Segment {
    enum Kind { Literal, One, Rest } kind;
    std::string text;  // the literal, or the wildcard's name
  };
  struct Route {
    std::string method;
    std::vector<Segment> segments;
    Handler handler;
    size_t bodyLimit;
    Oversized oversized;
  };

  static bool matches(const Route& route, const Request& request);
  static bool moreSpecific(const Route& a, const Route& b);
  const Route& find(const Request& request) const;

  std::vector<Route> routes_;
  Route fallback_;
};

}  // namespace kelvo::http

// One HTTP request as handlers see it: a plain value, free of the server's
// machinery, so a handler is testable without sockets.
//
// The path is split at "/" before each segment is percent-decoded, and every
// layer (guards, access control, router, static files) reads the path through
// these segments. An encoded "/" therefore stays inside its segment and an
// encoded letter decodes the same for everyone: a path cannot mean one thing
// to a guard and another to the router.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/headers.h"

namespace kelvo::http {

// Who is at the other end of a connection, as far as the accept hook could
// tell: a process of this user, of another account, or nobody knows.
enum class PeerKind { Unknown = 0, SameUser = 1, OtherAccount = 2 };

// What the server knows of one connection; every request on it shares this.
struct ConnContext {
  uint64_t id = 0;
  std::string localAddr;  // IP address text
  uint16_t localPort = 0;
  std::string remoteAddr;
  uint16_t remotePort = 0;
  PeerKind peer = PeerKind::Unknown;  // filled by the server's accept hook
};

struct Request {
  std::string method;
  std::string target;    // as received
  std::string rawPath;   // the target up to "?"
  std::string rawQuery;  // after "?", without it
  // rawPath without its leading "/", split at "/", each part percent-decoded:
  // "/" gives {""}, "/a/b/" gives {"a", "b", ""}.
  std::vector<std::string> segments;
  // False when the target is not a path ("*", an absolute URL) or holds a
  // malformed percent escape; `segments` is then empty.
  bool pathValid = false;
  Headers headers;
  std::string body;
  // The body was larger than the route allows; it was not read.
  bool bodyTooLarge = false;
  std::shared_ptr<const ConnContext> conn;
  // Values of the matched route's wildcards, set by the router.
  std::vector<std::pair<std::string, std::string>> params;

  // A request for `target`, its path parsed as the server parses it.
  static Request make(std::string method, std::string target);

  std::string_view header(std::string_view name) const { return headers.get(name); }
  // The path is exactly `plainPath` (given unencoded, with its leading "/").
  bool pathIs(std::string_view plainPath) const;
  // The path lies under `plainPrefix`, which ends with "/" ("/api/").
  bool pathHasPrefix(std::string_view plainPrefix) const;
  // "/" followed by the decoded segments joined with "/".
  std::string decodedPath() const;
  // The value of the route wildcard `name`, "" when there is none.
  std::string_view pathValue(std::string_view name) const;
  // The first value of the query parameter `name`, decoded ("+" is a
  // space); "" when absent or malformed.
  std::string queryValue(std::string_view name) const;
  PeerKind peer() const { return conn ? conn->peer : PeerKind::Unknown; }
};

}  // namespace kelvo::http

/*
 * Opens the web listener on addr as given. In range mode it keeps addr's host, ignores its port
 * and tries 3737 through 3739 in turn, returning the first listener that opens.
 */
#include "access/listen.h"

#include <optional>

#include "api/guards.h"

namespace kelvo::access {

Result<http::Listener> Listen(std::string_view addr, bool useRange) {
  if (!useRange) return http::Listener::open(addr);
  auto hp = api::splitHostPort(addr);
  if (!hp) return fail("address " + std::string(addr) + ": missing port in address");
  // A host containing ':' is taken as IPv6 and bracketed again, so "::1" becomes "[::1]:3738".
  std::string host = hp->host.find(':') != std::string::npos ? "[" + hp->host + "]" : hp->host;
  // Only the error from the first port tried is kept and reported; the errors for later ports are
  // discarded.
  std::optional<Error> first;
  for (int port = kFirstPort; port <= kLastPort; ++port) {
    auto l = http::Listener::open(host + ":" + std::to_string(port));
    if (l) return l;
    if (!first) first = std::move(l.error());
  }
  // The range is not empty, so first is set whenever the loop ends without a listener.
  return fail(wrap(std::move(*first),
                   "no free port in " + std::to_string(kFirstPort) + "-" + std::to_string(kLastPort)));
}

}  // namespace kelvo::access

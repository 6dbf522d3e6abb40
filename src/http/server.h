// The HTTP/1.1 server: keep-alive, one coroutine per connection on a small
// thread pool, handlers called on that pool.
//
// Time limits: a request's headers must arrive within `headerTimeout` (for a
// fresh connection counted from the accept, for a kept-alive one from the
// first byte of the next request); a kept-alive connection may wait
// `idleTimeout` for its next request. Bodies and responses have no time
// limit. A request body is read only up to the limit `bodyLimit` gives for
// it; beyond that the request is marked and the connection is closed after
// the answer, so an oversized body is never buffered.
//
// Connection states: New (accepted, no byte of a request yet), Active (a
// request is being read or answered), Idle (kept alive between requests),
// Closed. A graceful shutdown stops accepting, closes New and Idle
// connections at once, lets Active requests finish (their connections then
// close), and after the grace period closes whatever is left.
//
// Beast and Asio stay inside server.cpp and listener.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "base/error.h"
#include "http/handler.h"
#include "http/listener.h"

namespace kelvo::http {

enum class ConnState { New, Active, Idle, Closed };

struct ServerOptions {
  std::chrono::nanoseconds headerTimeout = std::chrono::seconds(5);
  std::chrono::nanoseconds idleTimeout = std::chrono::seconds(120);
  int threads = 2;
  // Runs once per connection before its first request is read, on the
  // connection's own task (a slow check delays no other connection); fills
  // the context (the peer kind).
  std::function<void(ConnContext&)> connContext;
  // Every state change of every connection; called from the pool's threads,
  // for different connections at the same time.
  std::function<void(const ConnContext&, ConnState)> onConnState;
  // The body limit for a request whose headers are read (the router's);
  // kDefaultBodyLimit when unset.
  std::function<size_t(const Request&)> bodyLimit;
};

class Server {
 public:
  Server(Listener listener, Handler handler, ServerOptions options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Serves until a shutdown has ended every connection. An error means that
  // accepting failed for good (the connections already open were still
  // served until the shutdown).
  Result<> serve();
  // Graceful shutdown as described above; may be called from any thread,
  // before, during or after `serve`. Fails when connections were still busy
  // after `grace`.
  Result<> shutdown(std::chrono::nanoseconds grace);

  const std::string& address() const;
  int port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelvo::http

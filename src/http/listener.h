// A listening TCP socket, opened before the server is built so the run
// knows the port it really got (port 0 picks a free one) and can fall back
// to another address when the first is taken.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kelvo::http {

class Listener {
 public:
  // Listens on "host:port" or "[v6]:port". A host name listens on its first
  // IPv4 address (else its first address); an empty host on every interface.
  // Errors read "listen tcp <addr>: <step>: <reason>".
  static Result<Listener> open(std::string_view addr);

  Listener(Listener&&) noexcept;
  Listener& operator=(Listener&&) noexcept;
  ~Listener();

  // The bound address: "127.0.0.1:3737", "[::1]:3737".
  const std::string& address() const;
  int port() const;

  struct Impl;  // the socket; the server takes it over

 private:
  explicit Listener(std::unique_ptr<Impl> impl);
  friend class Server;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelvo::http

// The real HTTP server on a free loopback port, serving a handler on a
// thread of its own until the test ends.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/error.h"
#include "http/server.h"

namespace kelvo::testing {

class TestServer {
 public:
  explicit TestServer(http::Handler handler, http::ServerOptions options = {}, const std::string& addr = "127.0.0.1:0");
  ~TestServer();

  int port() const { return server_->port(); }
  // "http://127.0.0.1:<port>" + path
  std::string url(const std::string& path) const;
  http::Server& server() { return *server_; }
  // Shuts the server down and waits until it has stopped serving.
  Result<> shutdown(std::chrono::nanoseconds grace);

 private:
  std::unique_ptr<http::Server> server_;
  std::thread thread_;
  bool stopped_ = false;
};

}  // namespace kelvo::testing

/*
 * Runs an http::Server for one handler on a background thread. The constructor opens the listener
 * and starts serve(). shutdown stops the server within a grace period and joins that thread; the
 * destructor does the same with five seconds of grace unless a test already shut it down.
 */
#include "support/test_server.h"

#include <stdexcept>

namespace kelvo::testing {

TestServer::TestServer(http::Handler handler, http::ServerOptions options, const std::string& addr) {
  auto listener = http::Listener::open(addr);
  // A failed open becomes an exception, so a TestServer that exists always has a server and a
  // running thread.
  if (!listener) throw std::runtime_error(listener.error().message());
  server_ = std::make_unique<http::Server>(std::move(*listener), std::move(handler), std::move(options));
  thread_ = std::thread([this] { (void)server_->serve(); });
}

TestServer::~TestServer() {
  if (!stopped_) (void)shutdown(std::chrono::seconds(5));
}

std::string TestServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + path;
}

Result<> TestServer::shutdown(std::chrono::nanoseconds grace) {
  // Set before anything else so that the destructor skips a second shutdown, even when this one
  // returns an error.
  stopped_ = true;
  auto r = server_->shutdown(grace);
  thread_.join();
  return r;
}

}  // namespace kelvo::testing

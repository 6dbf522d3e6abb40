// The run's local web service: the address it listens on, the listener
// (with the 3737-3739 fallback), the port file, access control with the
// sign-in page in the user's language, the dashboard link maker, and the
// server with its "web" task.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "access/access.h"
#include "base/error.h"
#include "config/config.h"
#include "http/handler.h"
#include "http/listener.h"
#include "http/server.h"
#include "store/store.h"

namespace kelvo::app {

class WebService {
 public:
  // Resolves the address, listens, writes the port file and loads access
  // control. Fails only on an invalid address or an unloadable access
  // state; a failed listen leaves a service without a server.
  static Result<std::unique_ptr<WebService>> Open(const config::Config& cfg, store::Store& db,
                                                  const std::string& dataDir);
  ~WebService();  // removes the port file

  // The dashboard link, with a fresh one-time sign-in code when access
  // control is on.
  std::string DashboardLink();
  const std::string& BaseLink() const { return baseLink_; }

  // Builds the server around `routes` and serves it on a task of its own;
  // `ready` runs once serving begins. Without a listener nothing starts.
  void Serve(http::Handler routes, std::function<size_t(const http::Request&)> bodyLimit,
             std::function<void()> ready);
  // Graceful shutdown within `grace`, then waits for the task.
  void Shutdown(std::chrono::nanoseconds grace);

 private:
  WebService() = default;

  std::string addr_;
  std::string dataDir_;
  std::unique_ptr<http::Listener> listener_;
  std::unique_ptr<access::Access> access_;
  std::string baseLink_;
  bool portFileWritten_ = false;
  std::unique_ptr<http::Server> server_;
  std::jthread task_;
};

}  // namespace kelvo::app

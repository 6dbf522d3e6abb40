// One connection to an X server, shared by every caller of the desktop
// functions.
//
// Xlib reports a failed request (a window destroyed between two calls) to a
// process-wide handler that by default ends the process, and a lost server
// the same way. Requests made through `call` instead come back as error
// values: while a call runs, the process-wide handlers route what concerns
// this connection to it and leave other connections to the handlers that
// were there before. After the server is lost, every call fails at once.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kelvo::platform::x11 {

class Connection {
 public:
  // `name` "" is the session's display ($DISPLAY).
  static Result<std::unique_ptr<Connection>> open(std::string_view name);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs `request`, one or more Xlib calls on `display()`, as the only user
  // of the connection. `request` answers false when a call reported
  // failure. The error names `what`.
  Result<> call(std::string_view what, const std::function<bool(Display*)>& request);

  // Called from the process-wide handlers only.
  bool owns(const Display* display) const { return display == display_; }
  void onXError(const XErrorEvent& e);
  void onConnectionLost();

 private:
  explicit Connection(Display* display) : display_(display) {}

  std::mutex mu_;
  Display* display_;
  bool lost_ = false;
  unsigned char errorCode_ = 0;  // of the running call; 0 when none
};

}  // namespace kelvo::platform::x11

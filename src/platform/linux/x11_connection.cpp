#include "platform/linux/x11_connection.h"

#include <cstdlib>

#include "base/strings.h"

namespace kelvo::platform::x11 {
namespace {

// The connection whose call is running on this thread. Xlib hands errors
// to the handlers on the thread that made the failing call.
thread_local Connection* tActive = nullptr;

XErrorHandler gPreviousErrorHandler = nullptr;
XIOErrorHandler gPreviousIOErrorHandler = nullptr;

int onError(Display* display, XErrorEvent* e) {
  if (tActive && tActive->owns(display)) {
    tActive->onXError(*e);
    return 0;
  }
  return gPreviousErrorHandler ? gPreviousErrorHandler(display, e) : 0;
}

int onIOError(Display* display) {
  if (tActive && tActive->owns(display)) return 0;  // the exit handler below marks it lost
  return gPreviousIOErrorHandler ? gPreviousIOErrorHandler(display) : 0;
}

void onIOErrorExit(Display*, void* connection) { static_cast<Connection*>(connection)->onConnectionLost(); }

void installHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    gPreviousErrorHandler = XSetErrorHandler(onError);
    gPreviousIOErrorHandler = XSetIOErrorHandler(onIOError);
  });
}

std::string missingDisplayReason() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) return "no X display: DISPLAY is not set (a Wayland session without XWayland)";
  return "no X display: DISPLAY is not set";
}

std::string errorName(Display* display, unsigned char code) {
  char text[128] = {};
  XGetErrorText(display, code, text, sizeof text);
  return text[0] ? std::string(text) : "error " + std::to_string(code);
}

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(std::string_view name) {
  const char* env = std::getenv("DISPLAY");
  if (name.empty() && !(env && *env)) return fail(missingDisplayReason());
  std::string shown = name.empty() ? std::string(env) : std::string(name);
  installHandlers();
  Display* display = XOpenDisplay(shown.c_str());
  if (!display) return fail("cannot open X display " + str::quote(shown));
  std::unique_ptr<Connection> c(new Connection(display));
  XSetIOErrorExitHandler(display, onIOErrorExit, c.get());
  return c;
}

Connection::~Connection() {
  std::lock_guard lock(mu_);
  tActive = this;
  XCloseDisplay(display_);
  tActive = nullptr;
}

Result<> Connection::call(std::string_view what, const std::function<bool(Display*)>& request) {
  std::lock_guard lock(mu_);
  if (lost_) return fail(std::string(what) + ": X connection lost");
  errorCode_ = 0;
  tActive = this;
  bool ok = request(display_);
  tActive = nullptr;
  if (lost_) return fail(std::string(what) + ": X connection lost");
  if (errorCode_ != 0) return fail(std::string(what) + ": X error " + errorName(display_, errorCode_));
  if (!ok) return fail(std::string(what) + ": failed");
  return {};
}

void Connection::onXError(const XErrorEvent& e) {
  if (errorCode_ == 0) errorCode_ = e.error_code;
}

void Connection::onConnectionLost() { lost_ = true; }

}  // namespace kelvo::platform::x11

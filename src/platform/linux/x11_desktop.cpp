// The desktop on X11: the focused window from the window manager's
// _NET_ACTIVE_WINDOW, its process from _NET_WM_PID or, for clients that do
// not set it, from the X-Resource extension's client ids; idle time and
// screen-saver state from the MIT-SCREEN-SAVER extension.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/scrnsaver.h>

#include <optional>

#include "platform/desktop.h"
#include "platform/linux/x11_connection.h"
#include "platform/process.h"

namespace kelvo::platform {
namespace {

class X11Desktop final : public Desktop {
 public:
  X11Desktop(std::unique_ptr<x11::Connection> conn, Window root, Atom activeWindow, Atom wmPid, bool hasClientIds)
      : conn_(std::move(conn)), root_(root), activeWindow_(activeWindow), wmPid_(wmPid), hasClientIds_(hasClientIds) {}

  std::string_view kind() const override { return "X11"; }

  Result<std::string> foregroundExe() override {
    auto window = cardinal("read _NET_ACTIVE_WINDOW", root_, activeWindow_, XA_WINDOW);
    if (!window) return fail(std::move(window.error()));
    if (!*window || **window == None) return std::string();
    // A window that is gone by now, or whose client is not known, has no
    // process to name.
    std::optional<uint32_t> pid = windowPid(static_cast<Window>(**window));
    if (!pid) return std::string();
    return processExe(*pid);
  }

  Result<std::chrono::milliseconds> idle() override {
    auto info = screenSaverInfo();
    if (!info) return fail(std::move(info.error()));
    return std::chrono::milliseconds(info->idle);
  }

  Result<bool> screenLocked() override {
    auto info = screenSaverInfo();
    if (!info) return fail(std::move(info.error()));
    return info->state == ScreenSaverOn;
  }

 private:
  // The first 32-bit item of a window property of the given type; nothing
  // when the window does not carry it.
  Result<std::optional<unsigned long>> cardinal(std::string_view what, Window window, Atom property, Atom type) {
    std::optional<unsigned long> value;
    KELVO_TRY(conn_->call(what, [&](Display* d) {
      Atom actualType = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, window, property, 0, 1, False, type, &actualType, &format, &items, &after,
                             &data) != Success)
        return false;
      // Xlib hands 32-bit items over as longs.
      if (actualType == type && format == 32 && items >= 1) value = reinterpret_cast<unsigned long*>(data)[0];
      if (data) XFree(data);
      return true;
    }));
    return value;
  }

  std::optional<uint32_t> windowPid(Window window) {
    auto pid = cardinal("read _NET_WM_PID", window, wmPid_, XA_CARDINAL);
    if (pid && *pid && **pid > 0) return static_cast<uint32_t>(**pid);
    if (!pid || !hasClientIds_) return std::nullopt;
    return clientPid(window);
  }

  // The process of the X client that created `window`, as the server knows
  // it from the client's local connection.
  std::optional<uint32_t> clientPid(Window window) {
    std::optional<uint32_t> pid;
    auto r = conn_->call("query client ids", [&](Display* d) {
      XResClientIdSpec idSpec{window, XRES_CLIENT_ID_PID_MASK};
      long count = 0;
      XResClientIdValue* ids = nullptr;
      if (XResQueryClientIds(d, 1, &idSpec, &count, &ids) != Success) return false;
      for (long i = 0; i < count && !pid; ++i)
        if (pid_t p = XResGetClientPid(&ids[i]); p > 0) pid = static_cast<uint32_t>(p);
      XResClientIdsDestroy(count, ids);
      return true;
    });
    return r ? pid : std::nullopt;
  }

  struct SaverInfo {
    unsigned long idle;
    int state;
  };

  Result<SaverInfo> screenSaverInfo() {
    SaverInfo out{};
    KELVO_TRY(conn_->call("query screen saver", [&](Display* d) {
      XScreenSaverInfo* info = XScreenSaverAllocInfo();
      if (!info) return false;
      bool ok = XScreenSaverQueryInfo(d, root_, info) != 0;
      if (ok) out = {info->idle, info->state};
      XFree(info);
      return ok;
    }));
    return out;
  }

  std::unique_ptr<x11::Connection> conn_;
  Window root_;
  Atom activeWindow_;
  Atom wmPid_;
  bool hasClientIds_;
};

}  // namespace

Result<std::unique_ptr<Desktop>> openDesktop(std::string_view display) {
  auto conn = x11::Connection::open(display);
  if (!conn) return fail(std::move(conn.error()));
  Window root = None;
  Atom activeWindow = None, wmPid = None;
  bool hasSaver = false, hasClientIds = false;
  KELVO_TRY((*conn)->call("set up", [&](Display* d) {
    root = DefaultRootWindow(d);
    activeWindow = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    wmPid = XInternAtom(d, "_NET_WM_PID", False);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    hasSaver = XScreenSaverQueryExtension(d, &eventBase, &errorBase) != 0;
    // Client ids (and with them process ids) came with version 1.2.
    hasClientIds = XResQueryExtension(d, &eventBase, &errorBase) && XResQueryVersion(d, &major, &minor) &&
                   (major > 1 || (major == 1 && minor >= 2));
    return activeWindow != None && wmPid != None;
  }));
  if (!hasSaver) return fail("the X server lacks the MIT-SCREEN-SAVER extension, which tells the idle time");
  return std::unique_ptr<Desktop>(
      std::make_unique<X11Desktop>(std::move(*conn), root, activeWindow, wmPid, hasClientIds));
}

}  // namespace kelvo::platform

// The desktop functions against a real X server (Xvfb) with a real window
// manager (openbox) and real X clients.
// gtest comes before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "platform/desktop.h"
#include "support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/linux/x11_connection.h"

namespace kelvo::platform {
namespace {

using namespace std::chrono_literals;
using testing::XSession;

class X11Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x.started()) GTEST_SKIP() << "no X server for this test: " << x.failure();
    auto d = openDesktop(x.display());
    ASSERT_TRUE(d) << d.error().message();
    desktop = std::move(*d);
  }

  XSession x;
  std::unique_ptr<Desktop> desktop;
};

TEST_F(X11Desktop, ForegroundExecutableFollowsTheFocus) {
  EXPECT_EQ(desktop->kind(), "X11");
  auto none = desktop->foregroundExe();
  ASSERT_TRUE(none) << none.error().message();
  EXPECT_EQ(*none, "") << "no window has the focus yet";

  // xterm names its process in _NET_WM_PID; xlogo does not, so its process
  // comes from the server's knowledge of its connection.
  auto term = x.launch("/usr/bin/xterm", {"-geometry", "20x5"});
  auto logo = x.launch("/usr/bin/xlogo", {"-geometry", "60x60"});
  for (auto [windowClass, exe] : {std::pair{"xterm", "/usr/bin/xterm"}, std::pair{"xlogo", "/usr/bin/xlogo"},
                                  std::pair{"xterm", "/usr/bin/xterm"}}) {
    x.focusClass(windowClass);
    auto got = desktop->foregroundExe();
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(*got, exe);
  }
}

TEST_F(X11Desktop, IdleTimeGrowsWithoutInputAndResetsOnInput) {
  auto before = desktop->idle();
  ASSERT_TRUE(before) << before.error().message();
  std::this_thread::sleep_for(500ms);
  auto later = desktop->idle();
  ASSERT_TRUE(later);
  EXPECT_GE(*later - *before, 400ms);

  ASSERT_EQ(x.run("/usr/bin/xdotool", {"mousemove", "10", "10"}).exitCode, 0);
  auto after = desktop->idle();
  ASSERT_TRUE(after);
  EXPECT_LT(*after, *later);
}

TEST_F(X11Desktop, ScreenSaverCountsAsLocked) {
  Display* d = XOpenDisplay(x.display().c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(desktop->screenLocked(), false);
  XForceScreenSaver(d, ScreenSaverActive);
  XSync(d, False);
  EXPECT_EQ(desktop->screenLocked(), true);
  XForceScreenSaver(d, ScreenSaverReset);
  XSync(d, False);
  EXPECT_EQ(desktop->screenLocked(), false);
  XCloseDisplay(d);
}

TEST_F(X11Desktop, AFailingRequestIsAnErrorValue) {
  auto c = x11::Connection::open(x.display());
  ASSERT_TRUE(c);
  auto r = (*c)->call("read a property", [](Display* d) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    // No client ever created this window.
    bool ok = XGetWindowProperty(d, 0x7654321, XA_WM_NAME, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                 &after, &data) == Success;
    if (data) XFree(data);
    return ok;
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "read a property: X error BadWindow (invalid Window parameter)");
  EXPECT_TRUE((*c)->call("sync", [](Display* d) { return XSync(d, False) != 0; })) << "the connection lives on";
}

TEST_F(X11Desktop, ALostServerGivesErrorsNotAnExit) {
  x.killServer();
  auto exe = desktop->foregroundExe();
  ASSERT_FALSE(exe);
  EXPECT_EQ(exe.error().message(), "read _NET_ACTIVE_WINDOW: X connection lost");
  auto idle = desktop->idle();
  ASSERT_FALSE(idle);
  EXPECT_EQ(idle.error().message(), "query screen saver: X connection lost");
}

TEST(X11DesktopOpen, WithoutADisplayTheReasonIsGiven) {
  ::unsetenv("DISPLAY");
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  auto d = openDesktop();
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().message(), "no X display: DISPLAY is not set (a Wayland session without XWayland)");

  auto missing = openDesktop(":4093");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "cannot open X display \":4093\"");
}

}  // namespace
}  // namespace kelvo::platform

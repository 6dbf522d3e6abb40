// The desktop sampler of this platform against a real X session.
#include "monitor/desktop_sampler.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/x_session.h"

#include <X11/Xlib.h>

namespace kelvo::monitor {
namespace {

// The test is skipped rather than failed when no X server can be started.
TEST(DesktopSampler, NamesTheFocusedClientAndNothingBehindTheScreenSaver) {
  testing::XSession x;
  if (!x.started()) GTEST_SKIP() << "no X server for this test: " << x.failure();
  ::setenv("DISPLAY", x.display().c_str(), 1);
  auto opened = openDesktopSampler();
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->kind, "X11");
  Sampler& sampler = *opened->sampler;

  auto term = x.launch("/usr/bin/xterm", {"-geometry", "20x5"});
  x.focusClass("xterm");
  auto sample = sampler.Sample();
  ASSERT_TRUE(sample) << sample.error().message();
  EXPECT_EQ(sample->App, "xterm");
  EXPECT_EQ(sample->Source, "/usr/bin/xterm");
  EXPECT_LT(sample->IdleTime, std::chrono::seconds(5));

  Display* d = XOpenDisplay(x.display().c_str());
  ASSERT_NE(d, nullptr);
  // The screen saver is activated from a separate connection. XSync waits until the server has
  // handled it, so the next sample must name no app.
  XForceScreenSaver(d, ScreenSaverActive);
  XSync(d, False);
  auto locked = sampler.Sample();
  ASSERT_TRUE(locked) << locked.error().message();
  EXPECT_EQ(locked->App, "");
  XCloseDisplay(d);
}

}  // namespace
}  // namespace kelvo::monitor

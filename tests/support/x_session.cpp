/*
 * Starts a private Xvfb server that picks its own display number, then openbox on it, and runs or
 * launches X clients with DISPLAY set to that display. The constructor waits under one 30-second
 * deadline: first for Xvfb to print its display number, then for openbox to set
 * _NET_SUPPORTING_WM_CHECK on the root window. A missing binary, or a dead or slow Xvfb, is
 * recorded in failure_ and ends construction early. launch, run and focusClass all rely on
 * display_, which is set only once Xvfb has reported its number.
 */
#include "support/x_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace kelvo::testing {
namespace {

// Generous: a busy two-core machine can take seconds to start a server.
constexpr auto kStartLimit = std::chrono::seconds(30);

// Checks that the file exists and is executable by this process.
bool runnable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace

XSession::XSession() {
  if (!runnable("/usr/bin/Xvfb") || !runnable("/usr/bin/openbox")) {
    failure_ = "Xvfb or openbox is not installed";
    return;
  }
  // -displayfd: the server takes the first free display number and writes
  // it to standard output once it accepts connections.
  server_ = std::make_unique<Child>(
      "/usr/bin/Xvfb", ProcessOptions{.args = {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"}});
  // One deadline covers both waits, so Xvfb and openbox share the 30 seconds rather than getting
  // 30 each.
  auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  for (;;) {
    std::string out = server_->outSoFar();
    if (auto nl = out.find('\n'); nl != std::string::npos) {
      // The number ends at the first newline; output "1\n" gives display ":1".
      display_ = ":" + out.substr(0, nl);
      break;
    }
    // Signal 0 delivers nothing and only tests that the process still exists, so an Xvfb that has
    // already exited fails at once instead of waiting out the deadline.
    if (::kill(server_->pid(), 0) != 0 || std::chrono::steady_clock::now() > deadline) {
      failure_ = "Xvfb did not start: " + server_->errSoFar();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  windowManager_ = launch("/usr/bin/openbox");
  // The window manager is ready once it has announced itself on the root.
  while (run("/usr/bin/xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") == std::string::npos) {
    // A slow openbox is reported as a test failure, not through failure_, so started() stays true
    // in this case.
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "openbox did not start on " << display_;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

XSession::~XSession() {
  // Releases the window manager before the server it is a client of, the reverse of the start
  // order.
  windowManager_.reset();
  server_.reset();
}

std::unique_ptr<Child> XSession::launch(const std::string& program, const std::vector<std::string>& args) {
  return std::make_unique<Child>(program, ProcessOptions{.args = args, .env = {{"DISPLAY", display_}}});
}

ProcessResult XSession::run(const std::string& program, const std::vector<std::string>& args) {
  return runProcess(program, ProcessOptions{.args = args, .env = {{"DISPLAY", display_}}},
                    kStartLimit);
}

void XSession::focusClass(const std::string& windowClass) {
  auto found = run("/usr/bin/xdotool", {"search", "--sync", "--class", windowClass});
  ASSERT_EQ(found.exitCode, 0) << found.err;
  // Only the first matching window id is used when several windows share the class.
  std::string window = found.out.substr(0, found.out.find('\n'));
  auto activated = run("/usr/bin/xdotool", {"windowactivate", "--sync", window});
  ASSERT_EQ(activated.exitCode, 0) << activated.err;
}

void XSession::killServer() {
  // Without a server_, the constructor returned before Xvfb was launched, so there is nothing to
  // kill.
  if (!server_) return;
  server_->signal(SIGKILL);
  // Waits for the killed server so it is reaped before the test goes on.
  server_->wait();
}

}  // namespace kelvo::testing

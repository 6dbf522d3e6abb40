// A private X session for tests: Xvfb on a display number the server picks
// itself (so parallel tests never collide) with the openbox window manager,
// which keeps _NET_ACTIVE_WINDOW up to date.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

namespace kelvo::testing {

class XSession {
 public:
  // Starts the server and the window manager. When the server cannot start,
  // `started()` is false and `failure()` says why.
  XSession();
  ~XSession();

  bool started() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }
  const std::string& display() const { return display_; }

  // Starts an X client (absolute path) on this display.
  std::unique_ptr<Child> launch(const std::string& program, const std::vector<std::string>& args = {});
  // Runs a program on this display to its end.
  ProcessResult run(const std::string& program, const std::vector<std::string>& args);
  // Gives the focus to the first window of the given class, waiting until
  // it exists and until the window manager reports it active.
  void focusClass(const std::string& windowClass);
  // Ends the server, as when the session goes away.
  void killServer();

 private:
  std::unique_ptr<Child> server_;
  std::unique_ptr<Child> windowManager_;
  std::string display_;
  std::string failure_;
};

}  // namespace kelvo::testing

// The graphical session: which window has the user's attention, how long
// the user has been idle, and whether the screen is locked.
//
// On Linux this is an X11 connection (also under XWayland), opened once and
// shared; calls are serialised inside. A window that vanishes mid-call, or
// a server that goes away, gives an error value, never an end of the
// process.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kelvo::platform {

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The kind of session, as reported to the user: "X11".
  virtual std::string_view kind() const = 0;

  // Full path of the executable that owns the focused window. "" when no
  // window has the focus or its process cannot be told (a window that is
  // gone, one whose client never said which process it is).
  virtual Result<std::string> foregroundExe() = 0;

  // Time since the last keyboard or pointer input.
  virtual Result<std::chrono::milliseconds> idle() = 0;

  // Whether the screen is locked or the screen saver is showing.
  virtual Result<bool> screenLocked() = 0;
};

// Connects to the session's display: `display` names it ("" for the
// session's own). Fails with the reason when there is none to connect to
// (a text console, a Wayland session without XWayland).
Result<std::unique_ptr<Desktop>> openDesktop(std::string_view display = {});

}  // namespace kelvo::platform

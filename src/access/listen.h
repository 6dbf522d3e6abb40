// Opening the web service's listener, with the fallback to the
// neighbouring ports 3737-3739 so several accounts of one computer can each
// run a tracker.
#pragma once

#include <string_view>

#include "base/error.h"
#include "http/listener.h"

namespace kelvo::access {

inline constexpr int kFirstPort = 3737;
inline constexpr int kLastPort = 3739;

// Listens on `addr`; with `useRange`, on the first free port of the range
// on addr's host instead ("no free port in 3737-3739: <first error>").
Result<http::Listener> Listen(std::string_view addr, bool useRange);

}  // namespace kelvo::access

// The operating-system seam: small functions, one per capability, each
// implemented once per platform (linux/ now, windows/ later). Nothing above
// this layer touches errno or a system header of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace kelvo::platform {

// "linux", "windows" or "darwin": the platform this binary was built for.
std::string_view name();

// The current user's home directory.
Result<std::string> homeDir();

// Whether the standard stream with this descriptor (1 or 2) can be written
// to at all: a closed or invalid descriptor is not usable.
bool usable(int fd);

// Lets a windowed program print to its parent's console; nothing to do
// where programs always inherit their streams.
void attachConsole();

// Sets the allocator up for a long-running process whose busy threads come
// and go (the dashboard's side-by-side reads): one shared heap, so memory a
// finished thread freed serves the next one instead of staying set aside
// for threads that are gone.
void shareOneHeap();

// The package family name when running as a packaged install, else "".
std::string packageFamilyName();

// Starts `program` (looked up on PATH, no shell) with `args` and waits for
// it. Fails when it cannot be started or does not exit with status 0.
Result<> runAndWait(const std::string& program, const std::vector<std::string>& args);

// Opens a link with the desktop's URL handler and waits for the handler.
Result<> openURL(const std::string& url);

}  // namespace kelvo::platform

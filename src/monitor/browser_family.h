// Which executables are browsers, and of which family: the family decides
// how a browser's address bar is found.
#pragma once

#include <string>
#include <string_view>

namespace kelvo::monitor {

// "chromium", "firefox", or "" for anything else. The executable name
// (without ".exe") is trimmed and lower-cased, then matched exactly.
std::string_view ExeBrowserFamily(std::string_view exeName);

}  // namespace kelvo::monitor

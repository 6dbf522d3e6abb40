// Application names: from an executable path, and cleaned for storage.
#pragma once

#include <string>
#include <string_view>

namespace kelvo::monitor {

// The last element of an executable path ('/' and '\' both separate), with
// a trailing ".exe" (any case) dropped when something remains before it.
// Letter case is kept.
std::string exeAppName(std::string_view path);

// The name as stored: invalid UTF-8 dropped, white space trimmed, and at
// most 200 bytes, cut at a character boundary.
std::string cleanAppName(std::string_view name);

}  // namespace kelvo::monitor

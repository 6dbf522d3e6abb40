// Build information stamped in at configure time.
#pragma once

#include <string_view>

namespace kelvo::version {

// "dev" for a build that was given no version.
std::string_view Version();
std::string_view Commit();
std::string_view BuildDate();

}  // namespace kelvo::version

// Facts about other processes.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace kelvo::platform {

// The path of the executable process `pid` runs. Where the system only
// tells the process's short name (another user's process), that name.
Result<std::string> processExe(uint32_t pid);

}  // namespace kelvo::platform

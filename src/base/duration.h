// Durations as people read them in logs and messages: "5s", "1m30s",
// "2h0m0s", "250ms".
#pragma once

#include <chrono>
#include <string>

namespace kelvo {

std::string formatDuration(std::chrono::nanoseconds d);

}  // namespace kelvo

// The tracker's log set-up: level and form from the environment, standard
// error when it is usable, else "kelvo.log" in the data directory (moved
// aside to "kelvo.log.old" at start once it exceeds 5 MiB), else nowhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/log.h"

namespace kelvo::cli {

inline constexpr int64_t kLogRotateBytes = 5 * 1024 * 1024;

struct LevelChoice {
  log::Level level;
  bool unknown;  // the value was not a known level name
};
LevelChoice parseLevel(std::string_view raw);

// Opens the log file in `dataDir` for appending, rotating it first when too
// large; -1 when it cannot be opened.
int openLogFile(const std::string& dataDir);

// Installs the process-wide logger.
void setupLogger();

}  // namespace kelvo::cli

// File helpers: whole-file reads and writes with errors that name the call.
#pragma once

#include <string>
#include <sys/types.h>

#include "base/error.h"

namespace kelvo::files {

// errno-carrying failure: "<what>: <strerror>" with ErrNotExist for ENOENT.
extern const Sentinel ErrNotExist;
Error errnoError(int err);

Result<std::string> readAll(const std::string& path);
// Writes (creating or truncating) `path` with the given mode.
Result<> writeAll(const std::string& path, std::string_view content, mode_t mode);

std::string join(std::string_view dir, std::string_view name);
std::string dirName(std::string_view path);

}  // namespace kelvo::files

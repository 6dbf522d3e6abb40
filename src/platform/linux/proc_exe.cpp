#include <limits.h>
#include <unistd.h>

#include <cerrno>

#include "base/files.h"
#include "base/strings.h"
#include "platform/process.h"

namespace kelvo::platform {

Result<std::string> processExe(uint32_t pid) {
  std::string dir = "/proc/" + std::to_string(pid);
  char buf[PATH_MAX];
  ssize_t n = ::readlink((dir + "/exe").c_str(), buf, sizeof buf);
  if (n >= 0 && static_cast<size_t>(n) < sizeof buf) {
    std::string_view path(buf, static_cast<size_t>(n));
    // An executable replaced since the process started (a package upgrade)
    // is still the same application.
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
    return std::string(path);
  }
  Error linkErr = n < 0 ? files::errnoError(errno) : Error("path too long");
  // The link is closed to us for other users' processes; their short name
  // is still readable.
  if (auto comm = files::readAll(dir + "/comm")) {
    std::string_view name = str::trim(*comm);
    if (!name.empty()) return std::string(name);
  }
  return fail(wrap(std::move(linkErr), "executable of process " + std::to_string(pid)));
}

}  // namespace kelvo::platform

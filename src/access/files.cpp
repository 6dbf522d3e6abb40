/*
 * Reads and writes the "port" file and reads the "token" file in the data directory, for clients
 * that locate the running tracker. WritePort writes the file with mode 0600 and then forces that
 * mode. RemovePort ignores failure.
 */
#include "access/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/files.h"
#include "base/strings.h"

namespace kelvo::access {
namespace {

std::string portPath(const std::string& dir) { return files::join(dir, "port"); }

}  // namespace

Result<int> ReadPort(const std::string& dataDir) {
  auto text = files::readAll(portPath(dataDir));
  if (!text) return fail(std::move(text.error()));
  // Trimming lets "3737\n" parse. Any value from 0 to 65535 is accepted, 0 included.
  auto port = str::parseInt(str::trim(*text));
  if (!port || *port < 0 || *port > 65535)
    return fail("invalid port " + str::quote(str::trim(*text)));
  return static_cast<int>(*port);
}

Result<> WritePort(const std::string& dataDir, int port) {
  std::string path = portPath(dataDir);
  KELVO_TRY(files::writeAll(path, std::to_string(port) + "\n", 0600));
  // The file may have existed with looser permissions.
  if (::chmod(path.c_str(), 0600) != 0) return fail(wrap(files::errnoError(errno), "chmod " + path));
  return {};
}

// The unlink result is ignored, so a missing file is not an error.
void RemovePort(const std::string& dataDir) { ::unlink(portPath(dataDir).c_str()); }

Result<std::string> ReadToken(const std::string& dataDir) {
  auto text = files::readAll(files::join(dataDir, "token"));
  if (!text) return fail(std::move(text.error()));
  // Unlike Access::Load, this applies no minimum length.
  return std::string(str::trim(*text));
}

}  // namespace kelvo::access

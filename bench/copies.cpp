#include <filesystem>
#include <system_error>

#include "cases.h"

namespace kelvo::bench {

Result<std::string> copyOfHistory(const Bench& b, const std::string& name) {
  // The history was checkpointed when it was made, so the main file is the
  // whole database.
  const std::string path = b.workDir + "/" + name;
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path + suffix);
  std::error_code ec;
  std::filesystem::copy_file(b.historyPath, path, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return fail("copy history to " + path + ": " + ec.message());
  return path;
}

}  // namespace kelvo::bench

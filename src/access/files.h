// The two small files through which a command-line client finds the running
// tracker: "port" (the port it listens on) and "token" (the secret that lets
// a client ask for a sign-in code). Both live in the data directory, 0600.
#pragma once

#include <string>

#include "base/error.h"

namespace kelvo::access {

// A missing file is reported with files::ErrNotExist in the chain.
Result<int> ReadPort(const std::string& dataDir);
Result<> WritePort(const std::string& dataDir, int port);
void RemovePort(const std::string& dataDir);

// The trimmed content of the token file, with no length check.
Result<std::string> ReadToken(const std::string& dataDir);

}  // namespace kelvo::access

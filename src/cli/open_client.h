// The command-line client of a running tracker: `kelvo open` asks it for a
// one-time sign-in link and opens (or prints) it.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace kelvo::cli {

// The option words after "open": only "-p" and "--print" are known.
Result<> runOpen(const std::vector<std::string>& options);

// Prints the link (print) or opens it in the browser.
Result<> show(const std::string& link, bool print);

}  // namespace kelvo::cli

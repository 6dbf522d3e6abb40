// gzip compression at the best level, for text files prepared once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::web {

// The gzip form of `data`; nullopt when compression fails.
std::optional<std::string> gzipBest(std::string_view data);

}  // namespace kelvo::web

// Web addresses read from a browser, reduced to what a website sample keeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::monitor {

struct HostPath {
  std::string host;  // lower-cased, with its port when one was given
  std::string path;  // decoded; "/" when empty
};

// Accepts only http and https addresses (scheme in any case) with a
// non-empty host. User information, query and fragment are dropped.
// Characters that browsers show unescaped (non-ASCII, blanks, quotes and
// the like) are accepted as if escaped; control characters and malformed
// %-escapes are not.
std::optional<HostPath> parseHTTPURL(std::string_view text);

}  // namespace kelvo::monitor

/*
 * Derives an application's display name from an executable path and limits stored names to valid,
 * trimmed UTF-8 of bounded length.
 */
#include "monitor/app_name.h"

#include "base/strings.h"

namespace kelvo::monitor {
namespace {

constexpr size_t kMaxNameBytes = 200;

}  // namespace

std::string exeAppName(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The length test keeps a file named just ".exe" whole instead of leaving an empty name.
  if (base.size() > 4 && str::equalsIgnoreAsciiCase(base.substr(base.size() - 4), ".exe"))
    base.remove_suffix(4);
  return std::string(base);
}

std::string cleanAppName(std::string_view name) {
  std::string valid = str::dropInvalidUTF8(name);
  std::string_view s = str::trim(valid);
  if (s.size() > kMaxNameBytes) {
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s = str::trim(s.substr(0, cut));
  }
  return std::string(s);
}

}  // namespace kelvo::monitor

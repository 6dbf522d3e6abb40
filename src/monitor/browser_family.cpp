/*
 * Maps a browser executable name to the engine family that decides how its address bar is read.
 */
#include "monitor/browser_family.h"

#include <array>
#include <utility>

#include "base/strings.h"

namespace kelvo::monitor {
namespace {

// The names are the lower-case executable names without ".exe", since `ExeBrowserFamily` compares
// exactly after trimming and lower-casing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kBrowsers{{
    {"arc", "chromium"},
    {"brave", "chromium"},
    {"opera", "chromium"},
    {"opera_gx", "chromium"},
    {"chrome", "chromium"},
    {"msedge", "chromium"},
    {"chromium", "chromium"},
    {"thorium", "chromium"},
    {"vivaldi", "chromium"},
    {"firefox", "firefox"},
    {"zen", "firefox"},
    {"floorp", "firefox"},
    {"waterfox", "firefox"},
    {"librewolf", "firefox"},
}};

}  // namespace

// The returned view points into the static table, so it stays valid; "  Firefox " matches
// "firefox", but "firefox.exe" matches nothing and gives "".
std::string_view ExeBrowserFamily(std::string_view exeName) {
  std::string name = str::asciiLower(str::trim(exeName));
  for (const auto& [exe, family] : kBrowsers)
    if (exe == name) return family;
  return {};
}

}  // namespace kelvo::monitor

/*
 * Indexes embedded files by name and records every parent directory of each file, so directory
 * lookups need no scan.
 */
#include "web/tree.h"

namespace kelvo::web {

Tree::Tree(std::span<const EmbeddedFile> files) {
  for (const auto& f : files) {
    files_.emplace(f.name, f.bytes);
    // For "assets/js/app.js" this adds "assets" and "assets/js".
    for (size_t slash = f.name.find('/'); slash != std::string_view::npos; slash = f.name.find('/', slash + 1))
      dirs_.emplace(f.name.substr(0, slash));
  }
}

std::optional<std::string_view> Tree::file(std::string_view name) const {
  auto it = files_.find(name);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

bool Tree::isDir(std::string_view name) const { return dirs_.contains(name); }

}  // namespace kelvo::web

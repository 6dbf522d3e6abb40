// A read-only tree of files (the embedded dashboard, or a placeholder) that
// answers by cleaned name: "index.html", "assets/app.js". Directories exist
// only as the parents of files.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "base/embedded.h"

namespace kelvo::web {

class Tree {
 public:
  // The bytes are borrowed: they must outlive the tree and everything
  // served from it.
  explicit Tree(std::span<const EmbeddedFile> files);

  std::optional<std::string_view> file(std::string_view name) const;
  bool isDir(std::string_view name) const;
  const std::map<std::string, std::string_view, std::less<>>& files() const { return files_; }

 private:
  std::map<std::string, std::string_view, std::less<>> files_;
  std::set<std::string, std::less<>> dirs_;
};

// The dashboard built into this program, or, when it was built without the
// dashboard (no "index.html"), a one-page placeholder that says so.
Tree appTree();
// The same choice over any set of built files.
Tree appTreeFrom(std::span<const EmbeddedFile> built);

}  // namespace kelvo::web

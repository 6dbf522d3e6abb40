// What the static handler serves for each file: its bytes, an entity tag, a
// Content-Type and, for text files, a gzip form prepared once.
//
// The table has one entry per file of the tree, made when the table is
// built; names that are not files have none. Each entry is filled on its
// first use, exactly once even when requests race for it, and is only read
// afterwards. The raw bytes are borrowed from the tree, never copied.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "web/tree.h"

namespace kelvo::web {

struct Asset {
  std::string_view raw;
  std::string gz;  // kept only when strictly smaller than raw
  std::string etag;
  std::string etagGz;
  std::string contentType;
  bool compressGzip = false;  // gz exists; responses vary by Accept-Encoding
};

class AssetTable {
 public:
  explicit AssetTable(const Tree& tree);

  // The asset of the file `name`, nullptr when the tree has no such file.
  const Asset* load(std::string_view name) const;

 private:
  struct Entry {
    std::once_flag once;
    Asset asset;
  };
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries_;
};

// Text files get a gzip form: ".js", ".css", ".map", ".svg", ".txt",
// ".html", ".json", compared exactly.
bool hasTextExtension(std::string_view name);

// A double quote, the first 12 bytes of the SHA-256 of `content` in
// lower-case hex, `suffix` ("-gz" for the gzip form, else ""), a double
// quote. Both forms of a file are tagged from the uncompressed content.
std::string etagOf(std::string_view content, std::string_view suffix);

}  // namespace kelvo::web

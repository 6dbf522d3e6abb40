// A file built into the binary: its path relative to the embedded
// directory ("index.html", "assets/app.js") and its bytes, which live as long
// as the program. Tables of these are generated at build time by
// cmake/embed_dir.cmake.
#pragma once

#include <string_view>

namespace kelvo {

struct EmbeddedFile {
  std::string_view name;
  std::string_view bytes;
};

}  // namespace kelvo

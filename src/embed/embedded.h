// Files built into the binary at compile time (the locale message files,
// the dashboard). Each generated table is sorted by path and never changes
// while the program runs, so views into it stay valid forever.
#pragma once

#include <span>
#include <string_view>

namespace kelvo::embed {

struct EmbeddedFile {
  std::string_view path;  // relative to the embedded directory, '/'-separated
  std::string_view data;
};

std::span<const EmbeddedFile> locales();

}  // namespace kelvo::embed

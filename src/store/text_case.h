// Unicode-aware letter case and white space, for names that people type
// and compare the way they read them (browser names, tag names).
#pragma once

#include <string>
#include <string_view>

namespace kelvo::store {

// Full Unicode lower-casing of UTF-8 text (language-neutral rules).
std::string unicodeLower(std::string_view s);

// Whether the two UTF-8 texts are equal under full Unicode case folding.
bool equalFold(std::string_view a, std::string_view b);

// `s` without the Unicode white space (no-break spaces included) around it.
std::string_view trimSpace(std::string_view s);

}  // namespace kelvo::store

// Unicode-aware text operations (ICU underneath).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvo::unicode {

// Full Unicode lower-casing, locale-independent ("Straße" → "straße",
// "ÄÖÜ" → "äöü"). Invalid UTF-8 becomes U+FFFD.
std::string toLower(std::string_view utf8);

// Code points of a UTF-8 text; invalid sequences become U+FFFD.
std::vector<char32_t> codePoints(std::string_view utf8);

}  // namespace kelvo::unicode

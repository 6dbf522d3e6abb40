// Unicode-aware text operations (ICU underneath), for names that people
// type and compare the way they read them: browser names, tag names, hosts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvo::unicode {

// Full Unicode lower-casing, language-neutral ("ÄÖÜ" → "äöü"). Invalid
// UTF-8 becomes U+FFFD.
std::string toLower(std::string_view utf8);

// Whether the two texts are equal under full Unicode case folding.
bool equalFold(std::string_view a, std::string_view b);

// `s` without the Unicode white space (no-break spaces included) around it.
std::string_view trimSpace(std::string_view s);

// Code points of a UTF-8 text; invalid sequences become U+FFFD.
std::vector<char32_t> codePoints(std::string_view utf8);

}  // namespace kelvo::unicode

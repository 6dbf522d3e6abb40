// Small text helpers shared by every module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::str {

// Double-quoted with backslash escapes, the form messages use for names and
// paths: printable UTF-8 stays as is; quotes, backslashes, control bytes and
// invalid UTF-8 are escaped.
std::string quote(std::string_view s);

// `s` with every invalid UTF-8 sequence dropped.
std::string dropInvalidUTF8(std::string_view s);

// Trims ASCII white space (space, \t, \n, \v, \f, \r) from both ends.
std::string_view trim(std::string_view s);

// ASCII lower-casing; other bytes are left alone.
std::string asciiLower(std::string_view s);
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

bool startsWith(std::string_view s, std::string_view prefix);

// A whole decimal integer (optional leading '-', no spaces, no '+').
std::optional<int64_t> parseInt(std::string_view s);

std::vector<std::string_view> split(std::string_view s, char sep);

std::string hexLower(const unsigned char* data, size_t n);

}  // namespace kelvo::str

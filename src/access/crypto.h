// The few cryptographic primitives access control needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::access::crypto {

// `n` random bytes as 2n lower-case hex digits; empty on failure.
std::optional<std::string> randomHex(size_t n);

// HMAC-SHA-256 of `message` keyed with `key`, as 64 lower-case hex digits.
std::string hmacHex(std::string_view key, std::string_view message);

// Equal length and equal bytes, examining every byte.
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace kelvo::access::crypto

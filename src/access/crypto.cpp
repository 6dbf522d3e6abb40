/*
 * Thin wrappers over OpenSSL: random bytes as lower-case hex, HMAC-SHA-256 as hex, and a byte
 * comparison whose time does not depend on where the contents differ.
 */
#include "access/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <vector>

#include "base/strings.h"

namespace kelvo::access::crypto {

std::optional<std::string> randomHex(size_t n) {
  std::vector<unsigned char> buf(n);
  // RAND_bytes reports success with 1; any other value gives nullopt.
  if (RAND_bytes(buf.data(), static_cast<int>(n)) != 1) return std::nullopt;
  return str::hexLower(buf.data(), n);
}

std::string hmacHex(std::string_view key, std::string_view message) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // For SHA-256, len comes back as 32, which gives 64 hex digits.
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &len);
  return str::hexLower(out, len);
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  // A length mismatch returns at once. Only the contents of equal-length inputs go through
  // CRYPTO_memcmp.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace kelvo::access::crypto

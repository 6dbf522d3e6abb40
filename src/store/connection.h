// How the store connects to its database file.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace kelvo::store {

// The most connections the store's pool opens at once.
inline constexpr size_t kMaxConnections = 4;

// Run in order on every connection: WAL journal, a 5 s busy timeout,
// enforced foreign keys, a write-ahead log trimmed to 64 MiB after
// checkpoints, and NORMAL synchronous (flushes at checkpoints).
std::span<const std::string_view> connectionSettings();

}  // namespace kelvo::store

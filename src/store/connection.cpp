#include "store/connection.h"

namespace kelvo::store {
namespace {

// The busy timeout comes first so that switching the journal mode waits for
// a concurrent writer instead of failing at once.
constexpr std::string_view kConnectionSettings[] = {
    "PRAGMA busy_timeout = 5000",
    "PRAGMA journal_mode = WAL",
    "PRAGMA foreign_keys = ON",
    "PRAGMA journal_size_limit = 67108864",
    "PRAGMA synchronous = NORMAL",
};

}  // namespace

std::span<const std::string_view> connectionSettings() { return kConnectionSettings; }

}  // namespace kelvo::store

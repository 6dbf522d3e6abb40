// The schema and its versioned migrations.
//
// The version lives in SQLite's `user_version` header field. Each version
// runs in its own transaction together with the new version number, so a
// failure leaves the file at the last version that committed and the next
// start continues from there. A file at or above the latest version is left
// alone: a newer build wrote it.
#pragma once

#include <span>
#include <string_view>

#include "base/error.h"

namespace kelvo::store {

namespace db {
class Pool;
}

struct Migration {
  int version;
  std::span<const std::string_view> statements;
  std::string_view setVersion;  // PRAGMA takes no parameters
};

inline constexpr int kLatestSchemaVersion = 2;

// Every version's statements, in the order they run.
std::span<const Migration> migrations();

Result<> migrate(db::Pool& pool);

}  // namespace kelvo::store

// Edits of the classification fields of one application or website row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "store/store.h"

namespace kelvo::store {

namespace db {
class Conn;
}

// Refuses a category outside the five and a malformed colour, before any
// database access.
Result<> validateChange(const AppChange& change);

// The given fields as assignments in the fixed order category, tag, title,
// color. The tag takes its canonical spelling, looked up on the connection
// the update will run on.
class Patch {
 public:
  // A failed tag lookup comes back unchanged.
  static Result<Patch> of(db::Conn& conn, const AppChange& change);

  // "UPDATE <table> SET … WHERE <keyColumn> = ?" with every value bound;
  // `table` and `keyColumn` are fixed names. The rows changed.
  Result<int64_t> run(db::Conn& conn, std::string_view table, std::string_view keyColumn,
                      const std::string& key) const;

 private:
  std::vector<std::pair<std::string_view, std::string>> assignments_;
};

}  // namespace kelvo::store

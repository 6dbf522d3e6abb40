/*
 * Turns an edit's present fields into column assignments and runs them as one UPDATE.
 * validateChange checks category and colour before any database work. Patch::of then collects the
 * fields in a fixed order, taking canonicalTag's result on the given connection for the tag. run
 * writes one "column = ?" per assignment and binds the values in that same order, with the key
 * last.
 */
#include "store/patch.h"

#include "store/db.h"
#include "store/tag_lookup.h"
#include "store/validation.h"

namespace kelvo::store {

Result<> validateChange(const AppChange& change) {
  if (change.Category && !isCategory(*change.Category)) return fail(ErrInvalidCategory);
  if (change.Color && !ValidColor(*change.Color)) return fail(invalidColor(*change.Color));
  return {};
}

Result<Patch> Patch::of(db::Conn& conn, const AppChange& change) {
  Patch p;
  if (change.Category) p.assignments_.emplace_back("category", *change.Category);
  if (change.Tag) {
    auto tag = canonicalTag(conn, *change.Tag);
    if (!tag) return fail(std::move(tag.error()));
    p.assignments_.emplace_back("tag", std::move(*tag));
  }
  if (change.Title) p.assignments_.emplace_back("title", *change.Title);
  if (change.Color) p.assignments_.emplace_back("color", *change.Color);
  return p;
}

Result<int64_t> Patch::run(db::Conn& conn, std::string_view table, std::string_view keyColumn,
                           const std::string& key) const {
  std::string sql = "UPDATE " + std::string(table) + " SET ";
  for (size_t i = 0; i < assignments_.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += assignments_[i].first;
    sql += " = ?";
  }
  sql += " WHERE " + std::string(keyColumn) + " = ?";
  auto st = conn.prepare(sql);
  if (!st) return fail(std::move(st.error()));
  int index = 0;
  // Placeholders are numbered from 1 in text order. With category and title present, the SQL ends
  // in "category = ?, title = ? WHERE <keyColumn> = ?", which binds positions 1 and 2 and the key
  // at 3.
  for (const auto& [column, value] : assignments_) st->bindAt(++index, value);
  st->bindAt(++index, key);
  return st->run();
}

}  // namespace kelvo::store

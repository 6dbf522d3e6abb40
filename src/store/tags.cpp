// Tags and their colours.
//
// There is no table of tags: a tag exists while an application, a website,
// a tag goal or a tag colour uses it. Tags compare byte for byte; new uses
// go through `canonicalTag` so that "work" joins an existing "Work" instead
// of starting a near-duplicate. Renames and deletes touch all four places in
// one transaction.
#include <string>

#include "base/strings.h"
#include "store/db.h"
#include "store/store.h"
#include "store/tag_lookup.h"
#include "base/unicode.h"
#include "store/validation.h"

namespace kelvo::store {
namespace {

constexpr std::string_view kRequired = "a tag name is required";

std::string lookUpPrefix(std::string_view tag) { return "look up tag " + str::quote(tag); }

}  // namespace

Result<std::string> canonicalTag(db::Conn& conn, std::string_view tag) {
  std::string_view trimmed = unicode::trimSpace(tag);
  if (trimmed.empty()) return std::string();
  // NOCASE folds only A-Z: "Über" and "über" stay distinct. An exact match
  // wins over another spelling.
  auto existing = conn.queryText(
      "SELECT tag FROM ( SELECT tag FROM apps UNION ALL SELECT tag FROM websites"
      " UNION ALL SELECT target_key FROM goals WHERE kind = 'tag' UNION ALL SELECT tag FROM tag_colors )"
      " WHERE tag = ? COLLATE NOCASE AND tag != '' ORDER BY tag = ? DESC LIMIT 1",
      trimmed, trimmed);
  if (!existing) return fail(wrap(std::move(existing.error()), lookUpPrefix(trimmed)));
  return existing->value_or(std::string(trimmed));
}

Result<bool> tagUsed(db::Conn& conn, std::string_view tag) {
  auto n = conn.queryInt(
      "SELECT (SELECT COUNT(*) FROM apps WHERE tag = ?) + (SELECT COUNT(*) FROM websites WHERE tag = ?)"
      " + (SELECT COUNT(*) FROM goals WHERE kind = 'tag' AND target_key = ?)"
      " + (SELECT COUNT(*) FROM tag_colors WHERE tag = ?)",
      tag, tag, tag, tag);
  if (!n) return fail(wrap(std::move(n.error()), lookUpPrefix(tag)));
  return n->value_or(0) > 0;
}

Result<std::string> Store::RenameTag(const std::string& oldTag, std::string_view newName) {
  std::string_view wanted = unicode::trimSpace(newName);
  if (oldTag.empty() || wanted.empty()) return fail(std::string(kRequired));

  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin rename tag tx"));
  db::Conn& c = tx->conn();
  auto used = tagUsed(c, oldTag);
  if (!used) return fail(std::move(used.error()));
  if (!*used) return fail(ErrTagNotFound);

  // A rename that changes only the letter case keeps the new spelling;
  // otherwise renaming onto an existing tag in another case merges into it.
  std::string target;
  if (unicode::equalFold(oldTag, wanted)) {
    target = wanted;
  } else {
    auto canonical = canonicalTag(c, wanted);
    if (!canonical) return fail(std::move(canonical.error()));
    target = std::move(*canonical);
  }
  if (target == oldTag) return target;

  KELVO_TRY_WRAP(c.exec("UPDATE apps SET tag = ? WHERE tag = ?", target, oldTag), "rename tag");
  KELVO_TRY_WRAP(c.exec("UPDATE websites SET tag = ? WHERE tag = ?", target, oldTag), "rename tag");
  // The goals table is unique on (kind, target_key, period, direction): a
  // goal of the old tag that the target already has is dropped, the
  // target's own goal stays.
  KELVO_TRY_WRAP(c.exec("DELETE FROM goals WHERE kind = 'tag' AND target_key = ? AND EXISTS ("
                        " SELECT 1 FROM goals g WHERE g.kind = 'tag' AND g.target_key = ?"
                        " AND g.period = goals.period AND g.direction = goals.direction)",
                        oldTag, target),
                 "merge tag goals");
  KELVO_TRY_WRAP(c.exec("UPDATE goals SET target_key = ? WHERE kind = 'tag' AND target_key = ?", target, oldTag),
                 "rename tag goals");
  // The target keeps its own colour and otherwise inherits the old one.
  KELVO_TRY_WRAP(c.exec("INSERT OR IGNORE INTO tag_colors (tag, color) SELECT ?, color FROM tag_colors WHERE tag = ?",
                        target, oldTag),
                 "move tag colour");
  KELVO_TRY_WRAP(c.exec("DELETE FROM tag_colors WHERE tag = ?", oldTag), "move tag colour");
  KELVO_TRY(tx->commit());
  return target;
}

Result<int64_t> Store::DeleteTag(const std::string& tag) {
  if (tag.empty()) return fail(std::string(kRequired));
  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin delete tag tx"));
  db::Conn& c = tx->conn();
  auto used = tagUsed(c, tag);
  if (!used) return fail(std::move(used.error()));
  if (!*used) return fail(ErrTagNotFound);

  for (std::string_view sql : {"UPDATE apps SET tag = '' WHERE tag = ?", "UPDATE websites SET tag = '' WHERE tag = ?",
                               "DELETE FROM tag_colors WHERE tag = ?"})
    KELVO_TRY_WRAP(c.exec(sql, tag), "delete tag");
  auto goals = c.exec("DELETE FROM goals WHERE kind = 'tag' AND target_key = ?", tag);
  if (!goals) return fail(wrap(std::move(goals.error()), "delete tag goals"));
  KELVO_TRY(tx->commit());
  return *goals;
}

Result<> Store::SetTagColor(const std::string& tag, const std::string& color) {
  // The tag is not checked: a colour alone is enough for a tag to exist.
  if (!color.empty() && !ValidColor(color)) return fail(invalidColor(color));
  auto c = db_->acquire();
  if (color.empty()) {
    if (!c) return fail(wrap(std::move(c.error()), "delete tag color"));
    KELVO_TRY_WRAP((*c)->exec("DELETE FROM tag_colors WHERE tag = ?", tag), "delete tag color");
    return {};
  }
  if (!c) return fail(wrap(std::move(c.error()), "upsert tag color"));
  KELVO_TRY_WRAP((*c)->exec("INSERT INTO tag_colors (tag, color) VALUES (?, ?)"
                            " ON CONFLICT(tag) DO UPDATE SET color = excluded.color",
                            tag, color),
                 "upsert tag color");
  return {};
}

Result<std::map<std::string, std::string>> Store::ListTagColors() {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "query tag colors"));
  auto st = (*c)->prepare("SELECT tag, color FROM tag_colors");
  if (!st) return fail(wrap(std::move(st.error()), "query tag colors"));
  std::map<std::string, std::string> colors;
  for (;;) {
    auto row = st->step();
    if (!row) return fail(wrap(std::move(row.error()), "iterate tag colors"));
    if (!*row) return colors;
    colors[st->text(0)] = st->text(1);
  }
}

}  // namespace kelvo::store

// Tag lookups that run on a pooled connection or inside a transaction, so
// that a decision and the writes that follow it see the same rows.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace kelvo::store {

namespace db {
class Conn;
}

// The written form a new use of `tag` should take: trimmed, and spelled like
// an existing tag that differs from it only in the case of the ASCII
// letters. The empty tag (no tag) stays empty.
Result<std::string> canonicalTag(db::Conn& conn, std::string_view tag);

// Whether anything uses exactly this tag: an application, a website, a tag
// goal or a tag colour.
Result<bool> tagUsed(db::Conn& conn, std::string_view tag);

}  // namespace kelvo::store

// Renaming, recolouring and removing tags.
#include <optional>

#include <boost/json/object.hpp>

#include "api/json.h"
#include "api/server.h"
#include "api/store_errors.h"
#include "base/unicode.h"
#include "store/errors.h"

namespace kelvo::api {

http::Response Server::updateTag(http::Request& r) {
  std::string tag(r.pathValue("tag"));
  if (tag.empty()) return writeError(400, Error("tag required"));
  std::optional<std::string> color, name;
  if (auto d = decodeJSON(r, BodyFields().add("color", color).add("name", name)); !d)
    return writeError(400, d.error());
  if (!color && !name) return writeError(400, Error("color or name required"));
  // Both checks come before the rename, so a refused request changes nothing.
  if (color && !store::ValidColor(*color)) return writeError(400, Error(store::ErrInvalidColor));
  // Only the trimmed name is checked and stored, so a name of only spaces becomes empty and is
  // refused.
  std::string_view newName = name ? unicode::trimSpace(*name) : std::string_view();
  if (name && newName.empty())
    return writeError(400, Error("a tag name is required").withCode("tag_name_required"));

  if (name) {
    auto renamed = store_.RenameTag(tag, newName);
    if (!renamed) return writeError(storeErrorStatus(renamed.error()), renamed.error());
    // RenameTag returns the name as stored. The colour step below uses it, so a request that both
    // renames and recolours sets the colour on the new tag rather than the old path name.
    tag = std::move(*renamed);
  }
  if (color) {
    if (auto done = store_.SetTagColor(tag, *color); !done)
      return writeError(storeErrorStatus(done.error()), done.error());
  }
  return noContent();
}

http::Response Server::deleteTag(http::Request& r) {
  std::string tag(r.pathValue("tag"));
  if (tag.empty()) return writeError(400, Error("tag required"));
  // The count of goals removed along with the tag is answered with 200, for example
  // {"goals_removed": 1}.
  auto goals = store_.DeleteTag(tag);
  if (!goals) return writeError(storeErrorStatus(goals.error()), goals.error());
  return writeJSON(200, boost::json::object{{"goals_removed", *goals}});
}

}  // namespace kelvo::api

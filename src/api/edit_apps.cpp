// Classifying and removing applications.
#include <boost/json/object.hpp>

#include "api/classification.h"
#include "api/json.h"
#include "api/server.h"
#include "api/store_errors.h"

namespace kelvo::api {

http::Response Server::updateApp(http::Request& r) {
  std::string name(r.pathValue("name"));
  if (name.empty()) return writeError(400, Error("app name required"));
  store::AppChange change;
  // A body that decodes but sets none of the four fields is refused on the next line, before the
  // store is touched.
  if (auto d = decodeJSON(r, classificationFields(change)); !d) return writeError(400, d.error());
  if (!anyClassification(change)) return writeError(400, Error("category, tag, title, or color required"));
  // The store's error picks the status through storeErrorStatus, and its text is sent as is.
  if (auto done = store_.UpdateApp(name, change); !done)
    return writeError(storeErrorStatus(done.error()), done.error());
  return noContent();
}

http::Response Server::deleteApp(http::Request& r) {
  std::string name(r.pathValue("name"));
  if (name.empty()) return writeError(400, Error("app name required"));
  // DeleteApp returns how many goals went with the application. That count is the whole answer,
  // for example {"goals_removed": 2}.
  auto goals = store_.DeleteApp(name);
  if (!goals) return writeError(storeErrorStatus(goals.error()), goals.error());
  return writeJSON(200, boost::json::object{{"goals_removed", *goals}});
}

}  // namespace kelvo::api

// Registering, classifying and removing website entries.
//
// New entries are cleaned of what a pasted address carries and held to the
// strict rules; existing ones are named exactly as stored, and without the
// strict rules, so entries from before them stay editable and removable.
#include "api/classification.h"
#include "api/json.h"
#include "api/server.h"
#include "api/store_errors.h"
#include "api/website_entry.h"

namespace kelvo::api {
namespace {

constexpr HostRules kNewEntry{.wildcards = true, .strict = true};
constexpr HostRules kExistingEntry{.wildcards = true, .strict = false};

// A request may leave its body out altogether.
bool announcesBody(const http::Request& r) {
  return r.bodyTooLarge || !r.body.empty() || !r.header("Transfer-Encoding").empty();
}

}  // namespace

http::Response Server::addWebsite(http::Request& r) {
  auto entry = normalizeWebsiteEntry(cleanPastedWebsite(r.pathValue("host")), kNewEntry);
  if (!entry) return writeError(400, entry.error());
  store::WebsiteChange change;
  if (announcesBody(r)) {
    if (auto d = decodeJSON(r, classificationFields(change)); !d) return writeError(400, d.error());
  }
  if (auto done = store_.AddWebsite(*entry, change); !done)
    return writeError(storeErrorStatus(done.error()), done.error());
  http::Response created;
  created.status = 201;
  return created;
}

http::Response Server::updateWebsite(http::Request& r) {
  auto entry = normalizeWebsiteEntry(r.pathValue("host"), kExistingEntry);
  if (!entry) return writeError(400, entry.error());
  store::WebsiteChange change;
  if (auto d = decodeJSON(r, classificationFields(change)); !d) return writeError(400, d.error());
  if (!anyClassification(change)) return writeError(400, Error("category, tag, title, or color required"));
  if (auto done = store_.UpdateWebsite(*entry, change); !done)
    return writeError(storeErrorStatus(done.error()), done.error());
  return noContent();
}

http::Response Server::deleteWebsite(http::Request& r) {
  auto entry = normalizeWebsiteEntry(r.pathValue("host"), kExistingEntry);
  if (!entry) return writeError(400, entry.error());
  if (auto done = store_.DeleteWebsite(*entry); !done)
    return writeError(storeErrorStatus(done.error()), done.error());
  return noContent();
}

}  // namespace kelvo::api

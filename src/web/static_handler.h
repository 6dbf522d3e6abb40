// The dashboard's static files, served from a read-only tree behind the
// catch-all "/" route.
//
// GET and HEAD of a file: Cache-Control "public, max-age=31536000,
// immutable" under "assets/" (their names carry content hashes), "no-cache"
// elsewhere (revalidated by entity tag); a gzip form for text files, chosen
// by Accept-Encoding; conditional and range requests (serve_content.h).
// There is no single-page fallback: a name that is no file is a 404. A path
// ending in "/" (other than "/") is a 404, and a directory named without the
// slash is redirected to it, so directories are never listed. Other methods
// get the plain file server's answer: the file as is, without caching
// headers or compression.
#pragma once

#include "http/handler.h"
#include "web/assets.h"
#include "web/tree.h"

namespace kelvo::web {

class StaticFiles {
 public:
  explicit StaticFiles(Tree tree);
  http::Response serve(const http::Request& request) const;

 private:
  http::Response serveFile(const http::Request& request, const std::string& name) const;

  Tree tree_;
  AssetTable assets_;
};

// The handler over the built-in tree (appTree).
http::Handler Handler();

// The request accepts gzip: its Accept-Encoding names "gzip" (any case)
// with no q parameter of zero ("q=0", "q=0.0", "q=0.00", "q=0.000").
bool acceptsGzip(const http::Request& request);

}  // namespace kelvo::web

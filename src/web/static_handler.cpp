/*
 * Serves the dashboard's files from a Tree. serve cleans the request path into a tree name. For
 * GET and HEAD of a name the AssetTable knows, it adds caching headers, an optional gzip body and
 * an entity tag; everything else goes to serveFile. Both paths finish in serveContent for
 * conditional and range handling. Handler shares one const StaticFiles across every call of the
 * handler it returns.
 */
#include "web/static_handler.h"

#include <memory>
#include <vector>

#include "base/strings.h"
#include "web/content_type.h"
#include "web/serve_content.h"

namespace kelvo::web {
namespace {

constexpr std::string_view kNotFound = "404 page not found";

// The decoded path with "." and ".." resolved and empty segments dropped,
// without a leading "/"; the root is "index.html".
std::string cleanName(const http::Request& request) {
  std::vector<std::string_view> parts;
  for (const std::string& segment : request.segments)
    for (std::string_view part : str::split(segment, '/')) {  // an encoded "/" separates too
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        // A ".." at the top is dropped, so the name never climbs above the tree: the segments a,
        // .., .., b give "b".
        if (!parts.empty()) parts.pop_back();
        continue;
      }
      parts.push_back(part);
    }
  if (parts.empty()) return "index.html";
  std::string name;
  for (auto p : parts) {
    if (!name.empty()) name += '/';
    name += p;
  }
  return name;
}

}  // namespace

bool acceptsGzip(const http::Request& request) {
  for (std::string_view element : str::split(request.header("Accept-Encoding"), ',')) {
    size_t semi = element.find(';');
    // The first element naming gzip decides; any later one is never looked at.
    if (!str::equalsIgnoreAsciiCase(str::trim(element.substr(0, semi)), "gzip")) continue;
    if (semi == std::string_view::npos) return true;
    std::string params;
    for (char c : str::trim(element.substr(semi + 1)))
      if (c != ' ') params += c;
    // Spaces are removed first, so "gzip; q = 0" is refused and "gzip;q=0.5" is accepted.
    return params != "q=0" && params != "q=0.0" && params != "q=0.00" && params != "q=0.000";
  }
  return false;
}

// assets_ is built from tree_, which is declared before it in the class and so already holds the
// moved tree.
StaticFiles::StaticFiles(Tree tree) : tree_(std::move(tree)), assets_(tree_) {}

http::Response StaticFiles::serve(const http::Request& request) const {
  if (!request.pathValid) return http::plainText(404, kNotFound);
  std::string path = request.decodedPath();
  if (path != "/" && path.ends_with('/')) return http::plainText(404, kNotFound);
  std::string name = cleanName(request);
  if (request.method != "GET" && request.method != "HEAD") return serveFile(request, name);
  const Asset* asset = assets_.load(name);
  if (!asset) return serveFile(request, name);

  http::Response resp;
  resp.headers.set("Cache-Control", name.starts_with("assets/") ? "public, max-age=31536000, immutable" : "no-cache");
  resp.headers.set("Content-Type", asset->contentType);
  std::string_view body = asset->raw;
  std::string_view etag = asset->etag;
  // Vary is added whenever a gzip form exists, even when the plain form is sent, because the
  // choice depended on Accept-Encoding.
  if (asset->compressGzip) {
    resp.headers.add("Vary", "Accept-Encoding");
    if (acceptsGzip(request)) {
      resp.headers.set("Content-Encoding", "gzip");
      body = asset->gz;
      // Each encoding has its own tag, so a copy cached in one encoding never validates against
      // the other.
      etag = asset->etagGz;
    }
  }
  // The ETag is set before serveContent runs so that a 304 still carries it.
  resp.headers.set("ETag", etag);
  return serveContent(request, std::move(resp), body, etag);
}

// The plain file server: what this handler does not serve itself.
http::Response StaticFiles::serveFile(const http::Request& request, const std::string& name) const {
  if (auto bytes = tree_.file(name)) {
    http::Response resp;
    resp.headers.set("Content-Type", contentTypeFor(name, *bytes));
    // With an empty tag no If-Match or If-None-Match tag can match, and any If-Range drops the
    // range.
    return serveContent(request, std::move(resp), *bytes, "");
  }
  if (tree_.isDir(name)) {
    http::Response resp;
    resp.status = 301;
    std::string location = "/" + name + "/";
    if (!request.rawQuery.empty()) location += "?" + request.rawQuery;
    resp.headers.set("Location", location);
    return resp;
  }
  return http::plainText(404, kNotFound);
}

http::Handler Handler() {
  auto files = std::make_shared<const StaticFiles>(appTree());
  // The handler holds a shared pointer, so the files live as long as any copy of it.
  return [files](http::Request& request) { return files->serve(request); };
}

}  // namespace kelvo::web

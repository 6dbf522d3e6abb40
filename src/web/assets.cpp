/*
 * Prepares each static file's served form lazily. The table records every tree file's raw bytes
 * when it is built. load then runs fill once per entry to add its entity tag, its Content-Type
 * and, for text extensions, a gzip copy that is kept only when smaller.
 */
#include "web/assets.h"

#include <openssl/evp.h>

#include <array>

#include "base/strings.h"
#include "web/content_type.h"
#include "web/gzip.h"

namespace kelvo::web {
namespace {

constexpr std::array<std::string_view, 7> kTextExtensions = {".js", ".css", ".map", ".svg", ".txt", ".html", ".json"};
// Entity tags use the first 12 digest bytes, which gives 24 hex characters between the quotes.
constexpr size_t kTagBytes = 12;

void fill(Asset& a, std::string_view name, std::string_view bytes) {
  a.raw = bytes;
  a.etag = etagOf(bytes, "");
  a.contentType = contentTypeFor(name, bytes);
  if (!hasTextExtension(name)) return;
  auto gz = gzipBest(bytes);
  // A failed or non-shrinking compression leaves compressGzip false, so only the raw form is
  // served. For example, a 10-byte file whose gzip form is 30 bytes gets no gzip copy.
  if (!gz || gz->size() >= bytes.size()) return;
  a.gz = std::move(*gz);
  a.etagGz = etagOf(bytes, "-gz");
  a.compressGzip = true;
}

}  // namespace

bool hasTextExtension(std::string_view name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a directory, so "a.d/readme" has no extension. The
  // comparison is case-sensitive, so "x.JS" is not text here.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  std::string_view ext = name.substr(dot);
  for (auto e : kTextExtensions)
    if (e == ext) return true;
  return false;
}

std::string etagOf(std::string_view content, std::string_view suffix) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(content.data(), content.size(), digest, &len, EVP_sha256(), nullptr);
  return "\"" + str::hexLower(digest, kTagBytes) + std::string(suffix) + "\"";
}

AssetTable::AssetTable(const Tree& tree) {
  for (const auto& [name, bytes] : tree.files()) {
    auto entry = std::make_unique<Entry>();
    entry->asset.raw = bytes;
    entries_.emplace(name, std::move(entry));
  }
}

const Asset* AssetTable::load(std::string_view name) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return nullptr;
  Entry& e = *it->second;
  // call_once makes racing first requests fill the entry exactly once, and later callers read the
  // filled asset without taking a lock.
  std::call_once(e.once, [&] { fill(e.asset, it->first, e.asset.raw); });
  return &e.asset;
}

}  // namespace kelvo::web

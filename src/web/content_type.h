// The Content-Type of a served file: by its extension, or, when the
// extension names no type, sniffed from its first 512 bytes (so a ".gz" font
// is typed as gzip data).
#pragma once

#include <string>
#include <string_view>

namespace kelvo::web {

std::string contentTypeFor(std::string_view name, std::string_view content);

// The type the first bytes of `content` show: well-known signatures (HTML,
// XML, PDF, images, fonts, archives), else "text/plain; charset=utf-8" for
// content without binary bytes and "application/octet-stream" otherwise.
std::string sniffContentType(std::string_view content);

}  // namespace kelvo::web

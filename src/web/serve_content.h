// Serving one representation of a file with the usual conditional and
// range handling:
// - If-Match (strong) and If-None-Match (weak) against `etag`: a matching
//   If-None-Match answers GET and HEAD with 304 and no body, other methods
//   with 412; a failed If-Match answers 412;
// - Range "bytes=…" (honoured only while If-Range, when present, names the
//   same strong tag): one range gives 206 with Content-Range, several give
//   a multipart/byteranges body, none satisfiable gives 416; ranges that
//   together exceed the file are ignored;
// - Accept-Ranges "bytes" on full and partial answers.
// `resp` carries the headers set beforehand (Content-Type, ETag,
// Cache-Control, Vary, Content-Encoding). `content` must outlive the
// response. No Last-Modified time is involved.
#pragma once

#include <string_view>

#include "http/request.h"
#include "http/response.h"

namespace kelvo::web {

http::Response serveContent(const http::Request& request, http::Response resp, std::string_view content,
                            std::string_view etag);

}  // namespace kelvo::web

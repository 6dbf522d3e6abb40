/*
 * Compresses a whole buffer to gzip with a single deflate call. The output buffer is sized by
 * deflateBound so that one Z_FINISH can complete the stream.
 */
#include "web/gzip.h"

#include <zlib.h>

namespace kelvo::web {

std::optional<std::string> gzipBest(std::string_view data) {
  z_stream zs{};
  // 15 window bits plus 16: a gzip header and trailer around the deflate data.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  // Sized to the largest output the stream can produce for this input, then shrunk to total_out
  // once deflate returns.
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  // Any result other than Z_STREAM_END means the stream did not finish, and the partial output is
  // discarded.
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace kelvo::web

/*
 * Builds the plain-text refusal used by the router and the server, its body always ending in a
 * line feed.
 */
#include "http/response.h"

namespace kelvo::http {

Response plainText(int status, std::string_view message) {
  Response r;
  r.status = status;
  r.headers.set("Content-Type", "text/plain; charset=utf-8");
  r.headers.set("X-Content-Type-Options", "nosniff");
  std::string body(message);
  body += '\n';
  r.body = std::move(body);
  return r;
}

}  // namespace kelvo::http

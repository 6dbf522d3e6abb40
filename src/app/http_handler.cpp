/*
 * Wraps the router from the inside out, so the last wrapper applied, the security headers, is the
 * first to see a request.
 */
#include "app/http_handler.h"

#include "api/guards.h"
#include "config/config.h"

namespace kelvo::app {

http::Handler httpHandler(http::Handler inner, const AccessLayer& access, std::string_view listenAddr,
                          std::string_view port) {
  bool loopback = config::IsLoopbackAddr(listenAddr);
  std::string p(port);
  http::Handler h = std::move(inner);
  // Off loopback, the access layer gets an empty canonical host and no host check is added.
  if (access) h = access(loopback ? "localhost:" + p : "", std::move(h));
  h = api::OriginCheck(std::move(h));
  if (loopback) h = api::HostCheck({"localhost:" + p, "127.0.0.1:" + p, "[::1]:" + p}, std::move(h));
  return api::SecurityHeaders(std::move(h));
}

}  // namespace kelvo::app

// The request handler of the local web service: the router inside the fixed
// stack of guards. A request passes, from the outside in: security headers,
// host check (only on a loopback listen address), origin check, access
// control (when on), routing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "http/handler.h"

namespace kelvo::app {

// Access control as it plugs into the stack: given the canonical host
// ("localhost:<port>" on a loopback listen address, else "") and the next
// handler, returns the wrapped handler.
using AccessLayer = std::function<http::Handler(std::string canonicalHost, http::Handler next)>;

// `listenAddr` is the configured address, `port` the port actually listened
// on; the allowed hosts are "localhost:", "127.0.0.1:" and "[::1]:" with it.
// An empty `access` leaves access control out.
http::Handler httpHandler(http::Handler inner, const AccessLayer& access, std::string_view listenAddr,
                          std::string_view port);

}  // namespace kelvo::app

// Access control inside the guard stack: the sign-in routes under "/auth",
// and the check every other request passes.
//
// A request is admitted by the token (Authorization: Bearer), by the
// session cookie, or, on the browser-extension routes, without either. A
// connection that does not come from a process of this user is refused
// unless it presents the token: another account's browser sends its
// localhost cookies to every port, so the cookie alone must not admit it.
// A connection whose owner cannot be established is treated the same way.
#pragma once

#include <string>

#include "access/access.h"
#include "http/handler.h"

namespace kelvo::access {

// `canonicalHost` is "localhost:<port>" on a loopback listen address, else
// empty. `access` must outlive the handler.
http::Handler Middleware(Access& access, std::string canonicalHost, http::Handler next);

}  // namespace kelvo::access

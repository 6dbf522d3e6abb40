// A handler turns a request into a response. Guards and middleware are
// functions from a handler to a handler; the router fills the request's
// route values, which is why a handler may change the request it is given.
#pragma once

#include <functional>

#include "http/request.h"
#include "http/response.h"

namespace kelvo::http {

using Handler = std::function<Response(Request&)>;

}  // namespace kelvo::http

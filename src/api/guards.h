// The request guards that wrap every handler of the local web service.
// They keep no state between requests and log nothing; their refusals use
// the plain-text form (http::plainText).
//
// - SecurityHeaders: the outermost layer; sets Content-Security-Policy,
//   X-Frame-Options, X-Content-Type-Options and Referrer-Policy on every
//   response, refusals included.
// - HostCheck: on a loopback listen address the Host header must be,
//   byte for byte, one of the allowed hosts; otherwise 403 "host not
//   allowed". This shuts out DNS-rebinding pages.
// - OriginCheck: a state-changing request (any method but GET, HEAD and
//   OPTIONS) with a non-empty Origin must come from an allowed origin;
//   otherwise 403 "origin not allowed".
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "http/handler.h"

namespace kelvo::api {

// The routes the browser extensions post to; their origins are admitted
// there and nowhere else.
bool isExtensionRoute(const http::Request& request);

http::Handler SecurityHeaders(http::Handler next);
http::Handler HostCheck(std::set<std::string, std::less<>> allowedHosts, http::Handler next);
http::Handler OriginCheck(http::Handler next);

// Whether a state-changing request with this Origin may pass:
// - an extension scheme (chrome-extension, moz-extension,
//   safari-web-extension) only on the extension routes;
// - http or https when the origin's host and port equal the Host header,
//   or when both name a loopback host ("::1", "127.0.0.1", "localhost") on
//   the same port (a page from 127.0.0.1 may post to localhost);
// - nothing else: no other scheme, no origin without a host ("null").
bool originAllowed(std::string_view origin, const http::Request& request);

struct HostAndPort {
  std::string host;
  std::string port;
};
// "host:port" or "[host]:port", split at the last colon; nullopt when the
// text has no port or stray colons or brackets.
std::optional<HostAndPort> splitHostPort(std::string_view hostPort);

// Splits at the last colon ("[v6]:port" too). Without a port the host is the
// whole text with brackets trimmed from both ends, and the port is "443" for
// the scheme "https", else "80".
HostAndPort splitHostPortDefault(std::string_view hostPort, std::string_view scheme);

}  // namespace kelvo::api

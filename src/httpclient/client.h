// A small outgoing HTTP client: one request, a whole-request time limit, no
// redirects followed, the body capped so a misbehaving peer cannot fill
// memory.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace kelvo::httpclient {

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds timeout{5000};
  size_t maxBodyBytes = 1 << 20;
};

struct Response {
  long status = 0;
  std::string body;
};

// Fails when no response arrived (refused, timed out, too large a body).
Result<Response> send(const Request& request);

}  // namespace kelvo::httpclient

// A real HTTP client for tests (libcurl): one handle, so consecutive
// requests reuse the connection while the server keeps it alive. Response
// bodies are returned exactly as sent (no decoding of Content-Encoding).
// Also raw loopback sockets for what a well-behaved client never does.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo::testing {

struct HttpReply {
  long status = 0;  // 0 when no response arrived
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  // The first value of `name` (any case), "" when absent.
  std::string header(std::string_view name) const;
  bool has(std::string_view name) const;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // `headers` are "Name: value" lines; "Name:" removes one curl would send.
  HttpReply request(const std::string& method, const std::string& url, const std::vector<std::string>& headers = {},
                    const std::string& body = "");
  HttpReply get(const std::string& url, const std::vector<std::string>& headers = {}) {
    return request("GET", url, headers);
  }

 private:
  void* curl_;
};

// A plain TCP connection to 127.0.0.1:port; -1 on failure.
int connectLoopback(int port);
// Everything the peer sends until it closes or `limit` passes; `closed`
// tells which.
std::string readUntilClosed(int fd, std::chrono::milliseconds limit, bool* closed);

}  // namespace kelvo::testing

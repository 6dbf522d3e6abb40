/*
 * Wraps one libcurl easy handle per client. request() resets the handle, sets its options, sends
 * body chunks through onBody into reply.body and header lines through onHeader into reply.headers,
 * and reads the status only when the transfer succeeded. connectLoopback and readUntilClosed work
 * on raw sockets for tests that bypass curl.
 */
#include "support/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "base/strings.h"

namespace kelvo::testing {
namespace {

// Returning the full byte count tells curl the chunk was taken; any other count aborts the
// transfer.
size_t onBody(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

// curl calls this once per header line, including the status line and the blank line that ends the
// block; that blank line has no colon and is skipped. Clearing on each status line keeps only the
// final block's headers.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto* reply = static_cast<HttpReply*>(user);
  std::string_view line(data, size * n);
  if (line.starts_with("HTTP/")) {
    reply->headers.clear();  // a new header block (after "100 Continue")
    return size * n;
  }
  size_t colon = line.find(':');
  if (colon != std::string_view::npos)
    reply->headers.emplace_back(str::asciiLower(line.substr(0, colon)), std::string(str::trim(line.substr(colon + 1))));
  return size * n;
}

}  // namespace

// Linear scan returning the first match; header() and has() both ignore ASCII case.
std::string HttpReply::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (str::equalsIgnoreAsciiCase(k, name)) return v;
  return "";
}

bool HttpReply::has(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (str::equalsIgnoreAsciiCase(k, name)) return true;
  return false;
}

// curl_global_init runs once per process through call_once; each client then owns its own easy
// handle.
HttpClient::HttpClient() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  curl_ = curl_easy_init();
}

HttpClient::~HttpClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

HttpReply HttpClient::request(const std::string& method, const std::string& url,
                              const std::vector<std::string>& headers, const std::string& body) {
  CURL* c = static_cast<CURL*>(curl_);
  // Reset clears the previous request's options but keeps the handle's connections, so keep-alive
  // reuse still works.
  curl_easy_reset(c);
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  HttpReply reply;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // "*" disables proxies for every host, so proxy environment variables cannot divert loopback
  // requests.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 20000L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &reply);
  // HEAD goes through NOBODY. A custom "HEAD" verb alone would still wait for a response body.
  if (method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (!body.empty()) {
    // curl keeps a pointer to body's buffer without copying it; body is a caller reference that
    // outlives perform. The explicit size lets the body contain NUL bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  // On any transfer failure, status stays 0.
  if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  // The header list is freed only after perform, since curl uses it during the transfer.
  curl_slist_free_all(list);
  return reply;
}

int connectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Each pass polls with only the time left, so the deadline holds across partial reads. A poll
// time-out or interruption loops back to check the deadline. recv returning 0 (orderly close) or
// an error both count as closed.
std::string readUntilClosed(int fd, std::chrono::milliseconds limit, bool* closed) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + limit;
  *closed = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return out;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      *closed = true;
      return out;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace kelvo::testing

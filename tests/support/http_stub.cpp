/*
 * The constructor binds a loopback socket to port 0, reads back the port the kernel chose, and
 * starts serve() on a thread. serve() handles one connection at a time: it reads up to the end of
 * the headers, records the request under the mutex, sends the fixed response and closes. The
 * destructor sets done_, and the thread notices within one 50 ms poll before being joined.
 */
#include "support/http_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kelvo::testing {

HttpStub::HttpStub(int status, std::string body) : status_(status), body_(std::move(body)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the kernel pick a free port, which getsockname reads back.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0)
    throw std::runtime_error("stub listen failed");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

HttpStub::~HttpStub() {
  done_ = true;
  thread_.join();
  ::close(listenFd_);
}

std::string HttpStub::lastRequest() const {
  std::lock_guard lock(mu_);
  return last_;
}

void HttpStub::serve() {
  while (!done_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The short poll lets the loop see done_ promptly instead of blocking in accept.
    if (::poll(&p, 1, 50) <= 0) continue;
    int c = ::accept(listenFd_, nullptr, nullptr);
    if (c < 0) continue;
    std::string req;
    char buf[4096];
    // Reading stops once the blank line after the headers arrives, so a recorded request holds
    // only whatever body bytes came in the same reads.
    while (req.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<size_t>(n));
    }
    {
      // lastRequest() reads last_ from the test thread, hence the lock.
      std::lock_guard lock(mu_);
      last_ = req;
    }
    std::string resp = "HTTP/1.1 " + std::to_string(status_) + " Stub\r\nContent-Type: application/json\r\n" +
                       "Content-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
    ::send(c, resp.data(), resp.size(), MSG_NOSIGNAL);
    ::close(c);
  }
}

}  // namespace kelvo::testing

// A one-route HTTP server on a free loopback port that answers every
// request with a fixed status and body, and remembers the last request.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace kelvo::testing {

class HttpStub {
 public:
  HttpStub(int status, std::string body);
  ~HttpStub();
  int port() const { return port_; }
  std::string lastRequest() const;

 private:
  void serve();
  int listenFd_ = -1;
  int port_ = 0;
  int status_;
  std::string body_;
  std::atomic<bool> done_{false};
  mutable std::mutex mu_;
  std::string last_;
  std::thread thread_;
};

}  // namespace kelvo::testing

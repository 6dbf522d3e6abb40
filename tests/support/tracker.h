// The real tracker as a child process with a data home of its own, on a
// free loopback port, and requests to it as a token holder sends them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/http_client.h"
#include "support/process.h"

namespace kelvo::testing {

class Tracker {
 public:
  // Starts `kelvo --login` with XDG_DATA_HOME `home` and KELVO_HTTP_ADDR
  // 127.0.0.1:0 (`env` adds or overrides variables), and waits until it
  // listens and its token file is complete. Use with ASSERT_NO_FATAL_FAILURE.
  void start(const std::string& home, const std::map<std::string, std::string>& env = {});
  // SIGTERM, then the child's end; expects exit status 0.
  ProcessResult stop();
  ~Tracker();

  bool running() const { return child_ != nullptr; }
  Child& child() { return *child_; }
  const std::string& port() const { return port_; }
  const std::string& token() const { return token_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + port_ + path; }
  std::string host() const { return "Host: localhost:" + port_; }
  std::string bearer() const { return "Authorization: Bearer " + token_; }

  // A request with the canonical Host and the token, on `client`'s
  // connection.
  HttpReply call(HttpClient& client, const std::string& method, const std::string& path,
                 const std::string& body = "", std::vector<std::string> headers = {}) const;

 private:
  std::unique_ptr<Child> child_;
  std::string port_, token_;
};

}  // namespace kelvo::testing

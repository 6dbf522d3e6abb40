// GET requests on one kept-alive connection, timed from the first byte
// sent to the last byte received.
#pragma once

#include <string>

#include "base/error.h"

namespace kelvo::bench {

struct Reply {
  std::string body;
  double ms = 0;
};

class KeepAliveClient {
 public:
  // Requests go to 127.0.0.1:`port` with Host "localhost:<port>" and the
  // token as a bearer.
  KeepAliveClient(int port, const std::string& token);
  ~KeepAliveClient();
  KeepAliveClient(const KeepAliveClient&) = delete;
  KeepAliveClient& operator=(const KeepAliveClient&) = delete;

  // Anything but 200 is an error.
  Result<Reply> get(const std::string& path);

 private:
  void* curl_;
  void* headers_;
  std::string base_;
  std::string body_;
};

}  // namespace kelvo::bench

// One HTTP response as handlers produce it. The server adds Content-Length
// and Connection, and leaves the body out for HEAD requests.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "http/headers.h"

namespace kelvo::http {

// Response bytes: owned by the response, or borrowed from storage that
// outlives the server (the embedded dashboard files and what is built from
// them once per run), so large files are sent without a copy.
class Body {
 public:
  Body() = default;
  Body(std::string owned) : owned_(std::move(owned)) {}  // implicit: a string is a body
  static Body borrowed(std::string_view bytes) {
    Body b;
    b.borrowed_ = bytes;
    b.isBorrowed_ = true;
    return b;
  }
  std::string_view view() const { return isBorrowed_ ? borrowed_ : std::string_view(owned_); }
  size_t size() const { return view().size(); }

 private:
  std::string owned_;
  std::string_view borrowed_;
  bool isBorrowed_ = false;
};

struct Response {
  int status = 200;
  Headers headers;
  Body body;
};

// The plain-text refusal: the status, Content-Type "text/plain;
// charset=utf-8", X-Content-Type-Options "nosniff" and the message followed
// by a line feed.
Response plainText(int status, std::string_view message);

}  // namespace kelvo::http

// Dashboard access control: who may use the dashboard and its API.
//
// A browser is admitted after redeeming a one-time code (60 s, single use,
// at most 32 live) for a session cookie; command-line clients present the
// secret token from the data directory. Cookie name and value are
// HMAC-SHA-256 derivations of the token, so deleting the token file signs
// every browser out. Token, cookie name and session never change after
// construction; the code map is guarded by a mutex, so one Access serves
// all request threads.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kelvo::access {

// The sign-in page's texts in the user's language.
struct Text {
  std::string Title, Body, Expired, Searching, Lang;
};
Text builtInText();

// One self-contained HTML page; `expired` adds the expired-link note.
std::string SignInPage(bool expired, const Text& text);

class Access {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  explicit Access(std::string token);

  // Reads (or on first start creates) the token file in `dataDir`.
  static Result<std::unique_ptr<Access>> Load(const std::string& dataDir);

  const std::string& cookieName() const { return cookieName_; }

  // A fresh one-time code; "" when the random source fails.
  std::string NewCode();
  std::string SignInURL(std::string_view base) { return std::string(base) + "/auth?code=" + NewCode(); }
  // Consumes the code; true when it existed and has not expired.
  bool redeem(std::string_view code);

  // The value of a Cookie header carries a valid session cookie.
  bool hasCookie(std::string_view cookieHeader) const;
  // The value of an Authorization header carries the token.
  bool hasBearer(std::string_view authorization) const;
  // The Set-Cookie header value that signs a browser in for a year.
  std::string setCookie() const;

  std::function<std::string(bool expired)> Page;
  Clock now = [] { return std::chrono::system_clock::now(); };

 private:
  std::string token_;
  std::string cookieName_;
  std::string session_;
  std::mutex mu_;
  std::map<std::string, std::chrono::system_clock::time_point, std::less<>> codes_;
};

}  // namespace kelvo::access

/*
 * Holds the dashboard's secret token and everything derived from it: a cookie name and a session
 * value from HMACs of the token under two fixed labels. It also issues and consumes one-time
 * sign-in codes. Load reads the token file, creating it exclusively on first start, before the
 * constructor derives the cookie values. NewCode and redeem share the codes_ map under mu_. The
 * cookie and bearer checks compare presented secrets with constantTimeEqual.
 */
#include "access/access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "access/crypto.h"
#include "base/files.h"
#include "base/strings.h"

namespace kelvo::access {
namespace {

// Fixed for all time: changing either signs every browser out.
constexpr std::string_view kIdentityLabel = "kelvo cookie identity v1";
constexpr std::string_view kSessionLabel = "kelvo session v1";

constexpr size_t kMaxCodes = 32;
constexpr auto kCodeLifetime = std::chrono::seconds(60);
constexpr size_t kMinTokenLength = 32;

// 32 random bytes give a 64-digit token. O_EXCL makes open fail rather than overwrite a file that
// appeared meanwhile. A write error and a close error are both collected, so close runs even after
// a short write.
Result<> createTokenFile(const std::string& path) {
  auto token = crypto::randomHex(32);
  if (!token) return fail(wrap(Error("random source failed"), "access: generate token"));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail(wrap(files::errnoError(errno), "access: create token file"));
  std::string content = *token + "\n";
  std::string problems;
  if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
    problems = std::strerror(errno ? errno : EIO);
  if (::close(fd) != 0) problems += (problems.empty() ? "" : "\n") + std::string(std::strerror(errno));
  if (!problems.empty()) return fail(wrap(Error(problems), "access: write token file"));
  return {};
}

// The cookies of a Cookie header: "a=1; b=2".
std::optional<std::string_view> firstCookie(std::string_view header, std::string_view name) {
  // Returns the first cookie whose name matches exactly, with case counted, and ignores later
  // duplicates. For example, header `x=1; kelvo_ab="v"` with name kelvo_ab gives v, with the
  // quotes stripped.
  for (auto part : str::split(header, ';')) {
    part = str::trim(part);
    size_t eq = part.find('=');
    if (eq == std::string_view::npos || part.substr(0, eq) != name) continue;
    std::string_view value = part.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::nullopt;
}

}  // namespace

// The cookie name is "kelvo_" plus the first 10 hex digits of HMAC(token, identity label). The
// session is the full 64-digit HMAC under the other label. Neither one reveals the token, and both
// change only when the token does.
Access::Access(std::string token)
    : token_(std::move(token)),
      cookieName_("kelvo_" + crypto::hmacHex(token_, kIdentityLabel).substr(0, 10)),
      session_(crypto::hmacHex(token_, kSessionLabel)) {}

Result<std::unique_ptr<Access>> Access::Load(const std::string& dataDir) {
  std::string path = files::join(dataDir, "token");
  auto content = files::readAll(path);
  // Only a missing file leads to creation; any other read error is reported. The file is read
  // again after creation so that a new token goes through the same trimming and length check.
  if (!content && is(content.error(), files::ErrNotExist)) {
    KELVO_TRY(createTokenFile(path));
    content = files::readAll(path);
  }
  if (!content) return fail(wrap(std::move(content.error()), "access: read token file"));
  ::chmod(path.c_str(), 0600);
  std::string_view token = str::trim(*content);
  // The minimum is 32 characters; a generated token has 64.
  if (token.size() < kMinTokenLength)
    return fail("access: token file " + str::quote(path) + " is too short; delete it to generate a new one");
  return std::make_unique<Access>(std::string(token));
}

std::string Access::NewCode() {
  // 16 bytes give 32 hex digits. On failure the empty code is returned, and redeem refuses an
  // empty code.
  auto code = crypto::randomHex(16);
  if (!code) return "";
  auto t = now();
  std::lock_guard lock(mu_);
  // Expired codes are purged first, so the cap of 32 counts only live codes. The map is ordered by
  // code, not by time, so the earliest expiry is found by a linear scan.
  std::erase_if(codes_, [&](const auto& kv) { return kv.second < t; });
  if (codes_.size() >= kMaxCodes) {
    auto oldest = codes_.begin();
    for (auto it = codes_.begin(); it != codes_.end(); ++it)
      if (it->second < oldest->second) oldest = it;
    codes_.erase(oldest);
  }
  codes_.emplace(*code, t + kCodeLifetime);
  return *code;
}

bool Access::redeem(std::string_view code) {
  if (code.empty()) return false;
  auto t = now();
  std::lock_guard lock(mu_);
  auto it = codes_.find(code);
  if (it == codes_.end()) return false;
  auto expiry = it->second;
  // The code is erased before its expiry is checked, so an expired code is consumed too and a
  // second try always fails. Because the comparison is <=, a code redeemed at exactly 60 s still
  // passes.
  codes_.erase(it);
  return t <= expiry;
}

bool Access::hasCookie(std::string_view cookieHeader) const {
  auto value = firstCookie(cookieHeader, cookieName_);
  return value && crypto::constantTimeEqual(*value, session_);
}

bool Access::hasBearer(std::string_view authorization) const {
  // Requires "Bearer " in any letter case followed by at least one character. The rest is trimmed
  // before it is compared with the token.
  if (authorization.size() <= 7 || !str::equalsIgnoreAsciiCase(authorization.substr(0, 7), "Bearer ")) return false;
  return crypto::constantTimeEqual(str::trim(authorization.substr(7)), token_);
}

std::string Access::setCookie() const {
  // 31536000 s is 365 days. HttpOnly keeps the cookie away from page scripts, and SameSite=Strict
  // keeps it off cross-site requests.
  return cookieName_ + "=" + session_ + "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict";
}

}  // namespace kelvo::access

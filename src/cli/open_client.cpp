/*
 * Implements `kelvo open`. It finds the data directory, checks through the lock file and the port
 * file that a tracker is running, and reads the access token. With no token file it shows the bare
 * dashboard address. Otherwise it checks that every loopback listener on the port belongs to the
 * current user before POSTing the token to /auth/code, then turns a 32-hex-digit code from the
 * reply into a sign-in link. show either prints the link or opens it in the browser.
 */
#include "cli/open_client.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <cstdio>

#include "access/files.h"
#include "base/files.h"
#include "base/strings.h"
#include "config/config.h"
#include "httpclient/client.h"
#include "platform/platform.h"
#include "platform/tcp_owner.h"
#include "singleinstance/lock.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kNotRunning = "Kelvo doesn't seem to be running (start it first)";

bool isCode(std::string_view s) {
  // Exactly 32 lower-case hex digits; upper-case letters are rejected.
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The code from the tracker's {"code": "..."} reply, or "" when the reply is
// not that shape. Only the tracker's own code form is accepted: the code is
// pasted into a link that the browser opens.
std::string codeFrom(const std::string& body) {
  boost::system::error_code ec;
  boost::json::value v = boost::json::parse(body, ec);
  if (ec || !v.is_object()) return "";
  const auto* code = v.as_object().if_contains("code");
  if (!code || !code->is_string()) return "";
  std::string_view s = code->as_string();
  return isCode(s) ? std::string(s) : "";
}

}  // namespace

Result<> show(const std::string& link, bool print) {
  if (print) {
    std::printf("%s\n", link.c_str());
    std::fflush(stdout);
    return {};
  }
  if (auto r = platform::openURL(link); !r)
    return fail("couldn't open a browser (" + r.error().message() +
                "); run `kelvo open --print` and open the link yourself");
  std::printf("Opening the Kelvo dashboard in your browser…\n");
  std::fflush(stdout);
  return {};
}

Result<> runOpen(const std::vector<std::string>& options) {
  bool print = false;
  for (const auto& o : options) {
    if (o == "-p" || o == "--print") print = true;
    else return fail("unknown option " + str::quote(o));
  }

  auto dir = config::DataDir();
  if (!dir) return fail(std::move(dir.error()));

  auto running = singleinstance::Running(files::join(*dir, "kelvo.lock"));
  // Only a definite "not running" stops here; when the lock state is unknown, the port file
  // decides.
  if (running.known && !running.running) return fail(std::string(kNotRunning));

  auto port = access::ReadPort(*dir);
  if (!port) {
    // A missing port file means no tracker has started; other read errors are reported with their
    // cause.
    if (is(port.error(), files::ErrNotExist)) return fail(std::string(kNotRunning));
    return fail(wrap(std::move(port.error()), "read port file"));
  }
  std::string base = "http://localhost:" + std::to_string(*port);

  auto token = access::ReadToken(*dir);
  if (!token) {
    if (is(token.error(), files::ErrNotExist)) return show(base, print);
    return fail(wrap(std::move(token.error()), "read token file"));
  }

  // The token must only ever reach our own tracker: whatever listens on
  // the port has to belong to this user.
  auto owners = platform::loopbackListenerOwners(static_cast<uint16_t>(*port), platform::currentUid());
  if (!owners.found) return fail(std::string(kNotRunning));
  if (!owners.allOwnedBy)
    return fail("the program on port " + std::to_string(*port) +
                " belongs to another user; Kelvo's access token was not sent to it");

  httpclient::Request req;
  req.method = "POST";
  req.url = "http://127.0.0.1:" + std::to_string(*port) + "/auth/code";
  req.headers = {{"Authorization", "Bearer " + *token}};
  req.timeout = std::chrono::seconds(5);
  req.maxBodyBytes = 64 * 1024;
  auto resp = httpclient::send(req);
  // Any transport failure, a timeout included, is reported as not running.
  if (!resp) return fail(std::string(kNotRunning));

  // A 404 leads to the plain dashboard address, just as when there is no token file.
  if (resp->status == 404) return show(base, print);
  if (resp->status == 200) {
    std::string code = codeFrom(resp->body);
    if (code.empty()) return fail("unexpected reply from Kelvo");
    return show(base + "/auth?code=" + code, print);
  }
  // Any other status means something answered on the port but did not accept the request.
  return fail("Kelvo refused the request (status " + std::to_string(resp->status) +
              "); another program may be using port " + std::to_string(*port));
}

}  // namespace kelvo::cli

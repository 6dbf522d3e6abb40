// Sign-in and access control in the real tracker.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "base/files.h"
#include "http/listener.h"
#include "support/http_client.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tracker.h"

namespace kelvo {
namespace {

using testing::HttpClient;
using testing::HttpReply;

// The exact body of a JSON 401 for an API request made without sign-in.
constexpr const char* kSignInRequired = "{\"error\":\"sign-in required\"}\n";

// Starts one real tracker per test in a temporary home and offers helpers that build URLs, the
// canonical Host header and the bearer header from the port and token the tracker reports.
class Access : public ::testing::Test {
 protected:
  void start(std::map<std::string, std::string> extraEnv = {}) {
    ASSERT_NO_FATAL_FAILURE(tracker.start(home.path(), extraEnv));
    // Port and token are known only after start; the helpers below produce empty parts if called
    // before it.
    port = tracker.port();
    token = tracker.token();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + port + path; }
  std::string host() const { return "Host: localhost:" + port; }
  std::string bearer() const { return "Authorization: Bearer " + token; }

  // A fresh code through the route `kelvo open` uses.
  std::string newCode() {
    HttpClient c;
    HttpReply r = c.request("POST", url("/auth/code"), {host(), bearer()});
    std::smatch m;
    // The reply must be exactly one JSON member holding 32 lowercase hex digits followed by a
    // newline; the capture group is the code.
    EXPECT_TRUE(std::regex_match(r.body, m, std::regex("\\{\"code\":\"([0-9a-f]{32})\"\\}\n"))) << r.body;
    return m[1];
  }
  // Signs in with a code and returns the "name=value" cookie.
  std::string signIn() {
    HttpClient c;
    HttpReply r = c.get(url("/auth?code=" + newCode()), {host()});
    EXPECT_EQ(r.status, 302);
    std::string set = r.header("Set-Cookie");
    // Keeps the name=value part before the first ';' and drops the attributes, ready for a Cookie
    // header.
    return set.substr(0, set.find(';'));
  }

  testing::TempDir home;
  testing::Tracker tracker;
  std::string port, token;
};

TEST_F(Access, CodesGoOnlyToTokenHoldersWithoutAnOrigin) {
  start();
  HttpClient c;
  struct Case {
    std::string method;
    std::vector<std::string> headers;
    long status;
  } cases[] = {
      {"POST", {bearer()}, 200},
      {"POST", {"Authorization: bearer " + token}, 200},
      {"POST", {"Authorization: BEARER " + token + "   "}, 200},
      {"POST", {bearer(), "Origin: http://localhost:" + port}, 403},
      {"POST", {"Authorization: Bearer "}, 403},
      {"POST", {"Authorization: Bearer " + token + "0"}, 403},
      {"POST", {}, 403},
      {"GET", {bearer()}, 405},
  };
  for (auto& cs : cases) {
    // The canonical Host goes last, so headers.front() in the failure message is the case's own
    // first header, or the Host itself for the case with none.
    cs.headers.push_back(host());
    HttpReply r = c.request(cs.method, url("/auth/code"), cs.headers);
    EXPECT_EQ(r.status, cs.status) << cs.headers.front();
    if (cs.status == 403) EXPECT_EQ(r.body, "forbidden\n");
    if (cs.status == 200) EXPECT_EQ(r.header("Cache-Control"), "no-store");
  }
}

TEST_F(Access, SignInWithACodeOnTheCanonicalHost) {
  start();
  std::string code = newCode();
  HttpClient c;
  // A code sent on the non-canonical host is redirected to localhost with the same query and is
  // not used up, so the second request can still sign in with it.
  HttpReply moved = c.get(url("/auth?code=" + code), {"Host: 127.0.0.1:" + port});
  EXPECT_EQ(moved.status, 302);
  EXPECT_EQ(moved.header("Location"), "http://localhost:" + port + "/auth?code=" + code) << "not consumed";

  HttpReply in = c.get(url("/auth?code=" + code), {host()});
  EXPECT_EQ(in.status, 302);
  EXPECT_EQ(in.header("Location"), "/");
  std::string set = in.header("Set-Cookie");
  // Cookie name is kelvo_ plus 10 hex digits and its value 64 hex digits; Max-Age 31536000 is 365
  // × 86400 seconds, one year.
  EXPECT_TRUE(std::regex_match(set, std::regex("kelvo_[0-9a-f]{10}=[0-9a-f]{64}; Path=/; Max-Age=31536000; "
                                               "HttpOnly; SameSite=Strict")))
      << set;
  std::string cookie = "Cookie: " + set.substr(0, set.find(';'));

  // A spent code gets a 401 page, but a browser already holding the cookie is simply sent on to /.
  HttpReply again = c.get(url("/auth?code=" + code), {host()});
  EXPECT_EQ(again.status, 401);
  EXPECT_NE(again.body.find("That sign-in link has expired or was already used."), std::string::npos);
  HttpReply againSignedIn = c.get(url("/auth?code=" + code), {host(), cookie});
  EXPECT_EQ(againSignedIn.status, 302);
  EXPECT_EQ(againSignedIn.header("Location"), "/");

  HttpReply page = c.get(url("/"), {host(), cookie});
  EXPECT_EQ(page.status, 200);
  // Each visit to / sends the same Set-Cookie again, restarting its year.
  EXPECT_EQ(page.header("Set-Cookie"), set) << "a visit to / renews the cookie";
  HttpReply api = c.get(url("/api/nothing-here"), {host(), cookie});
  EXPECT_EQ(api.status, 404) << "signed in, the request reaches the routes";
  // /auth answers only GET.
  EXPECT_EQ(c.request("POST", url("/auth"), {host()}).status, 405);
}

TEST_F(Access, RequestsWithoutSignIn) {
  start();
  HttpClient c;
  // Without sign-in the API gets a JSON 401 and pages get an HTML 401; a request on the
  // non-canonical host is redirected first, keeping both path and query.
  HttpReply api = c.get(url("/api/dashboard"), {host()});
  EXPECT_EQ(api.status, 401);
  EXPECT_EQ(api.header("Content-Type"), "application/json");
  EXPECT_EQ(api.body, kSignInRequired);
  HttpReply page = c.get(url("/"), {host()});
  EXPECT_EQ(page.status, 401);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("<h1>This dashboard is private</h1>"), std::string::npos);
  HttpReply moved = c.get(url("/settings?x=1"), {"Host: 127.0.0.1:" + port});
  EXPECT_EQ(moved.status, 302);
  EXPECT_EQ(moved.header("Location"), "http://localhost:" + port + "/settings?x=1");
  // The bearer token is enough on its own, with no cookie.
  EXPECT_EQ(c.get(url("/api/health"), {host(), bearer()}).status, 200) << "the token admits";
  // The extension routes need no sign-in (their handlers arrive later; the
  // request reaches the routes, which do not know it yet).
  HttpReply tab = c.request("POST", url("/api/browser-tab"), {host(), "Content-Type: application/json"}, "{}");
  // The 404 shows the request got past access control and reached routing without any sign-in.
  EXPECT_EQ(tab.status, 404);
}

TEST_F(Access, CheckAnswersLoopbackOriginsWithCORS) {
  start();
  std::string cookie = "Cookie: " + signIn();
  HttpClient c;
  // A signed-in request from an http loopback origin gets {"ok":true} with that origin echoed back
  // and credentials allowed.
  HttpReply ok = c.get(url("/auth/check"), {host(), cookie, "Origin: http://localhost:3738"});
  EXPECT_EQ(ok.body, "{\"ok\":true}\n");
  EXPECT_EQ(ok.header("Access-Control-Allow-Origin"), "http://localhost:3738");
  EXPECT_EQ(ok.header("Access-Control-Allow-Credentials"), "true");
  // The https origin, sent without the cookie, gets {"ok":false} and no CORS headers at all.
  HttpReply https = c.get(url("/auth/check"), {host(), "Origin: https://localhost:3738"});
  EXPECT_EQ(https.body, "{\"ok\":false}\n");
  EXPECT_FALSE(https.has("Access-Control-Allow-Origin"));
}

TEST_F(Access, SignInPageSpeaksTheUsersLanguage) {
  // With LC_ALL and LC_MESSAGES empty, LANG alone picks the language of the sign-in page.
  start({{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
  HttpClient c;
  HttpReply page = c.get(url("/"), {host()});
  EXPECT_NE(page.body.find("<html lang=\"de\">"), std::string::npos);
  EXPECT_NE(page.body.find("<h1>Dieses Dashboard ist privat</h1>"), std::string::npos) << page.body;
}

// A request from a process of another account: run a client as "nobody".
TEST_F(Access, AnotherAccountIsRefusedEvenWithTheCookie) {
  // Switching to another account's uid and gid needs root, so the test is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
  start();
  std::string cookie = signIn();
  // Forks a child that runs as the other account, sends one raw HTTP/1.1 request carrying the
  // signed-in cookie, reads the whole response within five seconds and writes it to the pipe; the
  // parent collects it and checks the child exited with 0. Exit codes 3 and 4 mark a failed
  // account switch or a failed connect or send.
  auto ask = [&](const std::string& requestLine, const std::string& extra) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      // The group must be dropped first: once the uid is no longer root, setgid would be refused.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      int s = testing::connectLoopback(std::stoi(port));
      std::string req = requestLine + " HTTP/1.1\r\nHost: localhost:" + port + "\r\nCookie: " + cookie +
                        "\r\n" + extra + "Content-Length: 0\r\nConnection: close\r\n\r\n";
      if (s < 0 || ::send(s, req.data(), req.size(), 0) < 0) ::_exit(4);
      bool closed = false;
      std::string resp = testing::readUntilClosed(s, std::chrono::seconds(5), &closed);
      [[maybe_unused]] auto n = ::write(fds[1], resp.data(), resp.size());
      ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its own write end, so the read loop sees end-of-file once the child
    // writes and exits instead of waiting forever.
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return out;
  };
  // A valid cookie from another account is refused with this body on API and extension routes,
  // /auth/check answers false and / gives 401, while the bearer token still admits.
  const std::string other = "{\"error\":\"this Kelvo belongs to another account on this computer\"}\n";
  std::string api = ask("GET /api/dashboard", "");
  EXPECT_EQ(api.rfind("HTTP/1.1 403", 0), 0u) << api;
  EXPECT_TRUE(api.ends_with(other)) << api;
  std::string tab = ask("POST /api/browser-tab", "");
  EXPECT_EQ(tab.rfind("HTTP/1.1 403", 0), 0u) << tab;
  EXPECT_TRUE(tab.ends_with(other));
  EXPECT_TRUE(ask("GET /auth/check", "").ends_with("{\"ok\":false}\n"));
  std::string page = ask("GET /", "");
  EXPECT_EQ(page.rfind("HTTP/1.1 401", 0), 0u);
  EXPECT_EQ(ask("GET /api/health", "Authorization: Bearer " + token + "\r\n").rfind("HTTP/1.1 200", 0), 0u)
      << "the token still admits";
}

TEST_F(Access, ThePrintedLinkSignsARealBrowserIn) {
  // Needs a headless browser at that path, and is skipped without one.
  if (::access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
  start();
  // Runs `open --print` with the same XDG_DATA_HOME, and expects it to print a sign-in link
  // carrying the started tracker's port.
  auto open = testing::runProcess(testing::kelvoBinary(),
                                  {{"open", "--print"}, {{"XDG_DATA_HOME", home.path()}}, false});
  ASSERT_EQ(open.exitCode, 0) << open.err;
  ASSERT_TRUE(std::regex_match(open.out, std::regex("http://localhost:" + port + "/auth\\?code=[0-9a-f]{32}\n")))
      << open.out;
  // Drops the trailing newline so the browser gets the bare URL.
  std::string link = open.out.substr(0, open.out.size() - 1);
  testing::TempDir profile;
  // A throwaway profile and a DOM dump: if the link signs the browser in and the cookie holds on
  // the redirect to /, the dumped page is the dashboard rather than the private-dashboard page.
  auto browser = testing::runProcess(
      "/usr/bin/chromium",
      {{"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + profile.path(), "--dump-dom", link},
       {},
       false},
      std::chrono::seconds(60));
  EXPECT_EQ(browser.exitCode, 0) << browser.err;
  EXPECT_EQ(browser.out.find("This dashboard is private"), std::string::npos) << "still the sign-in page";
  EXPECT_NE(browser.out.find("<title>"), std::string::npos) << browser.out;
}

TEST(AccessPorts, TheDefaultAddressFallsBackToTheNextFreePort) {
  // Holding 3737 forces the tracker off its default port; the test is skipped unless 3738 or 3739
  // could be opened.
  auto busy = http::Listener::open("127.0.0.1:3737");
  if (!busy) GTEST_SKIP() << "port 3737 is in use on this machine";
  if (!http::Listener::open("127.0.0.1:3738") && !http::Listener::open("127.0.0.1:3739"))
    GTEST_SKIP() << "ports 3738 and 3739 are in use on this machine";
  testing::TempDir home;
  testing::ProcessOptions o;
  o.args = {"--login"};
  // An empty KELVO_HTTP_ADDR selects the default address, and the test reads from the
  // KELVO_TEST_OPENED file the URL that --login opened.
  o.env = {{"XDG_DATA_HOME", home.path()}, {"KELVO_HTTP_ADDR", ""}, {"KELVO_TEST_OPENED", home.file("opened")}};
  testing::Child tracker(testing::kelvoBinary(), o);
  // The port file is read only after the listening message, when it holds the chosen port and a
  // newline.
  ASSERT_TRUE(tracker.waitForErr("msg=listening")) << tracker.errSoFar();
  std::string port = *files::readAll(home.path() + "/kelvo/port");
  EXPECT_TRUE(port == "3738\n" || port == "3739\n") << port;
  tracker.signal(SIGTERM);
  EXPECT_EQ(tracker.wait().exitCode, 0);
  std::string opened = *files::readAll(home.file("opened"));
  // substr(0, 4) drops the newline from the four-digit port; the opened link must point at that
  // port.
  EXPECT_EQ(opened.rfind("http://localhost:" + port.substr(0, 4) + "/auth?code=", 0), 0u) << opened;
}

TEST(AccessPorts, AnAddressWithoutAPortEndsTheRun) {
  testing::TempDir home;
  auto r = testing::runProcess(testing::kelvoBinary(),
                               {{"--login"}, {{"XDG_DATA_HOME", home.path()}, {"KELVO_HTTP_ADDR", "127.0.0.1"}}, false});
  // An address with no port ends the run with exit code 1 and this message in stderr.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("run: invalid http addr \\\"127.0.0.1\\\": address 127.0.0.1: missing port in address"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace kelvo

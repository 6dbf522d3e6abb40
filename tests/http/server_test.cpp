// The real server on a free loopback port, with a real client.
#include "http/server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <vector>

#include "http/router.h"
#include "support/http_client.h"
#include "support/test_server.h"

namespace kelvo::http {
namespace {

using namespace std::chrono_literals;
using testing::connectLoopback;
using testing::HttpClient;
using testing::readUntilClosed;
using testing::TestServer;

// Wraps a body in a plain-text response for the handlers below, so the body alone shows what the
// server passed in.
Response text(std::string body) {
  Response r;
  r.headers.set("Content-Type", "text/plain");
  r.body = std::move(body);
  return r;
}

// Fails the test unless one send writes the whole buffer. MSG_NOSIGNAL makes a write to a closed
// peer return an error instead of raising SIGPIPE.
void sendAll(int fd, std::string_view data) { ASSERT_EQ(::send(fd, data.data(), data.size(), MSG_NOSIGNAL), static_cast<ssize_t>(data.size())); }

// Records every connection's states in order.
struct StateLog {
  // The mutex guards states because the hook may run on server threads while the test thread
  // reads.
  std::mutex mu;
  std::map<uint64_t, std::vector<ConnState>> states;
  void operator()(const ConnContext& c, ConnState s) {
    std::lock_guard lock(mu);
    states[c.id].push_back(s);
  }
  // of returns a copy. For an unknown id it inserts an empty entry, which count then includes.
  std::vector<ConnState> of(uint64_t id) {
    std::lock_guard lock(mu);
    return states[id];
  }
  size_t count() {
    std::lock_guard lock(mu);
    return states.size();
  }
};

TEST(Server, KeepsConnectionsAliveAndGivesEachRequestItsConnectionContext) {
  std::atomic<int> hookCalls = 0;
  auto log = std::make_shared<StateLog>();
  ServerOptions opts;
  // connContext runs once per connection, before its requests. Here it marks the peer SameUser,
  // and each request reads that through r.peer().
  opts.connContext = [&](ConnContext& c) {
    ++hookCalls;
    c.peer = PeerKind::SameUser;
  };
  opts.onConnState = [log](const ConnContext& c, ConnState s) { (*log)(c, s); };
  TestServer server(
      [](Request& r) {
        return text(std::to_string(r.conn->id) + " " + std::to_string(static_cast<int>(r.peer())) + " " +
                    r.conn->remoteAddr);
      },
      opts);

  HttpClient client;
  auto first = client.get(server.url("/a"));
  auto second = client.get(server.url("/b"));
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body, second.body) << "both requests rode one connection";
  EXPECT_EQ(first.body.substr(first.body.find(' ')), " 1 127.0.0.1");
  // A single hook call for two requests confirms that the client reused the connection.
  EXPECT_EQ(hookCalls, 1);

  // Shutdown closes the connection and so records the final Closed state before the log is read.
  ASSERT_TRUE(server.shutdown(5s));
  uint64_t id = std::stoull(first.body);
  // Each request moves the connection to Active and back to Idle: New, two Active/Idle pairs, then
  // Closed.
  EXPECT_EQ(log->of(id), (std::vector{ConnState::New, ConnState::Active, ConnState::Idle, ConnState::Active,
                                      ConnState::Idle, ConnState::Closed}));
}

TEST(Server, HeadGetsTheHeadersOfGet) {
  TestServer server([](Request&) { return text("twelve bytes"); });
  HttpClient client;
  // HEAD carries GET's Content-Length (12 for "twelve bytes") but no body. A stray body would be
  // read as the start of the next response on the same connection.
  auto head = client.request("HEAD", server.url("/"));
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), "12");
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(client.get(server.url("/")).body, "twelve bytes") << "the connection is still in step";
}

TEST(Server, ReadsBodiesOnlyUpToTheRouteLimit) {
  std::atomic<int> calls = 0;
  auto router = std::make_shared<Router>();
  router->handle("POST", "/small", [&](Request& r) { ++calls; return text("got " + std::to_string(r.body.size())); }, 16);
  router->handle("POST", "/large", [&](Request& r) { ++calls; return text("got " + std::to_string(r.body.size())); }, 1 << 20);
  ServerOptions opts;
  // The server asks the router for each request's limit before reading the body, so /small accepts
  // 16 bytes and /large 1 MiB.
  opts.bodyLimit = [router](const Request& r) { return router->bodyLimitFor(r); };
  TestServer server([router](Request& r) { return router->serve(r); }, opts);

  HttpClient client;
  EXPECT_EQ(client.request("POST", server.url("/small"), {}, std::string(16, 'x')).body, "got 16");
  EXPECT_EQ(client.request("POST", server.url("/large"), {}, std::string(1 << 20, 'x')).body, "got 1048576");
  EXPECT_EQ(calls, 2);

  // 17 bytes is one byte over the /small limit. The answer is 413 with Connection: close, so the
  // unread rest of the body is never taken as a new request.
  auto over = client.request("POST", server.url("/small"), {}, std::string(17, 'x'));
  EXPECT_EQ(over.status, 413);
  EXPECT_EQ(over.body, "request body too large\n");
  EXPECT_EQ(over.header("Connection"), "close");
  // A chunked body announces no length, yet 100 bytes against a 16-byte limit still get 413.
  auto chunked = client.request("POST", server.url("/small"), {"Transfer-Encoding: chunked"}, std::string(100, 'x'));
  EXPECT_EQ(chunked.status, 413);
  // 64 MiB announced and never sent: refused at once, nothing buffered.
  int fd = connectLoopback(server.port());
  sendAll(fd, "POST /small HTTP/1.1\r\nHost: x\r\nContent-Length: 67108864\r\n\r\n");
  bool closed = false;
  // readUntilClosed returns whatever arrived and reports through closed whether the server shut
  // the socket within 10s.
  std::string answer = readUntilClosed(fd, 10s, &closed);
  ::close(fd);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
  EXPECT_TRUE(closed);
  // The count is still 2, so no oversized request reached a handler.
  EXPECT_EQ(calls, 2);
}

TEST(Server, AnswersExpectContinueBeforeReadingTheBody) {
  TestServer server([](Request& r) { return text(r.body); });
  int fd = connectLoopback(server.port());
  // The client stops after the headers, so the server must send "100 Continue" before the body
  // arrives.
  sendAll(fd, "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n");
  char buf[256];
  ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  ASSERT_GT(n, 0);
  EXPECT_TRUE(std::string_view(buf, n).starts_with("HTTP/1.1 100 Continue\r\n"));
  sendAll(fd, "hello");
  n = ::recv(fd, buf, sizeof buf, 0);
  ::close(fd);
  ASSERT_GT(n, 0);
  std::string_view reply(buf, n);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  // The body echoed after the blank line shows that the 5 bytes were read after the interim reply.
  EXPECT_TRUE(reply.ends_with("\r\n\r\nhello")) << reply;
}

TEST(Server, DropsClientsThatAreSlowWithTheirHeadersOrIdleTooLong) {
  ServerOptions opts;
  // Both timeouts are 300ms, far below readUntilClosed's 10s, so any close comes from the server's
  // timers.
  opts.headerTimeout = 300ms;
  opts.idleTimeout = 300ms;
  TestServer server([](Request&) { return text("ok"); }, opts);

  struct Case {
    const char* name;
    std::string send;
  } cases[] = {
      {"never sends", ""},
      {"headers never finished", "GET / HTTP/1.1\r\nHost: x\r\n"},
      {"idle after a request", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
  };
  for (const auto& c : cases) {
    int fd = connectLoopback(server.port());
    if (!c.send.empty()) sendAll(fd, c.send);
    bool closed = false;
    std::string got = readUntilClosed(fd, 10s, &closed);
    ::close(fd);
    EXPECT_TRUE(closed) << c.name;
    // Only the third case completes a request, so only it sees "200 OK" before the idle close.
    EXPECT_EQ(got.find("200 OK") != std::string::npos, std::string(c.name) == "idle after a request") << c.name;
  }
}

TEST(Server, ShutdownClosesNeverUsedConnectionsAtOnce) {
  auto log = std::make_shared<StateLog>();
  ServerOptions opts;
  opts.onConnState = [log](const ConnContext& c, ConnState s) { (*log)(c, s); };
  TestServer server([](Request&) { return text("ok"); }, opts);
  int fd = connectLoopback(server.port());
  while (log->count() == 0) std::this_thread::sleep_for(5ms);

  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(server.shutdown(60s));
  // Finishing well under 30s against a 60s grace shows that the unused connection was closed at
  // once rather than waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "shutdown waited for the unused connection";
  bool closed = false;
  readUntilClosed(fd, 5s, &closed);
  ::close(fd);
  EXPECT_TRUE(closed);
}

TEST(Server, ShutdownLetsActiveRequestsFinish) {
  std::promise<void> entered, release;
  auto released = release.get_future().share();
  TestServer server([&](Request&) {
    entered.set_value();
    // The handler blocks until release, so its request stays active while shutdown begins.
    released.wait();
    return text("finished");
  });
  auto reply = std::async(std::launch::async, [&] { return HttpClient().get(server.url("/")); });
  entered.get_future().wait();

  auto shutdown = std::async(std::launch::async, [&] { return server.shutdown(60s); });
  // Shutdown still pending after 200ms shows that it waits for the active request.
  EXPECT_EQ(shutdown.wait_for(200ms), std::future_status::timeout) << "shutdown did not wait for the request";
  release.set_value();
  auto r = reply.get();
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "finished");
  // A response completed during shutdown carries Connection: close, so the client will not reuse
  // the connection.
  EXPECT_EQ(r.header("Connection"), "close");
  EXPECT_TRUE(shutdown.get());
}

TEST(Server, ShutdownReportsRequestsStillBusyAfterTheGracePeriod) {
  std::promise<void> entered, release;
  auto released = release.get_future().share();
  TestServer server([&](Request&) {
    entered.set_value();
    released.wait();
    return text("late");
  });
  auto reply = std::async(std::launch::async, [&] { return HttpClient().get(server.url("/")); });
  entered.get_future().wait();
  // The server's own shutdown: serving goes on until the handler returns.
  auto shutdown = std::async(std::launch::async, [&] { return server.server().shutdown(100ms); });
  auto result = shutdown.wait_for(30s) == std::future_status::ready ? std::optional(shutdown.get()) : std::nullopt;
  release.set_value();
  ASSERT_TRUE(result.has_value());
  // Shutdown reports failure once the 100ms grace has run out, even though the handler is still
  // blocked.
  ASSERT_FALSE(*result);
  EXPECT_EQ(result->error().message(), "1 connection(s) still busy after 100ms; closed");
  reply.wait();
}

TEST(Server, RefusesMalformedRequests) {
  // The handler always throws. Requests that fail to parse never reach it and get 400, while the
  // well-formed one gets 500 from the exception.
  TestServer server([](Request&) -> Response { throw std::runtime_error("boom"); });
  struct Case {
    const char* request;
    const char* statusLine;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/1.1\r\nBad Header\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "HTTP/1.1 500 Internal Server Error"},
  };
  for (const auto& c : cases) {
    int fd = connectLoopback(server.port());
    sendAll(fd, c.request);
    bool closed = false;
    std::string got = readUntilClosed(fd, 10s, &closed);
    ::close(fd);
    EXPECT_TRUE(got.starts_with(c.statusLine)) << got;
  }
}

}  // namespace
}  // namespace kelvo::http

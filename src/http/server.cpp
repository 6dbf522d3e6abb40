/*
 * Serves HTTP/1.1 with Boost.Beast coroutines on the listener's socket and I/O context. serve runs
 * an accept loop on its own strand and runs the context on opts.threads threads. Each connection
 * gets its own strand and a session that reads headers, picks a body limit, reads or skips the
 * body, calls the handler and writes the answer, repeating while keep-alive holds. Live
 * connections sit in a map under mu, which shutdown uses to close idle ones, wait out the grace
 * period and then close the rest.
 */
#include "http/server.h"

#include <array>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/duration.h"
#include "base/log.h"
#include "base/strings.h"
#include "http/listener_impl.h"
#include "http/router.h"

namespace kelvo::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using namespace std::chrono_literals;

// This completion token hands back the error code in a tuple instead of throwing, so each await
// checks its error itself.
constexpr auto kAsTuple = asio::as_tuple(asio::use_awaitable);
// Browsers on localhost carry the cookies of every local development server,
// so request headers get a generous allowance.
constexpr uint32_t kHeaderLimit = 1 << 20;
constexpr size_t kReadChunk = 4096;
// After answering a request whose body was left unread, read and drop what
// the client still sends for a moment, so that closing the socket does not
// reset the connection before the client has read the answer.
constexpr auto kLingerTime = 500ms;
constexpr size_t kLingerBytes = 1 << 20;

std::string_view sv(beast::string_view s) { return {s.data(), s.size()}; }

// Shared by a session and by the closures that shutdown posts; held by shared_ptr, so those
// closures keep it alive after the session ends.
struct Conn {
  explicit Conn(tcp::socket s) : stream(std::move(s)) {}
  beast::tcp_stream stream;
  std::shared_ptr<ConnContext> ctx = std::make_shared<ConnContext>();
  ConnState state = ConnState::New;  // touched only on the connection's strand
};

// These are resource exhaustion and aborted handshakes; the accept loop retries them with backoff
// instead of stopping.
bool isTemporary(const error_code& ec) {
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec == asio::error::connection_aborted || ec == asio::error::interrupted || ec == asio::error::try_again;
}

// 1xx, 204 and 304 answers get neither a body nor Content-Length, whatever the handler put in the
// body.
bool isBodyless(int status) { return status < 200 || status == 204 || status == 304; }

// The framing headers are the server's to write.
bool isFraming(std::string_view name) {
  return str::equalsIgnoreAsciiCase(name, "Content-Length") ||
         str::equalsIgnoreAsciiCase(name, "Transfer-Encoding") || str::equalsIgnoreAsciiCase(name, "Connection");
}

Request toRequest(const bhttp::request_header<>& h, std::shared_ptr<const ConnContext> ctx) {
  Request r = Request::make(std::string(sv(h.method_string())), std::string(sv(h.target())));
  for (const auto& f : h) r.headers.add(sv(f.name_string()), sv(f.value()));
  r.conn = std::move(ctx);
  return r;
}

bool expectsContinue(const bhttp::request_header<>& h) {
  return str::equalsIgnoreAsciiCase(sv(h[bhttp::field::expect]), "100-continue");
}

asio::awaitable<bool> writeResponse(Conn& c, const Response& resp, unsigned version, bool head, bool keep) {
  bhttp::response<bhttp::span_body<const char>> res;
  res.version(version);
  res.result(static_cast<unsigned>(resp.status));
  // Framing headers set by a handler are dropped, so the server's own Content-Length and
  // keep-alive settings are the only ones sent.
  for (const auto& [name, value] : resp.headers)
    if (!isFraming(name)) res.insert(name, value);
  if (!isBodyless(resp.status)) {
    std::string_view body = resp.body.view();
    res.body() = {body.data(), body.size()};
    res.content_length(body.size());
  }
  res.keep_alive(keep);
  error_code ec;
  // For HEAD only the header goes out, yet Content-Length still gives the full body size.
  if (head) {
    bhttp::response_serializer<bhttp::span_body<const char>> sr{res};
    std::tie(ec, std::ignore) = co_await bhttp::async_write_header(c.stream, sr, kAsTuple);
  } else {
    std::tie(ec, std::ignore) = co_await bhttp::async_write(c.stream, res, kAsTuple);
  }
  co_return !ec;
}

// The send side is half-closed so the client sees the end of the answer; incoming data is then
// read and discarded until the client closes, an error occurs, the time runs out or the byte cap
// is reached.
asio::awaitable<void> linger(Conn& c) {
  error_code ec;
  c.stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  c.stream.expires_after(kLingerTime);
  std::array<char, 16384> sink;
  for (size_t total = 0; total < kLingerBytes;) {
    auto [err, n] = co_await c.stream.async_read_some(asio::buffer(sink), kAsTuple);
    if (err) break;
    total += n;
  }
}

}  // namespace

struct Server::Impl {
  Impl(std::unique_ptr<Listener::Impl> n, Handler h, ServerOptions o)
      : net(std::move(n)), acceptStrand(asio::make_strand(net->ioc)), handler(std::move(h)), opts(std::move(o)) {}

  asio::awaitable<void> acceptLoop();
  asio::awaitable<void> session(std::shared_ptr<Conn> c);
  asio::awaitable<void> serveConn(Conn& c);
  bool admit(const std::shared_ptr<Conn>& c);
  void setState(Conn& c, ConnState s);
  Response callHandler(Request& req);

  std::unique_ptr<Listener::Impl> net;  // first: outlives everything bound to its context
  asio::strand<asio::io_context::executor_type> acceptStrand;
  Handler handler;
  ServerOptions opts;

  std::mutex mu;  // guards what follows
  std::condition_variable drained;
  std::unordered_map<uint64_t, std::shared_ptr<Conn>> conns;
  uint64_t nextId = 0;
  std::optional<Error> acceptError;
  std::atomic<bool> shuttingDown{false};  // written under mu
};

// Registering under mu, with the shuttingDown check, means a connection accepted after shutdown
// began is never added to the map that shutdown walks.
bool Server::Impl::admit(const std::shared_ptr<Conn>& c) {
  std::lock_guard lock(mu);
  if (shuttingDown) return false;
  c->ctx->id = ++nextId;
  conns.emplace(c->ctx->id, c);
  return true;
}

void Server::Impl::setState(Conn& c, ConnState s) {
  c.state = s;
  if (opts.onConnState) opts.onConnState(*c.ctx, s);
}

// A handler that throws a std::exception gets a 500 answer and a log line, and the connection
// carries on.
Response Server::Impl::callHandler(Request& req) {
  try {
    return handler(req);
  } catch (const std::exception& e) {
    log::error("http handler", {{"method", req.method}, {"path", req.rawPath}, {"err", e.what()}});
    return plainText(500, "internal server error");
  }
}

asio::awaitable<void> Server::Impl::acceptLoop() {
  auto backoff = 0ms;
  for (;;) {
    // Each socket is accepted onto a new strand of the shared context, so the steps of one session
    // never run at the same time.
    auto [ec, socket] = co_await net->acceptor.async_accept(asio::make_strand(net->ioc), kAsTuple);
    if (ec) {
      // Shutdown closes the acceptor, which shows up here as an error; during shutdown that ends
      // the loop quietly.
      if (shuttingDown) co_return;
      if (!isTemporary(ec)) {
        std::lock_guard lock(mu);
        acceptError = Error("accept tcp " + net->address + ": " + ec.message());
        co_return;
      }
      // Out of descriptors or memory: wait for connections to end, then retry.
      backoff = std::min(backoff == 0ms ? 5ms : backoff * 2, std::chrono::milliseconds(1s));
      log::warn("http accept", {{"err", ec.message()}, {"retry_in", backoff}});
      asio::steady_timer timer(co_await asio::this_coro::executor, backoff);
      co_await timer.async_wait(kAsTuple);
      continue;
    }
    backoff = 0ms;
    // Answers go out in one write each; Nagle's algorithm would only hold
    // them back waiting for the client's delayed acknowledgement.
    error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto conn = std::make_shared<Conn>(std::move(socket));
    if (!admit(conn)) continue;  // shutting down: dropped with `conn`
    asio::co_spawn(conn->stream.get_executor(), session(conn), asio::detached);
  }
}

asio::awaitable<void> Server::Impl::session(std::shared_ptr<Conn> c) {
  try {
    error_code ec;
    auto local = c->stream.socket().local_endpoint(ec);
    auto remote = c->stream.socket().remote_endpoint(ec);
    c->ctx->localAddr = local.address().to_string();
    c->ctx->localPort = local.port();
    c->ctx->remoteAddr = remote.address().to_string();
    c->ctx->remotePort = remote.port();
    // connContext can fill fields such as peer before the first state callback and before any
    // request is read.
    if (opts.connContext) opts.connContext(*c->ctx);
    setState(*c, ConnState::New);
    co_await serveConn(*c);
  } catch (const std::exception& e) {
    log::error("http connection", {{"err", e.what()}});
  }
  error_code ec;
  // This runs whether serveConn returned or threw, so every admitted connection reaches Closed and
  // leaves the map; the last one out wakes shutdown's wait.
  c->stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  c->stream.close();
  setState(*c, ConnState::Closed);
  std::lock_guard lock(mu);
  conns.erase(c->ctx->id);
  if (conns.empty()) drained.notify_all();
}

asio::awaitable<void> Server::Impl::serveConn(Conn& c) {
  beast::flat_buffer buffer;
  // The first request is timed with the header timeout from accept onward; later ones get the idle
  // timeout while waiting for their first byte, then the header timeout again.
  c.stream.expires_after(opts.headerTimeout);
  for (bool first = true;; first = false) {
    // Bytes already buffered from a pipelined request skip the wait and are parsed at once.
    if (buffer.size() == 0) {
      if (!first) c.stream.expires_after(opts.idleTimeout);
      auto [ec, n] = co_await c.stream.async_read_some(buffer.prepare(kReadChunk), kAsTuple);
      if (ec) co_return;
      buffer.commit(n);
      if (!first) c.stream.expires_after(opts.headerTimeout);
    }
    // A connection becomes Active only once request bytes have arrived, so shutdown can close one
    // that is merely waiting.
    setState(c, ConnState::Active);

    bhttp::request_parser<bhttp::empty_body> head;
    head.header_limit(kHeaderLimit);
    head.body_limit(boost::none);  // the route's limit is applied below
    auto [hec, hn] = co_await bhttp::async_read_header(c.stream, buffer, head, kAsTuple);
    // An over-long header block is answered with 431 and the connection is closed, since the rest
    // of the stream cannot be framed.
    if (hec == bhttp::error::header_limit) {
      co_await writeResponse(c, plainText(431, "request header fields too large"), 11, false, false);
      co_return;
    }
    if (hec) {
      // Beast parse errors get a 400; a client that just closed (end of stream, partial message)
      // and timeouts or socket errors from other categories end the connection silently.
      if (hec.category() == bhttp::make_error_code(bhttp::error::bad_target).category() &&
          hec != bhttp::error::end_of_stream && hec != bhttp::error::partial_message)
        co_await writeResponse(c, plainText(400, "bad request"), 11, false, false);
      co_return;
    }
    // Once the headers are in, no timeout applies to the body read, the handler or the write.
    c.stream.expires_never();
    const auto& header = head.get();
    unsigned version = header.version();
    bool keep = header.keep_alive();
    Request req = toRequest(header, c.ctx);
    // Two Host headers make the target host ambiguous, so the request is refused and the
    // connection closed.
    if (req.headers.values("Host").size() > 1) {
      co_await writeResponse(c, plainText(400, "bad request: more than one Host header"), version, false, false);
      co_return;
    }

    bool bodyLeft = false;
    if (!head.is_done()) {
      // The limit comes from the route the request will reach, through opts.bodyLimit, before any
      // body byte is read.
      size_t limit = opts.bodyLimit ? opts.bodyLimit(req) : kDefaultBodyLimit;
      auto length = head.content_length();
      // A declared length over the limit is never read; a body without a length (chunked) is read
      // until Beast's body_limit stops it.
      if (length && *length > limit) {
        bodyLeft = true;
      } else {
        // 100 Continue is sent only when the body will be read, so a client that declared an
        // oversized body gets the final answer instead.
        if (version >= 11 && expectsContinue(header)) {
          bhttp::response<bhttp::empty_body> cont{bhttp::status::continue_, version};
          auto [cec, cn] = co_await bhttp::async_write(c.stream, cont, kAsTuple);
          if (cec) co_return;
        }
        // The header parser moves into a string_body parser, which continues from the same buffer
        // with its parsed state.
        bhttp::request_parser<bhttp::string_body> full(std::move(head));
        full.body_limit(limit);
        auto [bec, bn] = co_await bhttp::async_read(c.stream, buffer, full, kAsTuple);
        if (bec == bhttp::error::body_limit) bodyLeft = true;
        else if (bec) co_return;
        else req.body = std::move(full.get().body());
      }
    }
    req.bodyTooLarge = bodyLeft;
    // With unread body bytes still in the stream, the next request cannot be found, so the
    // connection closes after this answer.
    if (bodyLeft) keep = false;

    Response resp = callHandler(req);
    if (shuttingDown) keep = false;
    if (!co_await writeResponse(c, resp, version, req.method == "HEAD", keep)) co_return;
    if (!keep) {
      if (bodyLeft) co_await linger(c);
      co_return;
    }
    setState(c, ConnState::Idle);
    // Shutdown may begin after the keep-alive decision above; checking again ends the loop instead
    // of waiting for another request.
    if (shuttingDown) co_return;
  }
}

Server::Server(Listener listener, Handler handler, ServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(listener.impl_), std::move(handler), std::move(options))) {}

Server::~Server() = default;

const std::string& Server::address() const { return impl_->net->address; }
int Server::port() const { return impl_->net->port; }

Result<> Server::serve() {
  Impl& s = *impl_;
  // The accept loop gives the context work, so run does not return at once; run returns only once
  // the acceptor is closed and every session has ended.
  asio::co_spawn(s.acceptStrand, s.acceptLoop(), asio::detached);
  std::vector<std::thread> pool;
  // opts.threads counts the calling thread, so a value of 1 or less runs everything here.
  for (int i = 1; i < s.opts.threads; ++i) pool.emplace_back([&s] { s.net->ioc.run(); });
  s.net->ioc.run();
  for (auto& t : pool) t.join();
  std::lock_guard lock(s.mu);
  if (s.acceptError) return fail(*s.acceptError);
  return {};
}

Result<> Server::shutdown(std::chrono::nanoseconds grace) {
  Impl& s = *impl_;
  std::unique_lock lock(s.mu);
  // Set under mu so that admit, which checks it under the same lock, cannot add a connection after
  // the loop below has run.
  s.shuttingDown = true;
  // The acceptor is closed on its own strand, where the accept loop uses it.
  asio::post(s.acceptStrand, [&s] {
    error_code ec;
    s.net->acceptor.close(ec);
  });
  // Connections carrying no request now are closed at once; the check runs on
  // each connection's own strand, where its state changes.
  for (auto& [id, c] : s.conns)
    asio::post(c->stream.get_executor(), [c] {
      if (c->state != ConnState::Active) c->stream.close();
    });
  // wait_for releases mu while waiting, which lets sessions erase themselves and notify drained.
  if (s.drained.wait_for(lock, grace, [&s] { return s.conns.empty(); })) return {};
  size_t busy = s.conns.size();
  // Past the grace period every remaining stream is closed, failing its pending operation; the
  // busy count is reported without waiting for those sessions to finish.
  for (auto& [id, c] : s.conns) asio::post(c->stream.get_executor(), [c] { c->stream.close(); });
  return fail(std::to_string(busy) + " connection(s) still busy after " + formatDuration(grace) + "; closed");
}

}  // namespace kelvo::http

/*
 * Open builds the service step by step. Serve moves the listener into an HTTP server that runs on
 * its own thread. Shutdown stops that server and joins the thread, and the destructor removes the
 * port file only if Open wrote it. A failed listen is logged rather than returned: listener_ stays
 * null, so Serve later does nothing, while the base link still uses the parsed port.
 */
#include "app/web_service.h"

#include "access/conn_check.h"
#include "access/files.h"
#include "access/listen.h"
#include "access/middleware.h"
#include "api/guards.h"
#include "app/http_handler.h"
#include "base/log.h"
#include "base/strings.h"
#include "i18n/i18n.h"

namespace kelvo::app {
namespace {

// The configured address, replaced by the stored one unless the
// environment chose it for this run.
std::string resolveAddr(const config::Config& cfg, store::Store& db) {
  // A nonempty KELVO_HTTP_ADDR keeps cfg.HTTPAddr. Otherwise a stored, nonempty address replaces
  // it, and a failed or empty read falls back to cfg.
  if (!config::getenvOr("KELVO_HTTP_ADDR").empty()) return cfg.HTTPAddr;
  auto stored = db.GetHTTPAddr();
  return stored && !stored->empty() ? *stored : cfg.HTTPAddr;
}

access::Text signInTexts(store::Store& db) {
  std::string lang = i18n::Resolve(db.GetLanguage().value_or(""));
  return {i18n::T(lang, "signin.title"), i18n::T(lang, "signin.body"), i18n::T(lang, "signin.expired"),
          i18n::T(lang, "signin.searching"), lang};
}

}  // namespace

Result<std::unique_ptr<WebService>> WebService::Open(const config::Config& cfg, store::Store& db,
                                                      const std::string& dataDir) {
  std::unique_ptr<WebService> ws(new WebService());
  ws->dataDir_ = dataDir;
  ws->addr_ = resolveAddr(cfg, db);
  auto hp = api::splitHostPort(ws->addr_);
  if (!hp)
    return fail(wrap(Error("address " + ws->addr_ + ": missing port in address"),
                     "invalid http addr " + str::quote(ws->addr_)));
  std::string port = hp->port;

  // Only the default address that the environment did not choose is passed with useRange set.
  bool useRange = ws->addr_ == config::kDefaultHTTPAddr && config::getenvOr("KELVO_HTTP_ADDR").empty();
  if (auto l = access::Listen(ws->addr_, useRange); !l) {
    log::error("http listen", {{"addr", ws->addr_}, {"err", l.error()}});
  } else {
    ws->listener_ = std::make_unique<http::Listener>(std::move(*l));
    // The listener's actual port replaces the parsed one, both in the base link and in the port
    // file.
    port = std::to_string(ws->listener_->port());
    if (auto w = access::WritePort(dataDir, ws->listener_->port()); !w)
      log::warn("write port file", {{"err", w.error()}});
    else
      ws->portFileWritten_ = true;
    log::info("listening", {{"addr", ws->listener_->address()}});
  }
  ws->baseLink_ = "http://localhost:" + port;

  // KELVO_AUTH=off, in any ASCII case, leaves access_ null, so DashboardLink returns the bare base
  // link and Serve adds no access layer.
  if (str::equalsIgnoreAsciiCase(config::getenvOr("KELVO_AUTH"), "off")) {
    log::warn("access control disabled by KELVO_AUTH=off");
  } else {
    auto a = access::Access::Load(dataDir);
    // An unloadable access state fails Open outright, unlike a failed listen.
    if (!a) return fail(std::move(a.error()));
    ws->access_ = std::move(*a);
    // The sign-in texts are computed once here, so a language change after Open does not reach the
    // sign-in page.
    ws->access_->Page = [text = signInTexts(db)](bool expired) { return access::SignInPage(expired, text); };
  }
  return ws;
}

WebService::~WebService() {
  if (portFileWritten_) access::RemovePort(dataDir_);
}

std::string WebService::DashboardLink() { return access_ ? access_->SignInURL(baseLink_) : baseLink_; }

void WebService::Serve(http::Handler routes, std::function<size_t(const http::Request&)> bodyLimit,
                       std::function<void()> ready) {
  if (!listener_) return;
  AccessLayer accessLayer;
  if (access_)
    accessLayer = [a = access_.get()](std::string host, http::Handler next) {
      return access::Middleware(*a, std::move(host), std::move(next));
    };
  std::string port = std::to_string(listener_->port());
  http::ServerOptions opts;
  opts.bodyLimit = std::move(bodyLimit);
  opts.connContext = access::ConnContext;
  server_ = std::make_unique<http::Server>(std::move(*listener_), httpHandler(std::move(routes), accessLayer, addr_, port),
                                           opts);
  // The listener has been moved into the server, so a second Serve call finds listener_ null and
  // returns.
  listener_.reset();
  task_ = std::jthread([this, ready = std::move(ready)] {
    // ready runs on the new thread just before serve() is entered, not after serving has ended.
    ready();
    if (auto r = server_->serve(); !r) log::error("http server", {{"err", r.error()}});
  });
}

void WebService::Shutdown(std::chrono::nanoseconds grace) {
  if (!server_) return;
  if (auto r = server_->shutdown(grace); !r) log::error("http shutdown", {{"err", r.error()}});
  // Joining waits for serve() to return after the shutdown, so the thread's captured this is never
  // used after the service is gone.
  if (task_.joinable()) task_.join();
}

}  // namespace kelvo::app

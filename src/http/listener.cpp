/*
 * Opens a listening TCP socket from address text. The text is split into host and port, the host
 * is resolved to one endpoint, and the socket is opened, bound and set listening on the context
 * the server will later take over. Each step's error is wrapped with the "listen tcp <addr>"
 * prefix. The bound address is read back from the socket, so port 0 reports the port the system
 * chose.
 */
#include "http/listener.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/system/error_code.hpp>

#include "base/strings.h"
#include "http/listener_impl.h"

namespace kelvo::http {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

std::string endpointText(const tcp::endpoint& ep) {
  std::string host = ep.address().to_string();
  // IPv6 hosts get brackets so their colons are not read as the port separator: ::1 on 3737 gives
  // "[::1]:3737".
  if (ep.address().is_v6()) host = "[" + host + "]";
  return host + ":" + std::to_string(ep.port());
}

struct HostPort {
  std::string host;
  uint16_t port;
};

Result<HostPort> splitAddr(std::string_view addr) {
  std::string_view host, port;
  if (addr.starts_with('[')) {
    size_t close = addr.find(']');
    // A bracketed host must be followed by ":"; "[::1]" and "[::1]x80" fail here, while "[::1]:"
    // fails below on its empty port.
    if (close == std::string_view::npos || close + 1 >= addr.size() || addr[close + 1] != ':')
      return fail("missing port in address");
    host = addr.substr(1, close - 1);
    port = addr.substr(close + 2);
  } else {
    size_t colon = addr.rfind(':');
    if (colon == std::string_view::npos) return fail("missing port in address");
    // An unbracketed host may hold no colon, so bare IPv6 text such as "::1:80" is refused rather
    // than split at its last colon.
    if (addr.find(':') != colon) return fail("too many colons in address");
    host = addr.substr(0, colon);
    port = addr.substr(colon + 1);
  }
  auto n = str::parseInt(port);
  // An empty port, a leading minus and values above 65535 are refused: "70000" fails, while "0" is
  // kept as port 0.
  if (port.empty() || port.front() == '-' || !n || *n > 65535) return fail("invalid port " + str::quote(port));
  return HostPort{std::string(host), static_cast<uint16_t>(*n)};
}

Result<tcp::endpoint> resolve(asio::io_context& ioc, const HostPort& hp) {
  // An empty host becomes the IPv6 wildcard, which bindAndListen widens to IPv4 as well.
  if (hp.host.empty()) return tcp::endpoint(tcp::v6(), hp.port);
  error_code ec;
  auto ip = asio::ip::make_address(hp.host, ec);
  if (!ec) return tcp::endpoint(ip, hp.port);
  // Only text that is not a numeric address goes through the resolver, with the passive flag that
  // suits a listening socket.
  tcp::resolver resolver(ioc);
  auto results = resolver.resolve(hp.host, std::to_string(hp.port), tcp::resolver::passive, ec);
  if (ec) return fail("lookup " + hp.host + ": " + ec.message());
  if (results.empty()) return fail("lookup " + hp.host + ": no address");
  for (const auto& r : results)
    if (r.endpoint().address().is_v4()) return r.endpoint();
  return results.begin()->endpoint();
}

Result<> bindAndListen(tcp::acceptor& acceptor, const tcp::endpoint& ep) {
  error_code ec;
  if (acceptor.open(ep.protocol(), ec); ec) return fail("socket: " + ec.message());
  // reuse_address lets a restarted run bind the port again while connections from an earlier
  // socket are still in TIME_WAIT.
  acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  // An empty host means every interface, IPv4 included.
  if (ep.address().is_v6() && ep.address().is_unspecified()) acceptor.set_option(asio::ip::v6_only(false), ec);
  if (acceptor.bind(ep, ec); ec) return fail("bind: " + ec.message());
  if (acceptor.listen(asio::socket_base::max_listen_connections, ec); ec) return fail("listen: " + ec.message());
  return {};
}

}  // namespace

Result<Listener> Listener::open(std::string_view addr) {
  std::string prefix = "listen tcp " + std::string(addr);
  auto hp = splitAddr(addr);
  if (!hp) return fail(wrap(std::move(hp.error()), prefix));
  auto impl = std::make_unique<Impl>();
  auto ep = resolve(impl->ioc, *hp);
  if (!ep) return fail(wrap(std::move(ep.error()), prefix));
  auto listening = bindAndListen(impl->acceptor, *ep);
  if (!listening && hp->host.empty()) {
    // No IPv6 on this machine: every IPv4 interface, then.
    impl->acceptor = tcp::acceptor(impl->ioc);
    listening = bindAndListen(impl->acceptor, tcp::endpoint(tcp::v4(), hp->port));
  }
  if (!listening) return fail(wrap(std::move(listening.error()), prefix));
  auto local = impl->acceptor.local_endpoint();
  impl->address = endpointText(local);
  impl->port = local.port();
  return Listener(std::move(impl));
}

Listener::Listener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Listener::Listener(Listener&&) noexcept = default;
Listener& Listener::operator=(Listener&&) noexcept = default;
Listener::~Listener() = default;

const std::string& Listener::address() const { return impl_->address; }
int Listener::port() const { return impl_->port; }

}  // namespace kelvo::http

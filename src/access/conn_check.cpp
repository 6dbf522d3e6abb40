/*
 * Decides once per connection whether its peer is a process of the same local user. classify
 * parses both ends' address strings into endpoints. It returns Unknown when either end does not
 * parse or the client is not on loopback, and otherwise defers to the lookup. ConnContext wires in
 * platformLookupPeer, which compares the socket owner's uid with ours, and stores the answer in
 * conn.peer.
 */
#include "access/conn_check.h"

#include <arpa/inet.h>

#include <optional>

#include "base/log.h"

namespace kelvo::access {
namespace {

std::optional<platform::Endpoint> endpointOf(const std::string& ip, uint16_t port) {
  in_addr v4{};
  // The IPv4 address is handed over in host byte order.
  if (::inet_pton(AF_INET, ip.c_str(), &v4) == 1) return platform::endpointV4(ntohl(v4.s_addr), port);
  // A zone suffix is cut off before parsing, e.g. "fe80::1%lo0" becomes "fe80::1".
  std::string host = ip.substr(0, ip.find('%'));  // drop an IPv6 zone
  std::array<uint8_t, 16> v6{};
  if (::inet_pton(AF_INET6, host.c_str(), v6.data()) == 1) return platform::endpointV6(v6, port);
  return std::nullopt;
}

bool isLoopback(const platform::Endpoint& e) {
  static const std::array<uint8_t, 16> v6loop = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  bool mapped = e.addr[10] == 0xFF && e.addr[11] == 0xFF;
  for (int i = 0; i < 10; ++i) mapped = mapped && e.addr[i] == 0;
  return (mapped && e.addr[12] == 127) || e.addr == v6loop;
}

}  // namespace

http::PeerKind classify(const http::ConnContext& conn, const PeerLookup& lookup) {
  auto client = endpointOf(conn.remoteAddr, conn.remotePort);
  auto server = endpointOf(conn.localAddr, conn.localPort);
  // The server address must also parse, though only the client is tested for loopback.
  if (!client || !server || !isLoopback(*client)) return http::PeerKind::Unknown;
  return lookup(*client, *server);
}

http::PeerKind platformLookupPeer(const platform::Endpoint& client, const platform::Endpoint& server) {
  auto uid = platform::connectionOwnerUid(client, server);
  // No owner is found when, for example, the connection closed before the lookup. Middleware
  // treats Unknown like another account.
  if (!uid) {
    log::debug("peer lookup: connection not in the TCP table",
               {{"peer_port", int64_t{client.port}}, {"server_port", int64_t{server.port}}});
    return http::PeerKind::Unknown;
  }
  if (*uid != platform::currentUid()) {
    log::debug("peer lookup: other user", {{"uid", int64_t{*uid}}});
    return http::PeerKind::OtherAccount;
  }
  return http::PeerKind::SameUser;
}

void ConnContext(http::ConnContext& conn) { conn.peer = classify(conn, platformLookupPeer); }

}  // namespace kelvo::access

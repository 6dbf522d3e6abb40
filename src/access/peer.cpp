/*
 * Classifies a connection's peer from its endpoints. The result is Unknown for a client off
 * loopback, and otherwise the answer of the supplied lookup, or of platformLookupPeer when no
 * lookup is given. The platform answer compares the uid that owns the client's socket with the
 * current uid.
 */
#include "access/peer.h"

#include "base/log.h"

namespace kelvo::access {
namespace {

bool isLoopback(const platform::Endpoint& e) {
  // The ::1 endpoint is built on the first call and reused afterwards.
  static const platform::Endpoint v6loop = [] {
    platform::Endpoint l;
    l.addr[15] = 1;
    return l;
  }();
  bool mapped = e.addr[10] == 0xFF && e.addr[11] == 0xFF;
  for (int i = 0; i < 10; ++i) mapped = mapped && e.addr[i] == 0;
  return (mapped && e.addr[12] == 127) || e.addr == v6loop.addr;
}

}  // namespace

PeerKind classify(const platform::Endpoint& client, const platform::Endpoint& server, const PeerLookup& lookup) {
  if (!isLoopback(client)) return PeerKind::Unknown;
  // An empty std::function tests false, so the default argument selects the platform lookup.
  return lookup ? lookup(client, server) : platformLookupPeer(client, server);
}

PeerKind platformLookupPeer(const platform::Endpoint& client, const platform::Endpoint& server) {
  auto uid = platform::connectionOwnerUid(client, server);
  // A connection missing from the kernel's table yields Unknown, not an error.
  if (!uid) {
    log::debug("peer lookup: connection not in the TCP table",
               {{"peer_port", int64_t{client.port}}, {"server_port", int64_t{server.port}}});
    return PeerKind::Unknown;
  }
  if (*uid != platform::currentUid()) {
    log::debug("peer lookup: other user", {{"uid", int64_t{*uid}}});
    return PeerKind::OtherAccount;
  }
  return PeerKind::SameUser;
}

}  // namespace kelvo::access

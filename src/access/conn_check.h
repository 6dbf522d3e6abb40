// The same-user check of each accepted connection: whose process opened it.
// Decided once per connection, before its first request, from the kernel's
// socket table; the result is the connection's peer kind.
#pragma once

#include <functional>

#include "http/request.h"
#include "platform/tcp_owner.h"

namespace kelvo::access {

using PeerLookup = std::function<http::PeerKind(const platform::Endpoint& client, const platform::Endpoint& server)>;

// Unknown for a client that is not on a loopback address; otherwise the
// lookup's answer.
http::PeerKind classify(const http::ConnContext& conn, const PeerLookup& lookup);

// The uid owning the client's socket compared with ours; unknown when the
// connection is already gone.
http::PeerKind platformLookupPeer(const platform::Endpoint& client, const platform::Endpoint& server);

// The server's per-connection hook: fills in the peer kind.
void ConnContext(http::ConnContext& conn);

}  // namespace kelvo::access

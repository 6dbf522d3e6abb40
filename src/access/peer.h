// Whose process opened a connection: the peer kind that access control
// uses to refuse other accounts on the same computer. Decided once per
// connection from the kernel's socket table.
#pragma once

#include <functional>

#include "platform/tcp_owner.h"

namespace kelvo::access {

enum class PeerKind { Unknown = 0, SameUser = 1, OtherAccount = 2 };

// The client's and the server's end of an accepted connection.
using PeerLookup = std::function<PeerKind(const platform::Endpoint& client, const platform::Endpoint& server)>;

// Unknown for a client that is not on a loopback address; otherwise the
// lookup's answer.
PeerKind classify(const platform::Endpoint& client, const platform::Endpoint& server,
                  const PeerLookup& lookup = {});

// The platform's answer: the uid owning the client's socket compared with
// ours; unknown when the connection is already gone.
PeerKind platformLookupPeer(const platform::Endpoint& client, const platform::Endpoint& server);

}  // namespace kelvo::access

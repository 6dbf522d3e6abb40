/*
 * Checks that classify calls the peer lookup only for loopback clients, and that a connection the
 * platform cannot find is Unknown.
 */
#include "access/peer.h"

#include <gtest/gtest.h>

namespace kelvo::access {
namespace {

TEST(Peer, OnlyLoopbackClientsAreLookedUp) {
  int lookups = 0;
  PeerLookup lookup = [&](const platform::Endpoint&, const platform::Endpoint&) {
    ++lookups;
    return PeerKind::OtherAccount;
  };
  const auto server = platform::endpointV4(0x7F000001, 3737);
  EXPECT_EQ(classify(platform::endpointV4(0xC0A80102, 5000), server, lookup), PeerKind::Unknown);
  EXPECT_EQ(lookups, 0);
  EXPECT_EQ(classify(platform::endpointV4(0x7F000005, 5000), server, lookup), PeerKind::OtherAccount);
  platform::Endpoint v6loop;
  // An IPv6 endpoint with only its last address byte set counts as loopback too, since the lookup
  // runs for it.
  v6loop.addr[15] = 1;
  EXPECT_EQ(classify(v6loop, server, lookup), PeerKind::OtherAccount);
  EXPECT_EQ(lookups, 2);
}

TEST(Peer, VanishedConnectionIsUnknown) {
  EXPECT_EQ(platformLookupPeer(platform::endpointV4(0x7F000001, 1), platform::endpointV4(0x7F000001, 2)),
            PeerKind::Unknown);
}

}  // namespace
}  // namespace kelvo::access

// Who owns a local TCP socket: the uid of the process at the other end of a
// loopback connection, or of the listener on a port. The answer comes from
// the kernel's own socket tables, so it cannot be forged by the peer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvo::platform {

// An IPv4 address is held in IPv4-mapped IPv6 form (::ffff:a.b.c.d), so
// both families compare alike.
struct Endpoint {
  std::array<uint8_t, 16> addr{};
  uint16_t port = 0;
  bool operator==(const Endpoint&) const = default;
};

Endpoint endpointV4(uint32_t hostOrderAddr, uint16_t port);
Endpoint endpointV6(const std::array<uint8_t, 16>& addr, uint16_t port);

// The owner of the socket whose local end is `client` and remote end is
// `server`; empty when no such connection exists (any more).
std::optional<uint32_t> connectionOwnerUid(const Endpoint& client, const Endpoint& server);

struct ListenerOwners {
  bool found = false;         // some listener on the port accepts 127.0.0.1
  bool allOwnedBy = false;    // every such listener belongs to the uid asked about
};
// The listeners on `port` that a connection to 127.0.0.1 could reach.
ListenerOwners loopbackListenerOwners(uint16_t port, uint32_t uid);

uint32_t currentUid();

// Parsing of one table in the kernel's text form (exposed for tests).
std::optional<uint32_t> findConnectionOwner(std::string_view table, const Endpoint& client, const Endpoint& server);
void collectListenerOwners(std::string_view table, uint16_t port, uint32_t uid, ListenerOwners& acc);

}  // namespace kelvo::platform

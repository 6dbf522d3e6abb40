#include "platform/tcp_owner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvo::platform {
namespace {

// Captured from a little-endian machine: a listener on 127.0.0.1:3737
// (uid 1000), a browser connection 127.0.0.1:51000 -> 3737 (uid 1000) and
// its accepted end, a listener on 0.0.0.0:3738 (uid 1001).
constexpr std::string_view kTcp4 =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:0E99 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 101 1 0 100 0 0 10 0\n"
    "   1: 0100007F:C738 0100007F:0E99 01 00000000:00000000 00:00000000 00000000  1000        0 102 1 0 20 4 30 10 -1\n"
    "   2: 0100007F:0E99 0100007F:C738 01 00000000:00000000 00:00000000 00000000  1000        0 103 1 0 20 4 30 10 -1\n"
    "   3: 00000000:0E9A 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1001        0 104 1 0 100 0 0 10 0\n";

// ::1 port 3739 listening (uid 1002); ::ffff:127.0.0.1:52000 -> 3737 (uid 1003).
constexpr std::string_view kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000001000000:0E9B 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000  1002        0 201 1 0 100 0 0 10 0\n"
    "   1: 0000000000000000FFFF00000100007F:CB20 0000000000000000FFFF00000100007F:0E99 01 00000000:00000000 00:00000000 00000000  1003        0 202 1 0 20 4 30 10 -1\n";

const Endpoint kServer = endpointV4(0x7F000001, 3737);

TEST(TcpOwner, FindsTheClientEndOfAConnection) {
  EXPECT_EQ(findConnectionOwner(kTcp4, endpointV4(0x7F000001, 51000), kServer), 1000u);
  EXPECT_EQ(findConnectionOwner(kTcp6, endpointV4(0x7F000001, 52000), kServer), 1003u)
      << "an IPv4-mapped row matches the plain IPv4 endpoint";
  EXPECT_FALSE(findConnectionOwner(kTcp4, endpointV4(0x7F000001, 51001), kServer)) << "vanished";
  EXPECT_FALSE(findConnectionOwner(kTcp4, endpointV4(0x7F000001, 51000), endpointV4(0x7F000001, 3738)));
  EXPECT_FALSE(findConnectionOwner("garbage\n 0: zz:zz", endpointV4(0x7F000001, 51000), kServer));
}

TEST(TcpOwner, ListenersReachableOn127001) {
  struct Case {
    uint16_t port;
    uint32_t uid;
    bool found, allOwned;
  } cases[] = {
      {3737, 1000, true, true},   // 127.0.0.1 listener of ours
      {3737, 1001, true, false},  // someone else's
      {3738, 1001, true, true},   // 0.0.0.0 accepts 127.0.0.1 too
      {3739, 1002, false, false}, // ::1 does not receive 127.0.0.1
      {4000, 1000, false, false},
  };
  for (const auto& c : cases) {
    ListenerOwners acc;
    collectListenerOwners(kTcp4, c.port, c.uid, acc);
    collectListenerOwners(kTcp6, c.port, c.uid, acc);
    EXPECT_EQ(acc.found, c.found) << c.port;
    EXPECT_EQ(acc.allOwnedBy, c.allOwned) << c.port;
  }
}

TEST(TcpOwner, RealLoopbackConnectionIsOurs) {
  int ls = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(ls, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len);
  uint16_t port = ntohs(a.sin_port);

  auto owners = loopbackListenerOwners(port, currentUid());
  EXPECT_TRUE(owners.found && owners.allOwnedBy);
  EXPECT_FALSE(loopbackListenerOwners(port, currentUid() + 1).allOwnedBy);

  int c = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  sockaddr_in local{};
  len = sizeof local;
  ::getsockname(c, reinterpret_cast<sockaddr*>(&local), &len);
  EXPECT_EQ(connectionOwnerUid(endpointV4(ntohl(local.sin_addr.s_addr), ntohs(local.sin_port)),
                               endpointV4(0x7F000001, port)),
            currentUid());
  ::close(c);
  ::close(ls);
}

}  // namespace
}  // namespace kelvo::platform

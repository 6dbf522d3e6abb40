// The kernel lists sockets in /proc/net/tcp and /proc/net/tcp6, one per
// line: "sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...".
// Addresses are hex words in the kernel's (host) byte order, ports plain
// hex; state 01 is ESTABLISHED, 0A is LISTEN.
#include <unistd.h>

#include <cstring>

#include "base/files.h"
#include "base/strings.h"
#include "platform/tcp_owner.h"

namespace kelvo::platform {
namespace {

constexpr std::string_view kEstablished = "01";
constexpr std::string_view kListen = "0A";

std::optional<uint32_t> hexWord(std::string_view s) {
  if (s.size() != 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return v;
}

// "0100007F:0E99" or 32 hex digits + ":PORT".
std::optional<Endpoint> parseEndpoint(std::string_view s) {
  size_t colon = s.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view addr = s.substr(0, colon), port = s.substr(colon + 1);
  if (port.empty() || port.size() > 4) return std::nullopt;
  auto p = hexWord(std::string(8 - port.size(), '0') + std::string(port));
  if (!p) return std::nullopt;
  if (addr.size() == 8) {
    auto w = hexWord(addr);
    if (!w) return std::nullopt;
    uint32_t raw = *w;
    std::array<uint8_t, 4> bytes;
    std::memcpy(bytes.data(), &raw, 4);  // the word is in host order: its memory is the address
    return endpointV4((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3],
                      static_cast<uint16_t>(*p));
  }
  if (addr.size() == 32) {
    std::array<uint8_t, 16> bytes;
    for (int i = 0; i < 4; ++i) {
      auto w = hexWord(addr.substr(size_t(i) * 8, 8));
      if (!w) return std::nullopt;
      uint32_t raw = *w;
      std::memcpy(bytes.data() + i * 4, &raw, 4);
    }
    return endpointV6(bytes, static_cast<uint16_t>(*p));
  }
  return std::nullopt;
}

struct Row {
  Endpoint local, remote;
  std::string_view state;
  uint32_t uid;
};

template <typename F>
void forEachRow(std::string_view table, F&& f) {
  bool header = true;
  for (auto line : str::split(table, '\n')) {
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string_view> fields;
    for (auto part : str::split(line, ' '))
      if (!part.empty()) fields.push_back(part);
    if (fields.size() < 8) continue;
    auto local = parseEndpoint(fields[1]);
    auto remote = parseEndpoint(fields[2]);
    auto uid = str::parseInt(fields[7]);
    if (!local || !remote || !uid || *uid < 0) continue;
    f(Row{*local, *remote, fields[3], static_cast<uint32_t>(*uid)});
  }
}

// 0.0.0.0 and :: accept connections to 127.0.0.1 as well.
bool isUnspecified(const Endpoint& e) {
  static const Endpoint any6{}, any4 = endpointV4(0, 0);
  return e.addr == any6.addr || e.addr == any4.addr;
}

std::string readTable(const char* path) { return files::readAll(path).value_or(""); }

}  // namespace

Endpoint endpointV4(uint32_t a, uint16_t port) {
  Endpoint e;
  e.addr[10] = e.addr[11] = 0xFF;
  e.addr[12] = uint8_t(a >> 24);
  e.addr[13] = uint8_t(a >> 16);
  e.addr[14] = uint8_t(a >> 8);
  e.addr[15] = uint8_t(a);
  e.port = port;
  return e;
}

Endpoint endpointV6(const std::array<uint8_t, 16>& addr, uint16_t port) { return Endpoint{addr, port}; }

uint32_t currentUid() { return ::getuid(); }

std::optional<uint32_t> findConnectionOwner(std::string_view table, const Endpoint& client, const Endpoint& server) {
  std::optional<uint32_t> owner;
  forEachRow(table, [&](const Row& r) {
    if (!owner && r.state == kEstablished && r.local == client && r.remote == server) owner = r.uid;
  });
  return owner;
}

void collectListenerOwners(std::string_view table, uint16_t port, uint32_t uid, ListenerOwners& acc) {
  const Endpoint loop = endpointV4(0x7F000001, port);
  forEachRow(table, [&](const Row& r) {
    if (r.state != kListen || r.local.port != port) return;
    if (r.local.addr != loop.addr && !isUnspecified(r.local)) return;
    if (!acc.found) acc.allOwnedBy = true;
    acc.found = true;
    if (r.uid != uid) acc.allOwnedBy = false;
  });
}

std::optional<uint32_t> connectionOwnerUid(const Endpoint& client, const Endpoint& server) {
  if (auto uid = findConnectionOwner(readTable("/proc/net/tcp"), client, server)) return uid;
  return findConnectionOwner(readTable("/proc/net/tcp6"), client, server);
}

ListenerOwners loopbackListenerOwners(uint16_t port, uint32_t uid) {
  ListenerOwners acc;
  collectListenerOwners(readTable("/proc/net/tcp"), port, uid, acc);
  collectListenerOwners(readTable("/proc/net/tcp6"), port, uid, acc);
  return acc;
}

}  // namespace kelvo::platform

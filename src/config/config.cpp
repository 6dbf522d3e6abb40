/*
 * Locates Kelvo's data. dataBaseFor picks the per-user base directory from XDG_DATA_HOME, then
 * LOCALAPPDATA on Windows, then the home directory with the platform's usual subpath, and adds the
 * package's LocalState folder for a packaged Windows app. DataDir appends "kelvo", creates it and
 * restricts it to the owner; DBPath and DefaultConfig build on it. IsLoopbackAddr decides whether
 * a listen address stays on this machine.
 */
#include "config/config.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/files.h"
#include "base/strings.h"
#include "platform/platform.h"

namespace kelvo::config {
namespace {

// Empty parts are skipped, and no separator is added after a part that already ends in one:
// {"/home/u/", "x"} gives "/home/u/x".
std::string joinFor(std::string_view platform, std::initializer_list<std::string_view> parts) {
  char sep = platform == "windows" ? '\\' : '/';
  std::string out;
  for (auto p : parts) {
    if (p.empty()) continue;
    if (!out.empty() && out.back() != sep && out.back() != '/') out += sep;
    out += p;
  }
  return out;
}

// Splits "host:port", "[v6]:port"; nullopt when the text has no port part.
std::optional<std::string> hostOf(std::string_view addr) {
  if (addr.starts_with("[")) {
    size_t close = addr.find(']');
    if (close == std::string_view::npos || close + 1 >= addr.size() || addr[close + 1] != ':')
      return std::nullopt;
    return std::string(addr.substr(1, close - 1));
  }
  size_t colon = addr.rfind(':');
  // A bare IPv6 address has several colons, so more than one colon counts as no port: "::1" yields
  // nullopt and is then tested whole.
  if (colon == std::string_view::npos || addr.find(':') != colon) return std::nullopt;
  return std::string(addr.substr(0, colon));
}

}  // namespace

std::string getenvOr(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? v : "";
}

Result<std::string> dataBaseFor(std::string_view platform, const EnvReader& env, const HomeReader& home,
                                std::string_view packageFamily) {
  // XDG_DATA_HOME wins on every platform and is returned without the Windows package path.
  if (auto xdg = env("XDG_DATA_HOME"); !xdg.empty()) return xdg;
  std::string base;
  if (platform == "windows") base = env("LOCALAPPDATA");
  if (base.empty()) {
    auto h = home();
    if (!h) return fail(std::move(h.error()));
    if (platform == "windows") base = joinFor(platform, {*h, "AppData", "Local"});
    else if (platform == "darwin") base = joinFor(platform, {*h, "Library", "Application Support"});
    else base = joinFor(platform, {*h, ".local", "share"});
  }
  if (platform == "windows" && !packageFamily.empty())
    base = joinFor(platform, {base, "Packages", packageFamily, "LocalState"});
  return base;
}

Result<std::string> DataDir() {
  auto base = dataBaseFor(platform::name(), getenvOr, platform::homeDir, platform::packageFamilyName());
  if (!base) return fail(std::move(base.error()));
  std::string dir = files::join(*base, "kelvo");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail("mkdir " + dir + ": " + ec.message());
  // chmod runs even when the directory already existed, so a looser existing mode is tightened on
  // every call.
  if (::chmod(dir.c_str(), 0700) != 0)
    return fail(wrap(files::errnoError(errno), "chmod " + dir));
  return dir;
}

Result<std::string> DBPath() {
  auto dir = DataDir();
  if (!dir) return fail(std::move(dir.error()));
  return files::join(*dir, "kelvo.db");
}

Result<Config> DefaultConfig() {
  auto db = DBPath();
  if (!db) return fail(wrap(std::move(db.error()), "data dir"));
  Config c;
  c.DBPath = *db;
  c.HTTPAddr = getenvOr("KELVO_HTTP_ADDR");
  if (c.HTTPAddr.empty()) c.HTTPAddr = kDefaultHTTPAddr;
  return c;
}

bool IsLoopbackAddr(std::string_view addr) {
  // An address without a port is tested as a bare host, so "localhost" and "localhost:8080" both
  // count.
  std::string host = hostOf(addr).value_or(std::string(addr));
  if (str::equalsIgnoreAsciiCase(host, "localhost")) return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // An IPv4-mapped loopback address is loopback too.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

}  // namespace kelvo::config

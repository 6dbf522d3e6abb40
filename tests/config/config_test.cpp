/*
 * Covers the configuration's path and address rules: dataBaseFor picks the base of the data
 * directory from a platform name, an environment lookup, a home lookup and an optional package
 * family; IsLoopbackAddr classifies listen addresses; DataDir and DefaultConfig run against the
 * real process environment. The first two receive their lookups as lambdas, so no real variables
 * are read there. The last test sets XDG_DATA_HOME and KELVO_HTTP_ADDR itself and unsets both
 * before it ends.
 */
#include "config/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "support/temp_dir.h"

namespace kelvo::config {
namespace {

TEST(Config, DataBaseFollowsEachPlatformsRule) {
  struct Case {
    std::string platform;
    std::map<std::string, std::string> env;
    std::string family;
    std::string want;
  } cases[] = {
      {"windows", {{"XDG_DATA_HOME", "/x"}, {"LOCALAPPDATA", "C:\\L"}}, "F", "/x"},
      {"windows", {{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}}, "F",
       "C:\\Users\\u\\AppData\\Local\\Packages\\F\\LocalState"},
      {"windows", {{"LOCALAPPDATA", "C:\\L"}}, "", "C:\\L"},
      {"windows", {}, "", "C:\\Users\\u\\AppData\\Local"},
      {"windows", {}, "F", "C:\\Users\\u\\AppData\\Local\\Packages\\F\\LocalState"},
      {"darwin", {}, "", "C:\\Users\\u/Library/Application Support"},
      {"linux", {}, "", "C:\\Users\\u/.local/share"},
      {"linux", {{"XDG_DATA_HOME", "/data"}}, "", "/data"},
  };
  for (const auto& c : cases) {
    // Unset keys read as an empty string, the same as a variable set to nothing.
    auto env = [&](std::string_view k) {
      auto it = c.env.find(std::string(k));
      return it == c.env.end() ? std::string() : it->second;
    };
    // Home is a Windows-style path on every platform, so each case shows plainly which separator
    // that platform appends.
    auto home = []() -> Result<std::string> { return std::string("C:\\Users\\u"); };
    auto got = dataBaseFor(c.platform, env, home, c.family);
    ASSERT_TRUE(got) << c.platform;
    EXPECT_EQ(*got, c.want) << c.platform << " family=" << c.family;
  }
}

TEST(Config, DataBaseFailsWithoutHome) {
  auto env = [](std::string_view) { return std::string(); };
  // The home lookup's error comes back unchanged as the result's message.
  auto noHome = []() -> Result<std::string> { return fail("$HOME is not defined"); };
  auto got = dataBaseFor("linux", env, noHome, "");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message(), "$HOME is not defined");
}

TEST(Config, LoopbackAddresses) {
  // Accepted: localhost in any case, any 127.x.x.x address and ::1 bracketed or bare, each with or
  // without a port. Refused: the wildcard address, a private address, an empty string, a name that
  // merely begins with localhost, and 128.0.0.1.
  for (const char* yes : {"localhost:3737", "LOCALHOST", "127.0.0.1:80", "127.8.9.10", "[::1]:3737", "::1"})
    EXPECT_TRUE(IsLoopbackAddr(yes)) << yes;
  for (const char* no : {"0.0.0.0:3737", "192.168.1.2:3737", "example", "", "localhost.evil:80", "128.0.0.1"})
    EXPECT_FALSE(IsLoopbackAddr(no)) << no;
}

TEST(Config, DataDirIsCreatedOwnerOnlyAndDefaultsFollow) {
  testing::TempDir tmp;
  ::setenv("XDG_DATA_HOME", (tmp.path() + "/deep/er").c_str(), 1);
  ::setenv("KELVO_HTTP_ADDR", "", 1);
  ::mkdir((tmp.path() + "/deep").c_str(), 0755);
  ::mkdir((tmp.path() + "/deep/er").c_str(), 0755);
  ::mkdir((tmp.path() + "/deep/er/kelvo").c_str(), 0777);

  auto dir = DataDir();
  ASSERT_TRUE(dir) << dir.error().message();
  EXPECT_EQ(*dir, tmp.path() + "/deep/er/kelvo");
  struct stat st {};
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "an existing directory is tightened too";

  auto cfg = DefaultConfig();
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->DBPath, *dir + "/kelvo.db");
  EXPECT_EQ(cfg->HTTPAddr, "127.0.0.1:3737");
  EXPECT_EQ(cfg->SampleInterval, std::chrono::seconds(5));
  // Default sampling every 5 seconds and a roll-up every 600 seconds.
  EXPECT_EQ(cfg->RollupPeriod, std::chrono::seconds(600));

  ::setenv("KELVO_HTTP_ADDR", "127.0.0.1:4000", 1);
  // A non-empty KELVO_HTTP_ADDR replaces the default address.
  EXPECT_EQ(DefaultConfig()->HTTPAddr, "127.0.0.1:4000");
  ::unsetenv("KELVO_HTTP_ADDR");
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kelvo::config

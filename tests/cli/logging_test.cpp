/*
 * Tests the command-line logging setup: parseLevel maps level names case-insensitively and flags
 * names it does not know, and openLogFile moves a log that has grown past kLogRotateBytes aside
 * into a single .old file and opens a fresh owner-only log.
 */
#include "cli/logging.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "base/files.h"
#include "support/temp_dir.h"

namespace kelvo::cli {
namespace {

TEST(Logging, LevelNames) {
  // An empty name gives Info without the unknown flag; anything unrecognised, including a valid
  // name with a leading space, also gives Info but sets the flag.
  struct Case {
    const char* raw;
    log::Level level;
    bool unknown;
  } cases[] = {
      {"", log::Level::Info, false},       {"info", log::Level::Info, false},
      {"INFO", log::Level::Info, false},   {"debug", log::Level::Debug, false},
      {"warn", log::Level::Warn, false},   {"Warning", log::Level::Warn, false},
      {"ERROR", log::Level::Error, false}, {"verbose", log::Level::Info, true},
      {" warn", log::Level::Info, true},
  };
  for (const auto& c : cases) {
    auto got = parseLevel(c.raw);
    EXPECT_EQ(got.level, c.level) << c.raw;
    EXPECT_EQ(got.unknown, c.unknown) << c.raw;
  }
}

// Truncates first, so the file ends up exactly size bytes long whatever it held before.
void writeSize(const std::string& path, int64_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << std::string(static_cast<size_t>(size), 'x');
}

int64_t sizeOf(const std::string& path) {
  struct stat st {};
  // A failed stat yields -1, so a missing file never matches a real size.
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(Logging, RotatesOnlyPastFiveMebibytes) {
  testing::TempDir tmp;
  std::string log = tmp.file("kelvo.log"), old = tmp.file("kelvo.log.old");

  // At exactly the threshold nothing moves, which the untouched 10-byte .old file confirms.
  writeSize(log, kLogRotateBytes);
  writeSize(old, 10);
  int fd = openLogFile(tmp.path());
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(sizeOf(log), kLogRotateBytes) << "exactly 5 MiB stays";
  EXPECT_EQ(sizeOf(old), 10);

  writeSize(log, kLogRotateBytes + 1);
  fd = openLogFile(tmp.path());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "new\n", 4), 4);
  ::close(fd);
  // The rotated file replaces the earlier .old outright, and the new log holds only what was
  // written through the returned descriptor.
  EXPECT_EQ(sizeOf(old), kLogRotateBytes + 1) << "one byte more moves it aside, replacing the older one";
  EXPECT_EQ(*files::readAll(log), "new\n");
  struct stat st {};
  ::stat(log.c_str(), &st);
  // The freshly created log is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace kelvo::cli

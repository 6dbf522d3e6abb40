#include "singleinstance/lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/files.h"
#include "support/temp_dir.h"

namespace kelvo::singleinstance {
namespace {

std::string pidLine() { return std::to_string(::getpid()) + "\n"; }

TEST(Lock, StaleFileIsTakenOverAndRewritten) {
  testing::TempDir tmp;
  std::string path = tmp.file("kelvo.lock");
  ASSERT_TRUE(files::writeAll(path, "1234\n", 0644));
  auto lock = Acquire(path);
  ASSERT_TRUE(lock) << lock.error().message();
  EXPECT_EQ(*files::readAll(path), pidLine());
}

TEST(Lock, SecondAcquireIsRefusedWithTheHolder) {
  testing::TempDir tmp;
  std::string path = tmp.file("kelvo.lock");
  auto first = Acquire(path);
  ASSERT_TRUE(first);
  auto second = Acquire(path);
  ASSERT_FALSE(second);
  EXPECT_TRUE(is(second.error(), ErrAlreadyRunning));
  EXPECT_EQ(second.error().message(), "another Kelvo instance is already running (holder PID " +
                                          std::to_string(::getpid()) + ", lock file \"" + path + "\")");

  auto answer = Running(path);
  EXPECT_TRUE(answer.running && answer.known);
  EXPECT_EQ(*files::readAll(path), pidLine()) << "probing leaves the holder's pid alone";

  ASSERT_TRUE(first->Release());
  ASSERT_TRUE(first->Release()) << "releasing twice is a no-op";
  answer = Running(path);
  EXPECT_TRUE(!answer.running && answer.known);
  EXPECT_TRUE(Acquire(path));
}

TEST(Lock, HolderWithoutANumberIsLeftOutOfTheMessage) {
  testing::TempDir tmp;
  std::string path = tmp.file("kelvo.lock");
  auto first = Acquire(path);
  ASSERT_TRUE(first);
  ASSERT_TRUE(files::writeAll(path, "not a pid", 0644));
  auto second = Acquire(path);
  ASSERT_FALSE(second);
  EXPECT_TRUE(is(second.error(), ErrAlreadyRunning));
  EXPECT_EQ(second.error().message(), "another Kelvo instance is already running (lock file \"" + path + "\")");
}

TEST(Lock, UnopenableFileIsNotTheSentinel) {
  auto lock = Acquire("/nonexistent-dir/kelvo.lock");
  ASSERT_FALSE(lock);
  EXPECT_FALSE(is(lock.error(), ErrAlreadyRunning));
  EXPECT_EQ(lock.error().message().rfind("open lock file \"/nonexistent-dir/kelvo.lock\": ", 0), 0u);
  auto answer = Running("/nonexistent-dir/kelvo.lock");
  EXPECT_FALSE(answer.known);
}

}  // namespace
}  // namespace kelvo::singleinstance

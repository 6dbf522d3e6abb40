#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace kelvo::platform {
namespace {

TEST(ProcessExe, NamesTheRunningExecutable) {
  auto exe = processExe(static_cast<uint32_t>(::getpid()));
  ASSERT_TRUE(exe) << exe.error().message();
  EXPECT_EQ(*exe, std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST(ProcessExe, AProcessThatIsGoneIsAnError) {
  // Above the kernel's largest possible pid.
  auto exe = processExe(4194305);
  ASSERT_FALSE(exe);
  EXPECT_EQ(exe.error().message(), "executable of process 4194305: No such file or directory");
}

}  // namespace
}  // namespace kelvo::platform

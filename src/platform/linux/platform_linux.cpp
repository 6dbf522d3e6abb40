#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

extern char** environ;

namespace kelvo::platform {

std::string_view name() { return "linux"; }

Result<std::string> homeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h);
  struct passwd pw {};
  struct passwd* result = nullptr;
  char buf[4096];
  if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir &&
      *result->pw_dir)
    return std::string(result->pw_dir);
  return fail("$HOME is not defined");
}

bool usable(int fd) {
  struct stat st {};
  return ::fcntl(fd, F_GETFD) != -1 && ::fstat(fd, &st) == 0;
}

void attachConsole() {}

void shareOneHeap() {
  // glibc gives threads heaps of their own (up to eight per core) and keeps
  // what they free for them.
  ::mallopt(M_ARENA_MAX, 1);
}

std::string packageFamilyName() { return ""; }

Result<> runAndWait(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return fail("exec: " + program + ": " + std::strerror(rc));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(std::string("wait: ") + std::strerror(errno));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status)) return fail("exit status " + std::to_string(WEXITSTATUS(status)));
  return fail("signal: " + std::string(strsignal(WTERMSIG(status))));
}

Result<> openURL(const std::string& url) { return runAndWait("xdg-open", {url}); }

}  // namespace kelvo::platform

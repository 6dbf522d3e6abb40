/*
 * Acquire opens the file, takes a one-byte write lock with F_OFD_SETLK and only then overwrites
 * the content with this process's id. A refused lock yields ErrAlreadyRunning naming the id found
 * in the file. The returned Lock owns the descriptor, and closing that descriptor frees the lock;
 * Running probes by acquiring and releasing at once.
 */
#include "singleinstance/lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/files.h"
#include "base/strings.h"

namespace kelvo::singleinstance {

const Sentinel ErrAlreadyRunning{"another Kelvo instance is already running"};

namespace {

constexpr off_t kLockOffset = 1 << 30;

// Returns the trimmed first 32 bytes only when they parse as an integer, so "4242\n" gives "4242"
// while an empty or half-written file gives "".
std::string readHolder(int fd) {
  char buf[32];
  ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  if (n <= 0) return "";
  auto text = str::trim(std::string_view(buf, static_cast<size_t>(n)));
  return str::parseInt(text) ? std::string(text) : "";
}

Result<> writePid(int fd) {
  std::string pid = std::to_string(::getpid()) + "\n";
  // Truncating first keeps an older, longer id from trailing: "99\n" written over "123456\n" would
  // leave "99\n456\n", which no longer parses.
  if (::ftruncate(fd, 0) != 0) return fail(files::errnoError(errno));
  if (::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
    return fail(files::errnoError(errno));
  if (::fsync(fd) != 0) return fail(files::errnoError(errno));
  return {};
}

}  // namespace

Lock& Lock::operator=(Lock&& o) noexcept {
  if (this != &o) {
    (void)Release();
    fd_ = std::exchange(o.fd_, -1);
    path_ = std::move(o.path_);
  }
  return *this;
}

Result<> Lock::Release() {
  if (fd_ < 0) return {};
  // fd_ is cleared before close, so a failed close is not retried and the Lock counts as released
  // either way.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return fail(wrap(files::errnoError(errno), "close lock file " + str::quote(path_)));
  return {};
}

Result<Lock> Acquire(const std::string& path) {
  // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, which would keep the
  // lock held after this process exits.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return fail(wrap(files::errnoError(errno), "open lock file " + str::quote(path)));

  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockOffset;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    int err = errno;
    std::string holder = readHolder(fd);
    ::close(fd);
    // EAGAIN and EACCES mean another open file description holds the byte; any other errno is
    // reported as a plain failure.
    if (err == EAGAIN || err == EACCES) {
      std::string msg(ErrAlreadyRunning.text);
      if (!holder.empty()) msg += " (holder PID " + holder + ", lock file " + str::quote(path) + ")";
      else msg += " (lock file " + str::quote(path) + ")";
      return fail(Error::wrapping(Error(ErrAlreadyRunning), msg));
    }
    return fail(wrap(files::errnoError(err), "flock " + str::quote(path)));
  }

  if (auto w = writePid(fd); !w) {
    ::close(fd);
    return fail(wrap(std::move(w.error()), "write pid to " + str::quote(path)));
  }
  return Lock(fd, path);
}

RunningAnswer Running(const std::string& path) {
  auto lock = Acquire(path);
  if (!lock) return is(lock.error(), ErrAlreadyRunning) ? RunningAnswer{true, true} : RunningAnswer{false, false};
  (void)lock->Release();
  return {false, true};
}

}  // namespace kelvo::singleinstance

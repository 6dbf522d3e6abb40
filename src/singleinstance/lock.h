// The instance lock: only one tracker per user.
//
// An exclusive, non-blocking lock on one byte at offset 1 GiB of
// "kelvo.lock", far past its content, so the holder's process id stays
// readable. The system drops the lock when the holder exits, even after a
// crash; the file itself is never deleted. On Linux this is an open-file-
// description lock (F_OFD_SETLK): it belongs to the open file, so a second
// Acquire in the same process conflicts too, and closing some other
// descriptor of the file never drops it by accident.
#pragma once

#include <string>

#include "base/error.h"

namespace kelvo::singleinstance {

extern const Sentinel ErrAlreadyRunning;

class Lock {
 public:
  Lock() = default;
  Lock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  Lock(Lock&& o) noexcept : fd_(std::exchange(o.fd_, -1)), path_(std::move(o.path_)) {}
  Lock& operator=(Lock&& o) noexcept;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock() { (void)Release(); }

  // Closes the file, which drops the lock. Releasing nothing succeeds.
  Result<> Release();

 private:
  int fd_ = -1;
  std::string path_;
};

Result<Lock> Acquire(const std::string& path);

struct RunningAnswer {
  bool running;
  bool known;
};
// Whether another process holds the lock; `known` is false when it cannot
// be told.
RunningAnswer Running(const std::string& path);

}  // namespace kelvo::singleinstance

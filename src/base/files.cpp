/*
 * Wraps POSIX open, read, write and close, turning errno into Error values prefixed with the
 * failing call and path. ENOENT also carries the ErrNotExist sentinel, so callers can test for a
 * missing file with is.
 */
#include "base/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvo::files {

const Sentinel ErrNotExist{"file does not exist"};

Error errnoError(int err) {
  // The message stays the strerror text, while the wrapped sentinel makes is(err, ErrNotExist)
  // true.
  if (err == ENOENT) return Error::wrapping(Error(ErrNotExist), std::strerror(err));
  return Error(std::strerror(err));
}

Result<std::string> readAll(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(wrap(errnoError(errno), "open " + path));
  std::string out;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // Interrupted reads are retried; only other failures close the descriptor and fail.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which may overwrite it.
      int e = errno;
      ::close(fd);
      return fail(wrap(errnoError(e), "read " + path));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

Result<> writeAll(const std::string& path, std::string_view content, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return fail(wrap(errnoError(errno), "open " + path));
  const char* p = content.data();
  size_t left = content.size();
  // write may take fewer bytes than asked, so the loop advances by n until everything is out,
  // retrying on EINTR.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return fail(wrap(errnoError(e), "write " + path));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // A failing close is returned as an error even after all bytes were written.
  if (::close(fd) != 0) return fail(wrap(errnoError(errno), "close " + path));
  return {};
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  // A slash is added only when dir is nonempty and lacks one: join("", "a") gives "a", and
  // join("d/", "a") gives "d/a".
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string dirName(std::string_view path) {
  size_t pos = path.rfind('/');
  if (pos == std::string_view::npos) return ".";
  // dirName("x") gives ".", dirName("/x") gives "/", and dirName("a/b/c") gives "a/b".
  if (pos == 0) return "/";
  return std::string(path.substr(0, pos));
}

}  // namespace kelvo::files

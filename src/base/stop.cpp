/*
 * Turns SIGINT, SIGTERM and SIGHUP into a stop request. The handler writes 's' into a non-blocking
 * pipe, and a watcher thread started by the constructor reads it and fires the shared stop_source.
 * stop() also fires the source, restores default handling, wakes the watcher with 'q', joins it
 * and closes the pipe; the destructor calls it, and stopped_ makes a repeated call only fire the
 * source. Event, sleepFor and waitForStop wait on condition_variable_any with a stop_token, so a
 * stop request wakes them.
 */
#include "base/stop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace kelvo {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler may only make async-signal-safe calls: it writes one byte to
// a pipe that the watcher thread reads.
int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
  // write may change errno in whatever thread the signal interrupted, so the value is saved and
  // restored around it.
  int saved = errno;
  char b = 's';
  [[maybe_unused]] auto n = ::write(gSignalPipe[1], &b, 1);
  errno = saved;
}

}  // namespace

SignalStop::SignalStop() {
  // If the pipe cannot be made, no handler is installed and no watcher starts; the token then
  // fires only through stop().
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) ::sigaction(s, &sa, nullptr);
  watcher_ = std::thread([this] {
    pollfd p{gSignalPipe[0], POLLIN, 0};
    for (;;) {
      int r = ::poll(&p, 1, -1);
      if (r < 0 && errno == EINTR) continue;
      char b = 0;
      if (r > 0 && ::read(gSignalPipe[0], &b, 1) == 1 && b == 's') source_.request_stop();
      // 'q' (from stop) or a fired stop ends the watcher.
      if (b == 'q' || source_.stop_requested() || r < 0) return;
    }
  });
}

SignalStop::~SignalStop() { stop(); }

void SignalStop::stop() {
  source_.request_stop();
  if (stopped_) return;
  stopped_ = true;
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) ::sigaction(s, &sa, nullptr);
  if (watcher_.joinable()) {
    char q = 'q';
    [[maybe_unused]] auto n = ::write(gSignalPipe[1], &q, 1);
    watcher_.join();
  }
  if (gSignalPipe[0] >= 0) {
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
  }
}

void Event::set() {
  {
    std::lock_guard lock(mu_);
    set_ = true;
  }
  cv_.notify_all();
}

Event::Outcome Event::wait(std::stop_token st, std::chrono::nanoseconds limit) {
  std::unique_lock lock(mu_);
  if (cv_.wait_for(lock, st, limit, [this] { return set_; })) return Outcome::Set;
  return st.stop_requested() ? Outcome::Stopped : Outcome::TimedOut;
}

bool sleepFor(std::stop_token st, std::chrono::nanoseconds d) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  // The predicate is never true, so the wait ends only by timeout or stop, and wait_for returns
  // false either way; stop_requested tells the two apart.
  return cv.wait_for(lock, st, d, [] { return false; }) || st.stop_requested();
}

void waitForStop(std::stop_token st) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  cv.wait(lock, st, [] { return false; });
}

}  // namespace kelvo

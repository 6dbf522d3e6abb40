// Stopping the run.
//
// One std::stop_source ends every task of a run. SignalStop fires it on
// SIGINT, SIGTERM and SIGHUP; its `stop` both fires it and stops listening,
// so a second Ctrl+C during a slow shutdown ends the process the usual way.
// `sleepFor` and `waitForStop` are the interruptible waits every task uses.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace kelvo {

class SignalStop {
 public:
  SignalStop();
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  std::stop_token token() const { return source_.get_token(); }
  std::stop_source source() const { return source_; }
  // Fires the stop token and restores the default signal handling.
  void stop();

 private:
  std::stop_source source_;
  std::thread watcher_;
  bool stopped_ = false;
};

// A one-shot signal: set once, waited for by any number of threads.
class Event {
 public:
  void set();
  enum class Outcome { Set, Stopped, TimedOut };
  // Waits until the event is set, `st` is stopped or `limit` passes.
  Outcome wait(std::stop_token st, std::chrono::nanoseconds limit);

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  bool set_ = false;
};

// Sleeps for `d` or until `st` is stopped; true when it was stopped.
bool sleepFor(std::stop_token st, std::chrono::nanoseconds d);

// Blocks until `st` is stopped.
void waitForStop(std::stop_token st);

}  // namespace kelvo

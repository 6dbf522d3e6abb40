// The structured log.
//
// Every record is a message plus ordered key/value attributes, written as one
// line: `time=… level=INFO msg=… key=value …` or, in JSON form, one object per
// line with the same keys in the same order. Levels are DEBUG, INFO, WARN and
// ERROR. A Logger is cheap to copy; `with` returns one that adds attributes
// (such as component=monitor) to every record. Writing is thread-safe: one
// whole line per write.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"

namespace kelvo::log {

enum class Level { Debug = -4, Info = 0, Warn = 4, Error = 8 };
enum class Format { Text, Json };

std::string_view levelName(Level level);

struct Attr {
  using Value = std::variant<std::string, int64_t, double, bool>;

  Attr(std::string_view k, std::string_view v) : key(k), value(std::string(v)) {}
  Attr(std::string_view k, const std::string& v) : key(k), value(v) {}
  Attr(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
  Attr(std::string_view k, bool v) : key(k), value(v) {}
  Attr(std::string_view k, double v) : key(k), value(v) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Attr(std::string_view k, T v) : key(k), value(static_cast<int64_t>(v)) {}
  Attr(std::string_view k, const Error& e) : key(k), value(e.message()) {}
  Attr(std::string_view k, std::chrono::nanoseconds d);

  std::string key;
  Value value;
};

// Where finished lines go; each call receives one line including its '\n'.
using Sink = std::function<void(std::string_view line)>;

class Logger {
 public:
  Logger(Sink sink, Level minLevel, Format format);

  Logger with(std::initializer_list<Attr> attrs) const;
  bool enabled(Level level) const;

  void log(Level level, std::string_view msg, std::initializer_list<Attr> attrs = {}) const;
  void debug(std::string_view msg, std::initializer_list<Attr> attrs = {}) const { log(Level::Debug, msg, attrs); }
  void info(std::string_view msg, std::initializer_list<Attr> attrs = {}) const { log(Level::Info, msg, attrs); }
  void warn(std::string_view msg, std::initializer_list<Attr> attrs = {}) const { log(Level::Warn, msg, attrs); }
  void error(std::string_view msg, std::initializer_list<Attr> attrs = {}) const { log(Level::Error, msg, attrs); }

 private:
  struct Core;
  std::shared_ptr<Core> core_;
  std::vector<Attr> base_;
};

// The process-wide logger. Until `setDefault` it writes text at INFO to
// standard error.
Logger defaultLogger();
void setDefault(Logger logger);

inline void debug(std::string_view msg, std::initializer_list<Attr> a = {}) { defaultLogger().debug(msg, a); }
inline void info(std::string_view msg, std::initializer_list<Attr> a = {}) { defaultLogger().info(msg, a); }
inline void warn(std::string_view msg, std::initializer_list<Attr> a = {}) { defaultLogger().warn(msg, a); }
inline void error(std::string_view msg, std::initializer_list<Attr> a = {}) { defaultLogger().error(msg, a); }
inline Logger component(std::string_view name) { return defaultLogger().with({{"component", name}}); }

// Writes `msg` as an INFO record and ends the process with exit status 1.
[[noreturn]] void fatal(std::string_view msg);

// A sink that appends to a file descriptor (not owned).
Sink fdSink(int fd);
// A sink that drops everything.
Sink discardSink();

}  // namespace kelvo::log

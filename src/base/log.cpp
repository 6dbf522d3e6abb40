/*
 * A Logger is a cheap copy that holds a shared Core of sink, level and format, plus its own base
 * attributes. log builds the whole line first and holds the Core's mutex only while passing it to
 * the sink, so copies writing at the same time never interleave lines. Lines come out either as
 * JSON objects or as key=value text, with time, level and msg first, then the base attributes,
 * then the call's own. The process-wide default logger sits behind a shared mutex for readers and
 * writers.
 */
#include "base/log.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <shared_mutex>

#include "base/duration.h"
#include "base/strings.h"

namespace kelvo::log {

struct Logger::Core {
  Sink sink;
  Level minLevel;
  Format format;
  std::mutex writeMutex;
};

namespace {

std::string timestamp() {
  auto now = std::chrono::system_clock::now();
  auto secs = std::chrono::time_point_cast<std::chrono::seconds>(now);
  // The millisecond part is the distance from the whole-second truncation, from 0 to 999.
  int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - secs).count());
  std::time_t t = std::chrono::system_clock::to_time_t(secs);
  std::tm tm{};
  // gmtime_r keeps the timestamp in UTC, matching the Z suffix.
  gmtime_r(&t, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

std::string jsonString(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string numberText(double d) {
  // JSON has no literal for these values, so render quotes them when the format is JSON.
  if (!std::isfinite(d)) return std::isnan(d) ? "NaN" : (d > 0 ? "+Inf" : "-Inf");
  char buf[32];
  // %.17g prints enough digits for the double to read back exactly.
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

// Text values are quoted only when a reader could not split them otherwise.
std::string textValue(std::string_view s) {
  bool plain = !s.empty();
  for (unsigned char c : s)
    if (c <= ' ' || c == '=' || c == '"' || c == 0x7F || c >= 0x80) plain = false;
  return plain ? std::string(s) : str::quote(s);
}

std::string render(const Attr::Value& v, Format f) {
  return std::visit(
      [f](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) return f == Format::Json ? jsonString(x) : textValue(x);
        else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
        else if constexpr (std::is_same_v<T, double>) {
          std::string n = numberText(x);
          // In JSON a non-finite number becomes a string such as "NaN", while text format prints
          // it bare.
          return (f == Format::Json && !std::isfinite(x)) ? jsonString(n) : n;
        } else return std::to_string(x);
      },
      v);
}

void appendField(std::string& line, Format f, std::string_view key, const std::string& value, bool first) {
  if (f == Format::Json) {
    if (!first) line += ',';
    line += jsonString(key);
    line += ':';
  } else {
    if (!first) line += ' ';
    line += textValue(key);
    line += '=';
  }
  line += value;
}

std::shared_mutex defaultMutex;
Logger& defaultSlot() {
  // A function-local static builds the default on first use: INFO and up, in text format, written
  // to stderr.
  static Logger logger(fdSink(STDERR_FILENO), Level::Info, Format::Text);
  return logger;
}

}  // namespace

Attr::Attr(std::string_view k, std::chrono::nanoseconds d) : key(k), value(formatDuration(d)) {}

std::string_view levelName(Level level) {
  switch (level) {
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warn: return "WARN";
    case Level::Error: return "ERROR";
  }
  // A level value outside the enum falls back to INFO.
  return "INFO";
}

Logger::Logger(Sink sink, Level minLevel, Format format)
    : core_(std::make_shared<Core>(std::move(sink), minLevel, format)) {}

Logger Logger::with(std::initializer_list<Attr> attrs) const {
  // The copy shares the Core, so derived loggers write to the same sink under the same mutex; only
  // base_ differs.
  Logger copy = *this;
  copy.base_.insert(copy.base_.end(), attrs.begin(), attrs.end());
  return copy;
}

bool Logger::enabled(Level level) const { return static_cast<int>(level) >= static_cast<int>(core_->minLevel); }

void Logger::log(Level level, std::string_view msg, std::initializer_list<Attr> attrs) const {
  // The level check comes first, so a disabled call formats nothing.
  if (!enabled(level)) return;
  Format f = core_->format;
  auto str = [f](std::string_view s) { return f == Format::Json ? jsonString(s) : textValue(s); };
  std::string line = f == Format::Json ? "{" : "";
  appendField(line, f, "time", str(timestamp()), true);
  appendField(line, f, "level", str(levelName(level)), false);
  appendField(line, f, "msg", str(msg), false);
  for (const Attr& a : base_) appendField(line, f, a.key, render(a.value, f), false);
  for (const Attr& a : attrs) appendField(line, f, a.key, render(a.value, f), false);
  if (f == Format::Json) line += '}';
  line += '\n';
  // Only the sink call is locked; all formatting happens outside the mutex.
  std::lock_guard lock(core_->writeMutex);
  core_->sink(line);
}

Logger defaultLogger() {
  std::shared_lock lock(defaultMutex);
  // Copies the default under the shared lock, so a concurrent setDefault cannot swap it mid-read.
  return defaultSlot();
}

void setDefault(Logger logger) {
  std::unique_lock lock(defaultMutex);
  defaultSlot() = std::move(logger);
}

void fatal(std::string_view msg) {
  info(msg);
  std::exit(1);
}

Sink fdSink(int fd) {
  return [fd](std::string_view line) {
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
      ssize_t n = ::write(fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      // A zero-byte or failed write drops the rest of the line without reporting it.
      if (n <= 0) return;
      p += n;
      left -= static_cast<size_t>(n);
    }
  };
}

Sink discardSink() {
  return [](std::string_view) {};
}

}  // namespace kelvo::log

/*
 * Chooses the process logger from the environment. parseLevel reads KELVO_LOG_LEVEL
 * case-insensitively, and KELVO_LOG_FORMAT selects JSON only for "json" in any case. logWriter
 * picks standard error when it is usable, else the rotated log file in the data directory, else a
 * sink that discards.
 */
#include "cli/logging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files.h"
#include "base/strings.h"
#include "config/config.h"
#include "platform/platform.h"

namespace kelvo::cli {

LevelChoice parseLevel(std::string_view raw) {
  std::string v = str::asciiLower(raw);
  // An unset or empty variable means INFO without a warning; an unrecognised value also gives INFO
  // but sets unknown.
  if (v.empty() || v == "info") return {log::Level::Info, false};
  if (v == "debug") return {log::Level::Debug, false};
  if (v == "warn" || v == "warning") return {log::Level::Warn, false};
  if (v == "error") return {log::Level::Error, false};
  return {log::Level::Info, true};
}

int openLogFile(const std::string& dataDir) {
  std::string path = files::join(dataDir, "kelvo.log");
  struct stat st {};
  // Rotation keeps one older file: the previous .old is removed before the current log takes its
  // name. If stat fails, the file is opened or created as is.
  if (::stat(path.c_str(), &st) == 0 && st.st_size > kLogRotateBytes) {
    std::string old = path + ".old";
    ::unlink(old.c_str());
    ::rename(path.c_str(), old.c_str());
  }
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

namespace {

log::Sink logWriter() {
  if (platform::usable(STDERR_FILENO)) return log::fdSink(STDERR_FILENO);
  auto dir = config::DataDir();
  if (!dir) return log::discardSink();
  int fd = openLogFile(*dir);
  if (fd < 0) return log::discardSink();
  // The descriptor stays open for the life of the process.
  return log::fdSink(fd);
}

}  // namespace

void setupLogger() {
  std::string raw = config::getenvOr("KELVO_LOG_LEVEL");
  LevelChoice level = parseLevel(raw);
  log::Format format = str::equalsIgnoreAsciiCase(config::getenvOr("KELVO_LOG_FORMAT"), "json")
                           ? log::Format::Json
                           : log::Format::Text;
  log::setDefault(log::Logger(logWriter(), level.level, format));
  // The warning is issued after setDefault, so it already goes through the new sink.
  if (level.unknown) log::warn("unknown KELVO_LOG_LEVEL, defaulting to INFO", {{"value", raw}});
}

}  // namespace kelvo::cli

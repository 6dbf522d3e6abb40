/*
 * Drives the sqlite3 shell as a child process. script builds a text of dot-commands, bound
 * parameters and repeated statements; run writes it into the work directory, feeds it as standard
 * input and times the process until it exits. perRunMs, rowCount and version each build a script
 * and call run, and all of them reuse the same script and stderr files, so calls on one
 * SqliteShell must not overlap.
 */
#include "sqlite_shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "measure.h"

// Passed to posix_spawnp so the shell inherits this process's environment.
extern char** environ;

namespace kelvo::bench {
namespace {

// Gives empty text when the file can't be opened.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

SqliteShell::SqliteShell(std::string dbPath, std::string workDir) : db_(std::move(dbPath)), work_(std::move(workDir)) {}

std::string SqliteShell::script(std::string_view sql, std::span<const ShellValue> params, int times,
                                std::string_view output) {
  // .bail on stops at the first error so the exit status reports it; list mode without headers
  // writes one line per row, which rowCount counts.
  std::string s = ".bail on\n.headers off\n.mode list\n.output " + std::string(output) + "\n.parameter init\n";
  for (size_t i = 0; i < params.size(); ++i) {
    s += ".parameter set ?" + std::to_string(i + 1) + " ";
    // A text value goes in as an SQL literal; the formats hold no quotes.
    if (const auto* n = std::get_if<int64_t>(&params[i])) s += std::to_string(*n);
    else s += "\"'" + std::get<std::string>(params[i]) + "'\"";
    s += "\n";
  }
  // times 3 writes the statement three times, each ended by its own semicolon.
  for (int i = 0; i < times; ++i) (s += sql) += ";\n";
  return s;
}

Result<double> SqliteShell::run(const std::string& text, const std::string& outputPath) {
  const std::string scriptPath = work_ + "/shell-script.sql", errPath = work_ + "/shell-stderr.txt";
  {
    std::ofstream out(scriptPath, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return fail("write " + scriptPath);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The script is standard input, results go to outputPath, and standard error goes to a file
  // whose text becomes the error message.
  posix_spawn_file_actions_addopen(&actions, 0, scriptPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // -init /dev/null keeps a user's start-up file from running inside the timing.
  const char* argv[] = {"sqlite3", "-batch", "-init", "/dev/null", db_.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "sqlite3", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return fail("start sqlite3: " + std::string(std::strerror(rc)));
  int status = 0;
  // Waits again when a signal interrupts the wait.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const double ms = msSince(start);
  // A shell killed by a signal or exiting nonzero fails with what it wrote to standard error.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("sqlite3 failed: " + readFile(errPath));
  return ms;
}

Result<double> SqliteShell::perRunMs(std::string_view sql, std::span<const ShellValue> params, int runs) {
  auto best = [&](int times) -> Result<double> {
    // Results go to /dev/null, so no output file is written while timing.
    const std::string text = script(sql, params, times, "/dev/null");
    double min = 0;
    for (int i = 0; i < kBatches; ++i) {
      auto ms = run(text, "/dev/null");
      if (!ms) return fail(std::move(ms.error()));
      min = i == 0 ? *ms : std::min(min, *ms);
    }
    return min;
  };
  auto once = best(1);
  if (!once) return fail(std::move(once.error()));
  auto many = best(1 + runs);
  if (!many) return fail(std::move(many.error()));
  // Once 12 ms and 1 + 100 runs 62 ms give (62 - 12) / 100 = 0.5 ms; a negative difference from
  // noise is clamped to zero.
  return std::max(0.0, *many - *once) / runs;
}

Result<int64_t> SqliteShell::rowCount(std::string_view sql, std::span<const ShellValue> params) {
  const std::string out = work_ + "/shell-rows.txt";
  KELVO_TRY(run(script(sql, params, 1, out), "/dev/null"));
  const std::string rows = readFile(out);
  // In list mode each row ends in one newline, so counting newlines counts rows.
  return static_cast<int64_t>(std::ranges::count(rows, '\n'));
}

Result<std::string> SqliteShell::version() {
  const std::string out = work_ + "/shell-version.txt";
  KELVO_TRY(run(".output " + out + "\nSELECT sqlite_version();\n", "/dev/null"));
  std::string v = readFile(out);
  while (!v.empty() && v.back() == '\n') v.pop_back();
  return v;
}

}  // namespace kelvo::bench

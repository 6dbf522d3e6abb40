// Runs statements in the sqlite3 command-line shell on a database file,
// to set the store's own timings beside SQLite's.
//
// The shell's time for one run of a statement is a difference: a shell that
// runs the statement 1 + n times, minus one that runs it once, divided by
// n; each is the best of a few processes, as the store's own batches are
// (measure.h). Start-up, opening the file and the first (cold) run cancel
// out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"

namespace kelvo::bench {

using ShellValue = std::variant<int64_t, std::string>;

class SqliteShell {
 public:
  // `workDir` holds the scripts and outputs of the runs.
  SqliteShell(std::string dbPath, std::string workDir);

  // Milliseconds per run of `sql` with `params` bound to ?1, ?2, …
  Result<double> perRunMs(std::string_view sql, std::span<const ShellValue> params, int runs);
  // The number of rows the statement yields.
  Result<int64_t> rowCount(std::string_view sql, std::span<const ShellValue> params);
  // The SQLite version the shell runs on.
  Result<std::string> version();

 private:
  std::string script(std::string_view sql, std::span<const ShellValue> params, int times, std::string_view output);
  // Runs the shell on a script; the wall time in milliseconds.
  Result<double> run(const std::string& script, const std::string& outputPath);

  std::string db_;
  std::string work_;
};

}  // namespace kelvo::bench

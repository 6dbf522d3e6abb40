// Process entry: decides from the command line whether this process is the
// tracker or a client of a running tracker.
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/run.h"
#include "base/log.h"
#include "base/stop.h"
#include "base/strings.h"
#include "cli/logging.h"
#include "cli/open_client.h"
#include "cli/usage.h"
#include "config/config.h"
#include "platform/platform.h"
#include "singleinstance/lock.h"

using namespace kelvo;

namespace {

// The console is attached first so that usage text and errors are visible; exit codes are 0 for
// success, 1 when `open` fails and 2 for an unknown command.
int runCommand(const std::vector<std::string>& args) {
  platform::attachConsole();
  const std::string& cmd = args.front();
  if (cmd == "-h" || cmd == "help" || cmd == "--help") {
    std::fputs(cli::kUsage.data(), stdout);
    return 0;
  }
  if (cmd == "open") {
    auto r = cli::runOpen({args.begin() + 1, args.end()});
    if (!r) {
      std::fprintf(stderr, "kelvo open: %s\n", r.error().message().c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "kelvo: unknown command %s (try: kelvo open)\n", str::quote(cmd).c_str());
  return 2;
}

// Runs the tracker on its own thread while this thread waits for a stop signal or for the run to
// end on its own.
int runTracker(bool openFlag, bool loginFlag) {
  platform::shareOneHeap();
  cli::setupLogger();
  SignalStop stop;

  auto cfg = config::DefaultConfig();
  if (!cfg) log::fatal("config: " + cfg.error().message());
  // Quitting from inside the app goes through the same stop as a signal, which ends the wait
  // below.
  cfg->Quit = [&stop] { stop.stop(); };
  // A start at login never opens the dashboard, even with `--open`.
  cfg->OpenDashboard = openFlag && !loginFlag;

  // Capacity one: the run task hands its result over without ever waiting.
  std::promise<Result<>> result;
  auto future = result.get_future();
  std::jthread runner([&] {
    result.set_value(app::Run(stop.token(), *cfg));
    // Stopping after the result is set wakes `waitForStop` when the run ends by itself, not only
    // on a signal.
    stop.stop();
  });

  waitForStop(stop.token());
  // After a signal this blocks until `app::Run` has seen the stopped token and returned.
  Result<> r = future.get();
  if (r) {
    stop.stop();
    return 0;
  }
  // A second start hands over to the running tracker: at login it exits quietly, otherwise it
  // opens that tracker's dashboard.
  if (is(r.error(), singleinstance::ErrAlreadyRunning)) {
    if (loginFlag) {
      log::info("Kelvo is already running; this start at login leaves it be");
      stop.stop();
      return 0;
    }
    if (auto o = cli::runOpen({}); !o)
      log::fatal("Kelvo is already running, and its dashboard could not be opened: " + o.error().message());
    stop.stop();
    return 0;
  }
  log::fatal("run: " + r.error().message());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool openFlag = false, loginFlag = false;
  size_t i = 0;
  // Only leading flags count, in any order and any number: "--login --open open x" sets both and
  // leaves ["open", "x"], and a command then ignores the flags.
  for (; i < args.size() && (args[i] == "--open" || args[i] == "--login"); ++i)
    (args[i] == "--open" ? openFlag : loginFlag) = true;
  args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i));

  if (!args.empty()) return runCommand(args);
  return runTracker(openFlag, loginFlag);
}

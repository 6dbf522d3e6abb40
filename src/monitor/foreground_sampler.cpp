/*
 * Builds one foreground sample from the injected platform functions: the executable path first,
 * then lock screen, idle time, name and address. An empty path or the lock screen ends early with
 * an empty sample, and idle time is only read past that point.
 */
#include "monitor/foreground_sampler.h"

#include "base/strings.h"
#include "monitor/app_name.h"
#include "monitor/browser_family.h"

namespace kelvo::monitor {

// Any error from the idle query is reduced to "unknown" here.
std::optional<std::chrono::milliseconds> ForegroundSampler::IdleFor() {
  auto idle = parts_.idle();
  if (!idle) return std::nullopt;
  return *idle;
}

Result<monitor::Sample> ForegroundSampler::take(bool readAddress) {
  auto path = parts_.foregroundExe();
  if (!path) return fail(std::move(path.error()));
  std::string exeName = exeAppName(*path);
  if (exeName.empty()) return monitor::Sample{};
  // The lock screen is tested before idle is read, so a locked session never queries the idle time
  // here.
  if (parts_.isLockScreen && parts_.isLockScreen(exeName)) return monitor::Sample{};

  auto idle = parts_.idle();
  if (!idle) return fail(std::move(idle.error()));
  std::string_view family = ExeBrowserFamily(exeName);

  std::string description = parts_.describe ? parts_.describe(*path) : std::string();
  std::string name = description.empty() ? exeName : description;

  // An installed web app inside a browser, or a packaged app without a
  // description, is named after its own identity.
  if (parts_.appWindow && (!family.empty() || description.empty())) {
    WindowApp window = parts_.appWindow();
    if (!window.name.empty() && !str::equalsIgnoreAsciiCase(window.name, name))
      return monitor::Sample{window.name, *idle, "", window.source};
  }

  std::string url;
  // Only `Sample` reads addresses, never `FocusedApp`, and only for a known browser family while
  // sampling is turned on.
  if (readAddress && !family.empty() && parts_.browserURL && websiteSampling_.load())
    url = parts_.browserURL(family);
  return monitor::Sample{name, *idle, url, *path};
}

}  // namespace kelvo::monitor

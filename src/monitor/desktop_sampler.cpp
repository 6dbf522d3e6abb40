#include "monitor/desktop_sampler.h"

#include "monitor/foreground_sampler.h"
#include "platform/desktop.h"

namespace kelvo::monitor {

Result<DesktopSampler> openDesktopSampler() {
  auto opened = platform::openDesktop();
  if (!opened) return fail(std::move(opened.error()));
  std::shared_ptr<platform::Desktop> desktop = std::move(*opened);

  ForegroundParts parts;
  parts.foregroundExe = [desktop] { return desktop->foregroundExe(); };
  parts.idle = [desktop] { return desktop->idle(); };
  // The lock screen is told by the screen's state rather than by a program
  // name. A failing query fails the idle query right after, which reports it.
  parts.isLockScreen = [desktop](std::string_view) {
    auto locked = desktop->screenLocked();
    return locked && *locked;
  };
  std::string kind(desktop->kind());
  return DesktopSampler{std::move(kind), std::make_unique<ForegroundSampler>(std::move(parts))};
}

}  // namespace kelvo::monitor

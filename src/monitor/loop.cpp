#include "monitor/loop.h"

#include "base/ticker.h"
#include "monitor/app_name.h"
#include "monitor/http_url.h"

namespace kelvo::monitor {

Loop::Loop(Sampler& sampler, Writer& writer, std::chrono::nanoseconds idleThreshold, const log::Logger& logger)
    : sampler_(sampler),
      idleProber_(dynamic_cast<IdleProber*>(&sampler)),
      websiteSampler_(dynamic_cast<WebsiteSampler*>(&sampler)),
      writer_(writer),
      browserMarker_(dynamic_cast<BrowserMarker*>(&writer)),
      sourceRecorder_(dynamic_cast<AppSourceRecorder*>(&writer)),
      signalBumper_(dynamic_cast<WebSignalBumper*>(&writer)),
      idleThreshold_(idleThreshold),
      log_(logger.with({{"component", "monitor"}})) {}

void Loop::Tick(int64_t ts) {
  if (idleProber_) {
    auto idle = idleProber_->IdleFor();
    if (idle && *idle >= idleThreshold_) return;
  }
  // Re-read on every tick so that the user's choice takes effect at once.
  if (websiteSampler_) websiteSampler_->SetWebsiteSamplingEnabled(writer_.NativeBrowserSamplingEnabled());

  auto sample = sampler_.Sample();
  if (!sample) {
    sampleFailed_.report(log_, sample.error());
    return;
  }
  sampleFailed_.reset();

  // The idle test again: the sampler may not offer IdleFor, or it failed.
  std::string app = cleanAppName(sample->App);
  if (app.empty() || sample->IdleTime >= idleThreshold_) return;

  if (sourceRecorder_ && !sample->Source.empty()) sourceRecorder_->RememberAppSource(app, sample->Source);

  if (auto r = writer_.Record(AppSample{ts, app}); !r) {
    recordFailed_.report(log_, r.error());
    return;
  }
  recordFailed_.reset();

  if (!sample->WebsiteURL.empty()) recordWebsite(ts, app, sample->WebsiteURL);
}

void Loop::recordWebsite(int64_t ts, const std::string& app, const std::string& url) {
  auto page = parseHTTPURL(url);
  if (!page) return;
  if (signalBumper_) signalBumper_->BumpExtensionSeen();

  // Reading an address from an application proves it is a browser, even
  // when the browser scan missed it. Once per application and run.
  if (browserMarker_ && !markedBrowsers_.contains(app)) {
    if (auto changed = browserMarker_->MarkBrowser(app); !changed) {
      markFailed_.report(log_, changed.error());
    } else {
      markFailed_.reset();
      markedBrowsers_.insert(app);
      if (*changed)
        log_.info("native tracking read a website from an app the browser scan missed; counted as a browser now",
                  {{"app", app}});
    }
  }

  if (auto r = writer_.RecordWebsiteSample(WebsiteSample{ts, page->host, page->path, app}); !r) {
    websiteFailed_.report(log_, r.error());
    return;
  }
  websiteFailed_.reset();
}

void Run(std::stop_token stop, Sampler& sampler, Writer& writer, std::chrono::nanoseconds interval,
         std::chrono::nanoseconds idleThreshold, const log::Logger& logger) {
  Loop loop(sampler, writer, idleThreshold, logger);
  Ticker ticker(interval);
  while (auto due = ticker.wait(stop))
    loop.Tick(std::chrono::duration_cast<std::chrono::seconds>(due->time_since_epoch()).count());
}

}  // namespace kelvo::monitor

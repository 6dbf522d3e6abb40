// The sampling loop: on a fixed cadence, checks that the user is present,
// takes one sample and stores one app sample and, when the foreground
// browser shows an http(s) address, one website sample.
//
// No failure ends the loop: a failing step skips the rest of its tick and
// is logged through one ErrorDeduper per kind ("sample failed", "record
// failed", "mark browser failed", "record website sample failed").
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>
#include <unordered_set>

#include "base/log.h"
#include "monitor/error_dedup.h"
#include "monitor/sampler.h"
#include "monitor/writer.h"

namespace kelvo::monitor {

// One tick's work, with the state that lives for one run: the error
// de-duplication and the applications already marked as browsers.
class Loop {
 public:
  // `logger` gets component=monitor added.
  Loop(Sampler& sampler, Writer& writer, std::chrono::nanoseconds idleThreshold, const log::Logger& logger);

  // Handles the tick that fell due at `ts` (Unix seconds).
  void Tick(int64_t ts);

 private:
  void recordWebsite(int64_t ts, const std::string& app, const std::string& url);

  Sampler& sampler_;
  IdleProber* idleProber_;
  WebsiteSampler* websiteSampler_;
  Writer& writer_;
  BrowserMarker* browserMarker_;
  AppSourceRecorder* sourceRecorder_;
  WebSignalBumper* signalBumper_;
  std::chrono::nanoseconds idleThreshold_;
  log::Logger log_;
  ErrorDeduper sampleFailed_{"sample failed"};
  ErrorDeduper recordFailed_{"record failed"};
  ErrorDeduper markFailed_{"mark browser failed"};
  ErrorDeduper websiteFailed_{"record website sample failed"};
  std::unordered_set<std::string> markedBrowsers_;
};

// Ticks every `interval` (the first one interval after the start) until
// `stop` is stopped. A slow tick delays the next one at most once; missed
// ticks are dropped, never caught up.
void Run(std::stop_token stop, Sampler& sampler, Writer& writer, std::chrono::nanoseconds interval,
         std::chrono::nanoseconds idleThreshold, const log::Logger& logger);

}  // namespace kelvo::monitor

// What the sampling loop writes through: the store, plus the run's notion
// of when a website signal last arrived.
#pragma once

#include <functional>

#include "monitor/writer.h"
#include "store/store.h"

namespace kelvo::app {

class MonitorWriter : public monitor::Writer, public monitor::BrowserMarker, public monitor::WebSignalBumper {
 public:
  MonitorWriter(store::Store& db, std::function<void()> bumpExtensionSeen)
      : db_(db), bump_(std::move(bumpExtensionSeen)) {}

  bool NativeBrowserSamplingEnabled() override { return db_.NativeBrowserSamplingEnabled(); }
  Result<> Record(const monitor::AppSample& s) override {
    return db_.Record({store::fromUnixSeconds(s.TS), s.App});
  }
  Result<> RecordWebsiteSample(const monitor::WebsiteSample& s) override {
    return db_.RecordWebsiteSample({store::fromUnixSeconds(s.TS), s.Host, s.Path, s.FocusedApp});
  }
  Result<bool> MarkBrowser(const std::string& app) override { return db_.MarkBrowser(app); }
  void BumpExtensionSeen() override {
    if (bump_) bump_();
  }

 private:
  store::Store& db_;
  std::function<void()> bump_;
};

}  // namespace kelvo::app

// Where the sampling loop puts what it sees: the store, joined by the run
// with the extension-contact clock and the app-name resolver.
//
// Writer holds the required operations; the other roles are optional and
// are looked for with dynamic_cast once, when the loop starts.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace kelvo::monitor {

// One foreground observation to store; TS in Unix seconds.
struct AppSample {
  int64_t TS = 0;
  std::string App;
};

// One website observation to store; TS in Unix seconds.
struct WebsiteSample {
  int64_t TS = 0;
  std::string Host;
  std::string Path;
  std::string FocusedApp;
};

class Writer {
 public:
  virtual ~Writer() = default;
  // The user's choice of reading browser addresses natively, read afresh
  // on every call.
  virtual bool NativeBrowserSamplingEnabled() = 0;
  virtual Result<> Record(const AppSample& sample) = 0;
  virtual Result<> RecordWebsiteSample(const WebsiteSample& sample) = 0;
};

class BrowserMarker {
 public:
  virtual ~BrowserMarker() = default;
  // Counts the application as a browser; true when it was not one before.
  virtual Result<bool> MarkBrowser(const std::string& app) = 0;
};

class AppSourceRecorder {
 public:
  virtual ~AppSourceRecorder() = default;
  // Notes that `app` was seen with this executable path or window identity.
  virtual void RememberAppSource(const std::string& app, const std::string& source) = 0;
};

class WebSignalBumper {
 public:
  virtual ~WebSignalBumper() = default;
  // Notes that a website signal arrived just now.
  virtual void BumpExtensionSeen() = 0;
};

}  // namespace kelvo::monitor

// A browser extension's tab report is evidence that the application in
// focus is a browser: this takes it as such when browser discovery agrees.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "store/store.h"

namespace kelvo::api {

// Only a report naming one of the known extension families ("chromium",
// "firefox", "safari") for a known application counts. When discovery does
// not yet count the application as a browser, `rescanBrowsers` runs first
// (it limits itself); if the application is a candidate afterwards it is
// flagged as a browser. A failed flag is logged at DEBUG as "browser-tab
// corroboration" and otherwise ignored: the report is recorded either way.
void corroborateBrowser(store::Store& db, const std::string& app, std::string_view browserFamily,
                        const std::function<void()>& rescanBrowsers);

}  // namespace kelvo::api

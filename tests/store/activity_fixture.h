// An open store whose activity rows are written directly: applications,
// websites, rolled-up hours and pending samples, as the recorder and the
// roll-up would leave them. Local time is UTC unless a test sets a zone.
#pragma once

#include <string_view>

#include "fixture.h"
#include "support/zone.h"

namespace kelvo::store {

class ActivityTest : public OpenStoreTest {
 protected:
  void app(int64_t id, std::string_view name, std::string_view category = "neutral", std::string_view tag = "",
           std::string_view title = "") {
    ASSERT_TRUE(raw().exec("INSERT INTO apps (id, name, category, tag, title, created_at) VALUES (?, ?, ?, ?, ?, 0)",
                           id, name, category, tag, title));
  }
  void website(int64_t id, std::string_view host, std::string_view category = "neutral", std::string_view tag = "") {
    ASSERT_TRUE(raw().exec("INSERT INTO websites (id, host, category, tag, created_at) VALUES (?, ?, ?, ?, 0)", id,
                           host, category, tag));
  }
  // `n` pending samples of the application, one every 5 s from `start`.
  void samples(int64_t appId, int64_t start, int64_t n) {
    ASSERT_TRUE(raw().exec("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < ?)"
                           " INSERT INTO samples (ts, app_id) SELECT ? + i * 5, ? FROM k",
                           n, start, appId));
  }
  // `n` pending samples of the website seen in application `appId`.
  void websiteSamples(int64_t websiteId, int64_t appId, int64_t start, int64_t n) {
    ASSERT_TRUE(raw().exec("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < ?)"
                           " INSERT INTO website_samples (ts, website_id, app_id) SELECT ? + i * 5, ?, ? FROM k",
                           n, start, websiteId, appId));
  }
  void hourly(int64_t hour, int64_t appId, int64_t seconds) {
    ASSERT_TRUE(raw().exec("INSERT INTO hourly (hour_start, app_id, seconds) VALUES (?, ?, ?)", hour, appId, seconds));
  }
  void websiteHourly(int64_t hour, int64_t websiteId, int64_t appId, int64_t seconds) {
    ASSERT_TRUE(raw().exec("INSERT INTO website_hourly (hour_start, website_id, app_id, seconds) VALUES (?, ?, ?, ?)",
                           hour, websiteId, appId, seconds));
  }

 private:
  testing::Zone utc_{"UTC"};
};

}  // namespace kelvo::store

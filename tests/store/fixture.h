// A store on a real database file in a fresh temporary directory, a second
// plain connection to the same file for setting up and inspecting rows
// behind the store's back, and a capture of the log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/log.h"
#include "store/db.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace kelvo::store {

using namespace std::chrono_literals;

// 2024-03-01 12:00:00 UTC, the start of an hour.
inline constexpr int64_t kNoon = 1709294400;

inline Time at(int64_t unix) { return fromUnixSeconds(unix); }

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLogger_ = log::defaultLogger();
    log::setDefault(log::Logger([this](std::string_view line) { logged += line; }, log::Level::Debug,
                                log::Format::Text));
  }
  void TearDown() override {
    store.reset();
    log::setDefault(*savedLogger_);
  }

  std::unique_ptr<Store> open(Options o = {5s, 60s}) {
    auto s = Store::Open(path, o);
    EXPECT_TRUE(s) << s.error().message();
    return s ? std::move(*s) : nullptr;
  }
  void reopen(Options o = {5s, 60s}) {
    store.reset();
    store = open(o);
  }

  // A plain connection: no foreign keys, so rows can be set up freely.
  db::Conn& raw() {
    if (!raw_) {
      raw_.emplace(std::move(*db::Conn::open(path)));
      (void)raw_->exec("PRAGMA busy_timeout = 5000");
    }
    return *raw_;
  }
  void sql(std::string_view stmt) {
    auto r = raw().exec(stmt);
    ASSERT_TRUE(r) << stmt << ": " << r.error().message();
  }
  int64_t count(std::string_view query) { return raw().queryInt(query)->value_or(-1); }
  std::string text(std::string_view query) { return raw().queryText(query)->value_or("<none>"); }
  std::optional<std::string> meta(std::string_view key) {
    return *raw().queryText("SELECT value FROM meta WHERE key = ?", key);
  }
  void setMeta(std::string_view key, std::string_view value) {
    ASSERT_TRUE(raw().exec("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)", key, value));
  }

  testing::TempDir dir;
  std::string path = dir.file("kelvo.db");
  std::string logged;
  std::unique_ptr<Store> store;

 private:
  std::optional<log::Logger> savedLogger_;
  std::optional<db::Conn> raw_;
};

// A store opened in SetUp.
class OpenStoreTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    store = open();
    ASSERT_TRUE(store);
  }
};

}  // namespace kelvo::store

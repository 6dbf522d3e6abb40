// The tracker's database as a test reaches it from outside: opened on first
// use (creating the data directory), possibly while the tracker runs.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>

#include "store/store.h"

namespace kelvo::testing {

class TrackerStore {
 public:
  explicit TrackerStore(std::string dataDir) : dataDir_(std::move(dataDir)) {}
  ~TrackerStore() { close(); }

  store::Store& get() {
    if (!db_) {
      ::mkdir(dataDir_.c_str(), 0700);
      auto s = store::Store::Open(dataDir_ + "/kelvo.db", {std::chrono::seconds(5), std::chrono::seconds(60)});
      EXPECT_TRUE(s) << s.error().message();
      db_ = std::move(*s);
    }
    return *db_;
  }
  void close() {
    if (db_) (void)db_->Close();
    db_.reset();
  }

 private:
  std::string dataDir_;
  std::unique_ptr<store::Store> db_;
};

}  // namespace kelvo::testing

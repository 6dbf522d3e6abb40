// The tracker folds samples left from an earlier run as soon as it starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "store/store.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

TEST(Run, RollsUpAtStart) {
  testing::TempDir home;
  std::string dataDir = home.path() + "/kelvo";
  ASSERT_EQ(::mkdir(dataDir.c_str(), 0700), 0);
  {
    auto db = store::Store::Open(dataDir + "/kelvo.db", {std::chrono::seconds(5), std::chrono::seconds(60)});
    ASSERT_TRUE(db) << db.error().message();
    for (int64_t ts : {1709294400, 1709294405}) ASSERT_TRUE((*db)->Record({store::fromUnixSeconds(ts), "editor"}));
  }
  testing::ProcessOptions o;
  o.env = {{"XDG_DATA_HOME", home.path()}, {"KELVO_HTTP_ADDR", ""}, {"KELVO_LOG_LEVEL", ""}, {"KELVO_LOG_FORMAT", ""}};
  testing::Child tracker(testing::kelvoBinary(), o);
  EXPECT_TRUE(tracker.waitForErr("msg=\"rollup committed\" component=rollup samples_merged=2\n")) << tracker.errSoFar();
  tracker.signal(SIGTERM);
  auto r = tracker.wait();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_LT(r.err.find("rollup committed"), r.err.find("shutting down"));
}

}  // namespace
}  // namespace kelvo

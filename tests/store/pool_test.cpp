/*
 * Tests db::Pool and db::Tx on the fixture's database file: that a pool lends no more than its
 * limit at once, that a closed pool refuses leases, and that a transaction dropped without commit
 * rolls back.
 */
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "fixture.h"
#include "store/connection.h"

namespace kelvo::store {
namespace {

TEST_F(StoreTest, ThePoolLendsAtMostItsLimitAtOnce) {
  db::Pool pool(path, 4, connectionSettings());
  std::latch allHeld(4);
  std::latch release(1);
  std::vector<std::jthread> holders;
  for (int i = 0; i < 4; ++i)
    holders.emplace_back([&] {
      auto lease = pool.acquire();
      EXPECT_TRUE(lease);
      allHeld.count_down();
      release.wait();
    });
  allHeld.wait();

  std::atomic<bool> fifthGotOne = false;
  std::jthread fifth([&] {
    auto lease = pool.acquire();
    EXPECT_TRUE(lease);
    fifthGotOne = true;
  });
  // A fixed wait, so the check only shows that the fifth holder was still waiting after 50 ms.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(fifthGotOne) << "a fifth holder waits while four are lent";
  release.count_down();
  fifth.join();
  EXPECT_TRUE(fifthGotOne);
}

TEST_F(StoreTest, AClosedPoolRefusesNewLeases) {
  db::Pool pool(path, 2, connectionSettings());
  auto lent = pool.acquire();
  ASSERT_TRUE(lent);
  // Closing succeeds while a lease is still out.
  ASSERT_TRUE(pool.close());
  auto after = pool.acquire();
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().message(), "database is closed");
}

TEST_F(StoreTest, ATransactionRollsBackUnlessCommitted) {
  db::Pool pool(path, 1, connectionSettings());
  {
    auto c = pool.acquire();
    ASSERT_TRUE((*c)->exec("CREATE TABLE t (x INTEGER)"));
  }
  {
    auto tx = db::Tx::begin(pool);
    ASSERT_TRUE(tx);
    // This transaction leaves scope without commit, so the insert of 1 is rolled back.
    ASSERT_TRUE(tx->conn().exec("INSERT INTO t VALUES (?)", int64_t{1}));
  }
  {
    auto tx = db::Tx::begin(pool);
    ASSERT_TRUE(tx->conn().exec("INSERT INTO t VALUES (?)", int64_t{2}));
    ASSERT_TRUE(tx->commit());
  }
  auto c = pool.acquire();
  // group_concat over the single committed row gives "2", read as the integer 2.
  EXPECT_EQ((*c)->queryInt("SELECT group_concat(x) FROM t")->value(), 2);
}

}  // namespace
}  // namespace kelvo::store

/*
 * Checks the migrations and connection settings applied by Store::Open. A fresh file reaches
 * version 2 with every table and index, a version-1 file is upgraded, and a newer file is left
 * untouched. A failing migration statement, or a file that is no database, makes Open fail.
 * makeVersion1 rebuilds the older layout from the first migration's statements, and names() reads
 * objects back from sqlite_schema.
 */
#include <set>

#include "fixture.h"
#include "store/connection.h"
#include "store/schema.h"

namespace kelvo::store {
namespace {

std::set<std::string> names(db::Conn& c, std::string_view type) {
  std::set<std::string> out;
  // Names starting with sqlite_ belong to SQLite itself and are left out.
  auto st = c.prepare("SELECT name FROM sqlite_schema WHERE type = ? AND name NOT LIKE 'sqlite_%'");
  st->bind(type);
  while (*st->step()) out.insert(st->text(0));
  return out;
}

// Builds a file at version 1, as an older build left it.
void makeVersion1(db::Conn& c) {
  // Only the first migration runs, and user_version 1 records that, so the next open still has
  // version 2 to apply.
  for (std::string_view stmt : migrations()[0].statements) ASSERT_TRUE(c.exec(stmt));
  ASSERT_TRUE(c.exec("PRAGMA user_version = 1"));
}

TEST_F(StoreTest, AFreshFileGetsEveryTableAndIndexAtVersion2) {
  store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(count("PRAGMA user_version"), 2);
  EXPECT_EQ(names(raw(), "table"),
            (std::set<std::string>{"apps", "samples", "hourly", "meta", "tag_colors", "websites", "website_samples",
                                   "website_hourly", "goals"}));
  EXPECT_EQ(names(raw(), "index"),
            (std::set<std::string>{"idx_samples_ts", "idx_website_samples_ts", "idx_website_samples_website_id",
                                   "idx_website_samples_unique", "idx_website_hourly_website_id"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('goals') WHERE name = 'position'"), 1);
  EXPECT_EQ(text("PRAGMA journal_mode"), "wal") << "WAL is a property of the file once set";
}

TEST_F(StoreTest, Version1WithGoalsGetsPositionsEqualToIds) {
  makeVersion1(raw());
  sql("INSERT INTO goals (id, kind, target_key, direction, seconds, created_at) VALUES"
      " (3, 'total', '', 'at_least', 60, 1), (7, 'category', 'productive', 'at_most', 120, 1)");
  store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(count("PRAGMA user_version"), 2);
  // The upgrade sets each existing goal's position to its id, here 3 and 7.
  EXPECT_EQ(count("SELECT COUNT(*) FROM goals WHERE position = id"), 2);
}

TEST_F(StoreTest, ANewerFileIsUsedUnchanged) {
  store = open();
  store.reset();
  // The store is closed and the file marked newer than version 2; the next open must neither
  // migrate nor fail.
  sql("PRAGMA user_version = 9");
  std::string before = text("SELECT group_concat(sql, ';') FROM sqlite_schema");
  store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(count("PRAGMA user_version"), 9);
  EXPECT_EQ(text("SELECT group_concat(sql, ';') FROM sqlite_schema"), before);
}

TEST_F(StoreTest, AFailingVersion2StatementLeavesVersion1) {
  makeVersion1(raw());
  // A column that is already there makes the first statement of version 2 fail.
  sql("ALTER TABLE goals ADD COLUMN position INTEGER NOT NULL DEFAULT 0");
  auto s = Store::Open(path, {5s, 60s});
  ASSERT_FALSE(s);
  // The error chains the step, the version and the statement index. user_version stays 1, so the
  // failed version is not recorded.
  EXPECT_EQ(s.error().message(), "migrate: apply v2: statement 0: duplicate column name: position");
  EXPECT_EQ(count("PRAGMA user_version"), 1);
}

TEST_F(StoreTest, AFileThatIsNoDatabaseFailsToOpen) {
  sql("SELECT 1");  // creates the file, then it is overwritten
  raw().close();
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("this is not a database, just some text that is long enough to fill a header......", f);
  std::fclose(f);
  auto s = Store::Open(path, {5s, 60s});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "ping: file is not a database");
  // is() matches the SQLite result code, not only the message text.
  EXPECT_TRUE(is(s.error(), db::codeSentinel(SQLITE_NOTADB)));
}

TEST_F(StoreTest, EveryConnectionGetsTheSettings) {
  store = open();
  // A separate pool connection shows that the settings apply per connection, not only to the
  // store's own.
  db::Pool pool(path, 1, connectionSettings());
  auto c = pool.acquire();
  ASSERT_TRUE(c);
  EXPECT_EQ((*c)->queryText("PRAGMA journal_mode")->value(), "wal");
  EXPECT_EQ((*c)->queryInt("PRAGMA busy_timeout")->value(), 5000);
  EXPECT_EQ((*c)->queryInt("PRAGMA foreign_keys")->value(), 1);
  EXPECT_EQ((*c)->queryInt("PRAGMA journal_size_limit")->value(), 67108864);
  EXPECT_EQ((*c)->queryInt("PRAGMA synchronous")->value(), 1) << "NORMAL";

  ASSERT_TRUE(store->Record({at(kNoon), "editor"}));
  auto r = (*c)->exec("DELETE FROM apps WHERE name = 'editor'");
  // Foreign keys are enforced on this connection, so deleting an app that samples still reference
  // fails.
  ASSERT_FALSE(r) << "samples still refer to the app";
  EXPECT_EQ(r.error().message(), "FOREIGN KEY constraint failed");
  EXPECT_TRUE(is(r.error(), db::codeSentinel(SQLITE_CONSTRAINT)));
}

TEST_F(OpenStoreTest, StatsCountRowsAndTheNewestSecond) {
  auto st = store->Stats();
  ASSERT_TRUE(st);
  EXPECT_EQ(st->SchemaVersion, 2);
  EXPECT_EQ(st->Apps, 0);
  EXPECT_EQ(st->HourlyRows, 0);
  EXPECT_EQ(st->SamplesPendingRollup, 0);
  EXPECT_FALSE(st->LastSampleTS);
  EXPECT_FALSE(st->LastRollupTS);

  sql("INSERT INTO apps (id, name, created_at) VALUES (1, 'a', 0)");
  // With only an hourly row, LastSampleTS is taken as that hour's last second: noon + 3599.
  sql("INSERT INTO hourly VALUES (" + std::to_string(kNoon) + ", 1, 60)");
  st = store->Stats();
  EXPECT_EQ(st->LastSampleTS, kNoon + 3599) << "the last second of the newest hour";
  EXPECT_EQ(st->HourlyRows, 1);

  // A raw sample after that hour is newer and takes over. It is also the one row pending roll-up.
  ASSERT_TRUE(store->Record({at(kNoon + 3600 + 10), "a"}));
  st = store->Stats();
  EXPECT_EQ(st->LastSampleTS, kNoon + 3600 + 10);
  EXPECT_EQ(st->SamplesPendingRollup, 1);
  EXPECT_EQ(st->Apps, 1);
}

}  // namespace
}  // namespace kelvo::store

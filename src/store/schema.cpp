#include "store/schema.h"

#include <string>

#include "store/db.h"

namespace kelvo::store {
namespace {

// Version 1 creates every table at once. Apps and websites share the same five-category CHECK and
// the default 'neutral'. A goal is unique per kind, target, period and direction, so inserting a
// second identical goal fails.
constexpr std::string_view kVersion1[] = {
    "CREATE TABLE apps ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE,"
    " category TEXT NOT NULL DEFAULT 'neutral'"
    "  CHECK (category IN ('productive', 'neutral', 'distracting', 'personal', 'ignore')),"
    " tag TEXT NOT NULL DEFAULT '',"
    " title TEXT NOT NULL DEFAULT '',"
    " color TEXT NOT NULL DEFAULT '',"
    " is_browser INTEGER NOT NULL DEFAULT 0,"
    " created_at INTEGER NOT NULL)",

    "CREATE TABLE samples ("
    " ts INTEGER NOT NULL,"
    " app_id INTEGER NOT NULL REFERENCES apps(id))",

    "CREATE INDEX idx_samples_ts ON samples(ts)",

    "CREATE TABLE hourly ("
    " hour_start INTEGER NOT NULL,"
    " app_id INTEGER NOT NULL REFERENCES apps(id),"
    " seconds INTEGER NOT NULL,"
    " PRIMARY KEY (hour_start, app_id))",

    "CREATE TABLE meta ("
    " key TEXT PRIMARY KEY,"
    " value TEXT NOT NULL)",

    "CREATE TABLE tag_colors ("
    " tag TEXT PRIMARY KEY,"
    " color TEXT NOT NULL)",

    "CREATE TABLE websites ("
    " id INTEGER PRIMARY KEY,"
    " host TEXT NOT NULL UNIQUE,"
    " category TEXT NOT NULL DEFAULT 'neutral'"
    "  CHECK (category IN ('productive', 'neutral', 'distracting', 'personal', 'ignore')),"
    " tag TEXT NOT NULL DEFAULT '',"
    " title TEXT NOT NULL DEFAULT '',"
    " color TEXT NOT NULL DEFAULT '',"
    " created_at INTEGER NOT NULL)",

    "CREATE TABLE website_samples ("
    " ts INTEGER NOT NULL,"
    " website_id INTEGER NOT NULL REFERENCES websites(id),"
    " app_id INTEGER NOT NULL REFERENCES apps(id))",

    "CREATE INDEX idx_website_samples_ts ON website_samples(ts)",

    "CREATE INDEX idx_website_samples_website_id ON website_samples(website_id)",

    "CREATE UNIQUE INDEX idx_website_samples_unique ON website_samples (ts, website_id, app_id)",

    "CREATE TABLE website_hourly ("
    " hour_start INTEGER NOT NULL,"
    " website_id INTEGER NOT NULL REFERENCES websites(id),"
    " app_id INTEGER NOT NULL REFERENCES apps(id),"
    " seconds INTEGER NOT NULL,"
    " PRIMARY KEY (hour_start, website_id, app_id))",

    "CREATE INDEX idx_website_hourly_website_id ON website_hourly(website_id)",

    "CREATE TABLE goals ("
    " id INTEGER PRIMARY KEY,"
    " kind TEXT NOT NULL CHECK (kind IN ('category','tag','total','app','website')),"
    " target_key TEXT NOT NULL,"
    " period TEXT NOT NULL DEFAULT 'daily' CHECK (period IN ('daily','weekly','monthly')),"
    " direction TEXT NOT NULL CHECK (direction IN ('at_least','at_most')),"
    " seconds INTEGER NOT NULL CHECK (seconds > 0),"
    " enabled INTEGER NOT NULL DEFAULT 1 CHECK (enabled IN (0,1)),"
    " created_at INTEGER NOT NULL,"
    " UNIQUE (kind, target_key, period, direction))",
};

// Goals get a display order; existing goals keep their creation order.
constexpr std::string_view kVersion2[] = {
    "ALTER TABLE goals ADD COLUMN position INTEGER NOT NULL DEFAULT 0",
    "UPDATE goals SET position = id",
};

// Every version from 1 to kLatestSchemaVersion needs an entry whose setVersion names the same
// number; a missing one makes migrate fail with "unknown migration".
constexpr Migration kMigrations[] = {
    {1, kVersion1, "PRAGMA user_version = 1"},
    {2, kVersion2, "PRAGMA user_version = 2"},
};

const Migration* findMigration(int version) {
  for (const Migration& m : kMigrations)
    if (m.version == version) return &m;
  return nullptr;
}

Result<> applyMigration(db::Conn& conn, const Migration* m, int version) {
  if (!m) return fail("unknown migration " + std::to_string(version));
  for (size_t i = 0; i < m->statements.size(); ++i)
    KELVO_TRY_WRAP(conn.exec(m->statements[i]), "statement " + std::to_string(i));
  return {};
}

}  // namespace

std::span<const Migration> migrations() { return kMigrations; }

Result<> migrate(db::Pool& pool) {
  int64_t current;
  {
    // The lease ends with this block, before the loop begins transactions on the pool.
    auto lease = pool.acquire();
    if (!lease) return fail(wrap(std::move(lease.error()), "read user_version"));
    auto v = (*lease)->queryInt("PRAGMA user_version");
    if (!v) return fail(wrap(std::move(v.error()), "read user_version"));
    // An empty result counts as version 0, so every migration runs.
    current = v->value_or(0);
  }
  // From version 1, only version 2 runs; at 2 or above the loop does nothing.
  for (int64_t next = current + 1; next <= kLatestSchemaVersion; ++next) {
    int v = static_cast<int>(next);
    std::string vs = std::to_string(v);
    auto tx = db::Tx::begin(pool);
    if (!tx) return fail(wrap(std::move(tx.error()), "begin v" + vs));
    const Migration* m = findMigration(v);
    // A null m fails inside applyMigration, which returns before setVersion is read.
    KELVO_TRY_WRAP(applyMigration(tx->conn(), m, v), "apply v" + vs);
    KELVO_TRY_WRAP(tx->conn().exec(m->setVersion), "set user_version v" + vs);
    KELVO_TRY_WRAP(tx->commit(), "commit v" + vs);
  }
  return {};
}

}  // namespace kelvo::store

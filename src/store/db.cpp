/*
 * Pool opens configured connections up to a limit and leases them out, a Lease hands its
 * connection back on destruction, Stmt holds binding errors until step reports them, and Tx
 * brackets a lease with BEGIN IMMEDIATE and then COMMIT or ROLLBACK. Every failure passes through
 * sqliteError, which attaches the sentinel of the primary code.
 */
#include "store/db.h"

#include <array>

namespace kelvo::store::db {
namespace {

Error sqliteError(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // rc & 0xff reduces an extended code to its primary one: SQLITE_IOERR_READ, 266, becomes 10,
  // SQLITE_IOERR.
  return Error::wrapping(Error(codeSentinel(rc & 0xff)), msg);
}

}  // namespace

const Sentinel& codeSentinel(int primaryCode) {
  // Built once, on first use; the index is masked so any int lands in 0..255.
  static const auto table = [] {
    std::array<Sentinel, 256> t;
    for (int c = 0; c < 256; ++c) t[c] = Sentinel{sqlite3_errstr(c)};
    return t;
  }();
  return table[static_cast<size_t>(primaryCode & 0xff)];
}

// ---- Stmt

Stmt::Stmt(Stmt&& o) noexcept
    : db_(o.db_), st_(std::exchange(o.st_, nullptr)), bindRc_(o.bindRc_) {}

Stmt::~Stmt() { sqlite3_finalize(st_); }

void Stmt::noteBind(int rc) {
  // Only the first failing bind is kept, so later successes do not hide it.
  if (bindRc_ == SQLITE_OK) bindRc_ = rc;
}
void Stmt::bindInt(int index, int64_t v) { noteBind(sqlite3_bind_int64(st_, index, v)); }
void Stmt::bindReal(int index, double v) { noteBind(sqlite3_bind_double(st_, index, v)); }
void Stmt::bindNull(int index) { noteBind(sqlite3_bind_null(st_, index)); }
void Stmt::bindText(int index, std::string_view v) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
  noteBind(sqlite3_bind_text64(st_, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Result<bool> Stmt::step() {
  if (bindRc_ != SQLITE_OK) return fail(sqliteError(db_, bindRc_));
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(sqliteError(db_, rc));
}

Result<int64_t> Stmt::run() {
  for (;;) {
    auto row = step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return sqlite3_changes64(db_);
  }
}

int64_t Stmt::int64(int col) const { return sqlite3_column_int64(st_, col); }

std::string Stmt::text(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
  if (!p) return {};
  // The length comes from column_bytes, read after column_text, so embedded NUL bytes are kept; a
  // NULL column gives "".
  return std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, col)));
}

bool Stmt::isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }

// ---- Conn

Result<Conn> Conn::open(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    Error err = sqliteError(db, rc);
    // sqlite3_open_v2 may hand back a handle even on failure; it is read for the message and then
    // closed.
    sqlite3_close_v2(db);
    return fail(std::move(err));
  }
  sqlite3_extended_result_codes(db, 1);
  return Conn(db);
}

Conn::~Conn() { sqlite3_close_v2(db_); }

Result<Stmt> Conn::prepare(std::string_view sql) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) return fail(sqliteError(db_, rc));
  return Stmt(db_, st);
}

Result<> Conn::close() {
  if (!db_) return {};
  // sqlite3_close fails while statements are still unfinalized; db_ is then kept, and the
  // destructor's sqlite3_close_v2 deals with it.
  int rc = sqlite3_close(db_);
  if (rc != SQLITE_OK) return fail(sqliteError(db_, rc));
  db_ = nullptr;
  return {};
}

// ---- Lease and Pool

Lease::~Lease() {
  // A moved-from lease has a null pool and gives nothing back.
  if (pool_) pool_->giveBack(std::move(*conn_));
}

Pool::Pool(std::string path, size_t maxOpen, std::span<const std::string_view> settings)
    : path_(std::move(path)), maxOpen_(maxOpen), settings_(settings) {}

Pool::~Pool() { (void)close(); }

Result<Conn> Pool::openConfigured() {
  auto conn = Conn::open(path_);
  if (!conn) return conn;
  for (std::string_view setting : settings_) {
    // A setting such as journal_mode answers with a row; only failure matters.
    auto st = conn->prepare(setting);
    if (!st) return fail(std::move(st.error()));
    if (auto r = st->run(); !r) return fail(std::move(r.error()));
  }
  return conn;
}

Result<Lease> Pool::acquire() {
  std::unique_lock lk(mu_);
  for (;;) {
    if (closed_) return fail("database is closed");
    if (!idle_.empty()) {
      Conn c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(this, std::move(c));
    }
    if (open_ < maxOpen_) break;
    freed_.wait(lk);
  }
  // Open outside the lock: opening and configuring touch the file.
  ++open_;
  lk.unlock();
  auto conn = openConfigured();
  if (!conn) {
    lk.lock();
    --open_;
    // Freeing the slot wakes one waiter, which can then try opening a connection itself.
    freed_.notify_one();
    return fail(std::move(conn.error()));
  }
  return Lease(this, std::move(*conn));
}

void Pool::giveBack(Conn conn) {
  std::unique_lock lk(mu_);
  if (closed_) {
    --open_;
    lk.unlock();
    (void)conn.close();
    return;
  }
  idle_.push_back(std::move(conn));
  freed_.notify_one();
}

Result<> Pool::close() {
  std::vector<Conn> idle;
  {
    std::lock_guard lk(mu_);
    closed_ = true;
    idle.swap(idle_);
    // Only idle connections are subtracted; leased ones stay counted until giveBack.
    open_ -= idle.size();
    freed_.notify_all();
  }
  Result<> first;
  for (Conn& c : idle)
    if (auto r = c.close(); !r && first) first = fail(std::move(r.error()));
  return first;
}

// ---- Tx

Result<Tx> Tx::begin(Pool& pool) {
  auto lease = pool.acquire();
  if (!lease) return fail(std::move(lease.error()));
  if (auto r = (*lease)->exec("BEGIN IMMEDIATE"); !r) return fail(std::move(r.error()));
  return Tx(std::move(*lease));
}

Tx::~Tx() {
  // A moved-from or committed Tx has open_ false and issues nothing; a failed COMMIT leaves open_
  // true, so the destructor rolls back.
  if (open_) (void)conn().exec("ROLLBACK");
}

Result<> Tx::commit() {
  if (auto r = conn().exec("COMMIT"); !r) return fail(std::move(r.error()));
  open_ = false;
  return {};
}

}  // namespace kelvo::store::db

// Thin RAII types over the SQLite C API, internal to the store.
//
// `Conn` owns one connection, `Stmt` one prepared statement (finalized with
// it), `Tx` one write transaction that rolls back in its destructor unless
// committed, and `Pool` hands out at most a fixed number of connections to
// the threads that share it. Every statement is a constant; values reach it
// only through the binders, which take exactly int64_t, double, text or
// `Null`: an int, a bool or a size_t does not compile, so nothing narrows on
// the way into the database.
//
// Every SQLite failure is an Error with SQLite's own message whose chain
// holds the sentinel of its primary result code (`codeSentinel`), so callers
// can recognise, say, SQLITE_CORRUPT through any wrapping.
//
// A Conn, and every Stmt made from it, is used by one thread at a time; the
// pool guarantees that by leasing each connection to one holder.
#pragma once

#include <sqlite3.h>

#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace kelvo::store::db {

// The sentinel of a primary result code (the low 8 bits of an extended one).
const Sentinel& codeSentinel(int primaryCode);

struct Null {};

template <typename T>
concept Bindable = std::same_as<T, int64_t> || std::same_as<T, double> || std::same_as<T, Null> ||
                   std::convertible_to<const T&, std::string_view>;

class Stmt {
 public:
  Stmt(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
  Stmt(Stmt&& o) noexcept;
  Stmt& operator=(Stmt&&) = delete;
  Stmt(const Stmt&) = delete;
  ~Stmt();

  // Binds parameter `index` (1-based). A binding failure is reported by the
  // next `step`.
  template <Bindable T>
  Stmt& bindAt(int index, const T& v) {
    if constexpr (std::same_as<T, int64_t>) bindInt(index, v);
    else if constexpr (std::same_as<T, double>) bindReal(index, v);
    else if constexpr (std::same_as<T, Null>) bindNull(index);
    else bindText(index, std::string_view(v));
    return *this;
  }
  // Binds the arguments to parameters 1, 2, … in order.
  template <Bindable... A>
  Stmt& bind(const A&... args) {
    int i = 0;
    (bindAt(++i, args), ...);
    return *this;
  }

  // Advances to the next row: true when one is ready, false at the end.
  Result<bool> step();
  // Steps to the end and returns the number of rows changed.
  Result<int64_t> run();

  int64_t int64(int col) const;
  std::string text(int col) const;
  bool isNull(int col) const;

 private:
  void bindInt(int index, int64_t v);
  void bindReal(int index, double v);
  void bindText(int index, std::string_view v);
  void bindNull(int index);
  void noteBind(int rc);

  sqlite3* db_;
  sqlite3_stmt* st_;
  int bindRc_ = SQLITE_OK;
};

class Conn {
 public:
  // Opens (creating if needed) the file read-write, with extended result
  // codes; nothing else is set.
  static Result<Conn> open(const std::string& path);

  Conn(Conn&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}
  Conn& operator=(Conn&&) = delete;
  Conn(const Conn&) = delete;
  ~Conn();

  Result<Stmt> prepare(std::string_view sql);

  // One statement with its arguments, run to the end; the rows it changed.
  template <Bindable... A>
  Result<int64_t> exec(std::string_view sql, const A&... args) {
    auto st = prepare(sql);
    if (!st) return fail(std::move(st.error()));
    return st->bind(args...).run();
  }

  // The first column of the first row as an integer; empty when there is no
  // row or the value is NULL.
  template <Bindable... A>
  Result<std::optional<int64_t>> queryInt(std::string_view sql, const A&... args) {
    auto st = prepare(sql);
    if (!st) return fail(std::move(st.error()));
    auto row = st->bind(args...).step();
    if (!row) return fail(std::move(row.error()));
    if (!*row || st->isNull(0)) return std::optional<int64_t>();
    return std::optional<int64_t>(st->int64(0));
  }

  // The first column of the first row as text; empty when there is no row.
  template <Bindable... A>
  Result<std::optional<std::string>> queryText(std::string_view sql, const A&... args) {
    auto st = prepare(sql);
    if (!st) return fail(std::move(st.error()));
    auto row = st->bind(args...).step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return std::optional<std::string>();
    return std::optional<std::string>(st->text(0));
  }

  // Closes the connection; closing a closed one succeeds.
  Result<> close();

 private:
  explicit Conn(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

class Pool;

// A connection leased from a pool; it goes back when the lease ends.
class Lease {
 public:
  Lease(Pool* pool, Conn conn) : pool_(pool), conn_(std::move(conn)) {}
  Lease(Lease&& o) noexcept : pool_(std::exchange(o.pool_, nullptr)), conn_(std::move(o.conn_)) {}
  Lease& operator=(Lease&&) = delete;
  Lease(const Lease&) = delete;
  ~Lease();

  Conn& operator*() { return *conn_; }
  Conn* operator->() { return &*conn_; }

 private:
  Pool* pool_;
  std::optional<Conn> conn_;
};

class Pool {
 public:
  // `settings` are run in order on every connection the pool opens; they are
  // constants with static storage.
  Pool(std::string path, size_t maxOpen, std::span<const std::string_view> settings);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // An idle connection, a newly opened one while fewer than the maximum are
  // open, or else the next one given back (waiting for it).
  Result<Lease> acquire();

  // Closes every idle connection and refuses new leases; connections still
  // leased are closed when they come back. Returns the first close error.
  Result<> close();

 private:
  friend class Lease;
  void giveBack(Conn conn);
  Result<Conn> openConfigured();

  const std::string path_;
  const size_t maxOpen_;
  const std::span<const std::string_view> settings_;
  std::mutex mu_;
  std::condition_variable freed_;
  std::vector<Conn> idle_;
  size_t open_ = 0;
  bool closed_ = false;
};

// A write transaction on a leased connection, begun IMMEDIATE so that a
// concurrent writer makes it wait for the busy timeout at the start instead
// of failing halfway. Rolled back by the destructor unless committed.
class Tx {
 public:
  static Result<Tx> begin(Pool& pool);

  Tx(Tx&& o) noexcept : lease_(std::move(o.lease_)), open_(std::exchange(o.open_, false)) {}
  Tx& operator=(Tx&&) = delete;
  ~Tx();

  Conn& conn() { return *lease_; }
  Result<> commit();

 private:
  explicit Tx(Lease lease) : lease_(std::move(lease)), open_(true) {}
  Lease lease_;
  bool open_;
};

}  // namespace kelvo::store::db

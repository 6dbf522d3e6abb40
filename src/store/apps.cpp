// The registry of applications: the id cache, titles, edits and deletion.
//
// `appIDs_` always holds a subset of the apps table: `appID` adds an entry
// after the row exists, `DeleteApp` drops it after its transaction
// committed, and `loadAppCache` replaces the whole map.
#include <mutex>
#include <string>
#include <vector>

#include "base/strings.h"
#include "store/db.h"
#include "store/patch.h"
#include "store/store.h"

namespace kelvo::store {
namespace {

// Children first: the foreign keys refuse to orphan a row.
constexpr std::string_view kDeleteAppRows[] = {
    "DELETE FROM samples WHERE app_id = ?",
    "DELETE FROM hourly WHERE app_id = ?",
    "DELETE FROM website_samples WHERE app_id = ?",
    "DELETE FROM website_hourly WHERE app_id = ?",
    "DELETE FROM apps WHERE id = ?",
};

// Wraps ErrNotFound, so callers can test for it while the message still names the app.
Error appNotFound(std::string_view name) { return wrap(Error(ErrNotFound), "app " + str::quote(name)); }

int64_t nowUnix() { return unixSeconds(std::chrono::system_clock::now()); }

}  // namespace

void Store::SetAppTitleFunc(AppTitleFunc f) {
  // An empty function is stored as null, which makes autoTitle return "".
  appTitle_.store(f ? std::make_shared<const AppTitleFunc>(std::move(f)) : nullptr);
}

std::string Store::autoTitle(const std::string& name) const {
  auto f = appTitle_.load();
  if (!f) return {};
  std::string title = (*f)(name);
  // A title equal to the name counts as none: "firefox" mapped to "firefox" gives "", leaving the
  // title column empty.
  return title == name ? std::string() : title;
}

Result<int64_t> Store::appID(const std::string& name) {
  {
    std::shared_lock lk(appMu_);
    // Fast path: a cached name costs only a shared lock and no database access.
    if (auto it = appIDs_.find(name); it != appIDs_.end()) return it->second;
  }
  // Creating takes the write lock, so two threads that meet a new
  // application at once make one row and get the same id.
  std::unique_lock lk(appMu_);
  // Checked again because another thread may have created the row between releasing the shared
  // lock and taking this one.
  if (auto it = appIDs_.find(name); it != appIDs_.end()) return it->second;

  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "insert app " + str::quote(name)));
  // A row that already exists (made by an import, say) is left untouched.
  int64_t isBrowser = IsBrowserCandidate(name) ? 1 : 0;
  KELVO_TRY_WRAP((*c)->exec("INSERT OR IGNORE INTO apps (name, category, created_at, is_browser, title)"
                            " VALUES (?, 'neutral', ?, ?, ?)",
                            name, nowUnix(), isBrowser, autoTitle(name)),
                 "insert app " + str::quote(name));
  // Read back by name, which finds the row whether this insert made it or was ignored.
  auto id = (*c)->queryInt("SELECT id FROM apps WHERE name = ?", name);
  if (!id) return fail(wrap(std::move(id.error()), "select app id for " + str::quote(name)));
  // Still no row after the insert is reported as ErrNotFound and nothing is cached.
  if (!*id) return fail(wrap(Error(ErrNotFound), "select app id for " + str::quote(name)));
  appIDs_[name] = **id;
  return **id;
}

Result<> Store::loadAppCache() {
  std::unordered_map<std::string, int64_t> ids;
  {
    // The connection is leased in this inner scope and goes back before appMu_ is taken; readers
    // keep using the old map until the swap.
    auto c = db_->acquire();
    if (!c) return fail(wrap(std::move(c.error()), "select apps"));
    auto st = (*c)->prepare("SELECT id, name FROM apps");
    if (!st) return fail(wrap(std::move(st.error()), "select apps"));
    for (;;) {
      auto row = st->step();
      if (!row) return fail(wrap(std::move(row.error()), "iterate app rows"));
      if (!*row) break;
      ids[st->text(1)] = st->int64(0);
    }
  }
  std::unique_lock lk(appMu_);
  // The map is replaced whole, so entries for rows no longer in the table disappear.
  appIDs_.swap(ids);
  return {};
}

Result<int64_t> Store::BackfillAppTitles() {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "select untitled apps"));
  std::vector<std::string> names;
  {
    auto st = (*c)->prepare("SELECT name FROM apps WHERE title = ''");
    if (!st) return fail(wrap(std::move(st.error()), "select untitled apps"));
    for (;;) {
      auto row = st->step();
      if (!row) return fail(wrap(std::move(row.error()), "iterate untitled apps"));
      if (!*row) break;
      names.push_back(st->text(0));
    }
  }
  int64_t filled = 0;
  for (const std::string& name : names) {
    std::string title = autoTitle(name);
    // Names the title function leaves untitled stay '' and are offered again on the next backfill.
    if (title.empty()) continue;
    // A title the user set meanwhile is not overwritten.
    auto n = (*c)->exec("UPDATE apps SET title = ? WHERE name = ? AND title = ''", title, name);
    if (!n) return fail(wrap(std::move(n.error()), "set title of " + str::quote(name)));
    // Counts only rows actually changed, so a title the user set in between is not counted.
    if (*n > 0) ++filled;
  }
  return filled;
}

Result<std::vector<App>> Store::ListApps() {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "query apps"));
  auto st = (*c)->prepare("SELECT name, category, tag, title, color, is_browser FROM apps ORDER BY name");
  if (!st) return fail(wrap(std::move(st.error()), "query apps"));
  std::vector<App> apps;
  for (;;) {
    auto row = st->step();
    if (!row) return fail(wrap(std::move(row.error()), "iterate apps"));
    // The end of the rows returns the list, which is empty when there are no apps.
    if (!*row) return apps;
    apps.push_back(App{st->text(0), st->text(1), st->text(2), st->text(3), st->text(4), st->int64(5) != 0});
  }
}

Result<> Store::UpdateApp(const std::string& name, const AppChange& change) {
  // A change with no field set succeeds at once, without checking that the app exists.
  if (!change.Category && !change.Tag && !change.Title && !change.Color) return {};
  KELVO_TRY(validateChange(change));
  // Clearing the title brings back the automatic one.
  AppChange applied = change;
  // The automatic title may itself be "", which then clears the title.
  if (applied.Title && applied.Title->empty()) applied.Title = autoTitle(name);

  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin update tx"));
  auto patch = Patch::of(tx->conn(), applied);
  if (!patch) return fail(std::move(patch.error()));
  auto n = patch->run(tx->conn(), "apps", "name", name);
  if (!n) return fail(wrap(std::move(n.error()), "update app"));
  // Zero rows means no app by this name; returning here lets the transaction's destructor roll
  // back.
  if (*n == 0) return fail(appNotFound(name));
  return tx->commit();
}

Result<int64_t> Store::DeleteApp(const std::string& name) {
  // Held through the whole transaction: no sample can be attributed to the
  // application, and no application created, meanwhile.
  std::unique_lock lk(appMu_);
  auto tx = db::Tx::begin(*db_);
  if (!tx) return fail(wrap(std::move(tx.error()), "begin delete app tx"));
  auto id = tx->conn().queryInt("SELECT id FROM apps WHERE name = ?", name);
  if (!id) return fail(wrap(std::move(id.error()), "find app " + str::quote(name)));
  if (!*id) return fail(appNotFound(name));
  for (std::string_view sql : kDeleteAppRows)
    KELVO_TRY_WRAP(tx->conn().exec(sql, **id), "delete app (" + std::string(sql) + ")");
  auto goals = tx->conn().exec("DELETE FROM goals WHERE kind = 'app' AND target_key = ?", name);
  if (!goals) return fail(wrap(std::move(goals.error()), "delete app goals"));
  // If the commit fails, the function returns here and the cached id still matches the row that
  // stayed.
  KELVO_TRY(tx->commit());
  appIDs_.erase(name);
  // The result is the number of goals removed, not the number of data rows.
  return *goals;
}

Result<> Store::SetIsBrowser(const std::string& name, bool isBrowser) {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "update is_browser"));
  auto n = (*c)->exec("UPDATE apps SET is_browser = ? WHERE name = ?", int64_t{isBrowser ? 1 : 0}, name);
  if (!n) return fail(wrap(std::move(n.error()), "update is_browser"));
  // SQLite counts a matched row even when its value is unchanged, so zero rows here means the name
  // is missing.
  if (*n == 0) return fail(appNotFound(name));
  return {};
}

Result<bool> Store::MarkBrowser(const std::string& name) {
  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "mark browser"));
  auto n = (*c)->exec("UPDATE apps SET is_browser = 1 WHERE name = ? AND is_browser = 0", name);
  if (!n) return fail(wrap(std::move(n.error()), "mark browser"));
  // True only when the flag went from 0 to 1; an app that is already a browser and an unknown name
  // both give false.
  return *n > 0;
}

}  // namespace kelvo::store

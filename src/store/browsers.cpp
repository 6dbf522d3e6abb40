// Which applications are browsers: the names browser discovery reported,
// and the flag on the apps rows that follows from them.
#include <mutex>
#include <string>
#include <vector>

#include "store/db.h"
#include "store/store.h"
#include "base/unicode.h"

namespace kelvo::store {

void Store::SetBrowserCandidates(std::span<const std::string> names) {
  std::unordered_set<std::string> set;
  for (const std::string& name : names)
    if (!name.empty()) set.insert(unicode::toLower(name));
  std::unique_lock lk(browserMu_);
  browserCandidates_ = std::move(set);
}

bool Store::IsBrowserCandidate(std::string_view name) const {
  if (name.empty()) return false;
  std::string lower = unicode::toLower(name);
  std::shared_lock lk(browserMu_);
  return browserCandidates_ && browserCandidates_->contains(lower);
}

Result<int64_t> Store::PromoteKnownBrowsers() {
  std::vector<std::string> members;
  {
    std::shared_lock lk(browserMu_);
    if (browserCandidates_) members.assign(browserCandidates_->begin(), browserCandidates_->end());
  }
  if (members.empty()) return 0;

  // One "?" per candidate; the names themselves are bound. SQLite's LOWER
  // folds only the ASCII letters.
  std::string sql = "UPDATE apps SET is_browser = 1 WHERE LOWER(name) IN (";
  for (size_t i = 0; i < members.size(); ++i) sql += i == 0 ? "?" : ",?";
  sql += ") AND is_browser = 0";

  auto c = db_->acquire();
  if (!c) return fail(wrap(std::move(c.error()), "promote known browsers"));
  auto st = (*c)->prepare(sql);
  if (!st) return fail(wrap(std::move(st.error()), "promote known browsers"));
  int index = 0;
  for (const std::string& m : members) st->bindAt(++index, m);
  auto n = st->run();
  if (!n) return fail(wrap(std::move(n.error()), "promote known browsers"));
  return *n;
}

}  // namespace kelvo::store

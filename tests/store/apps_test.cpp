#include "fixture.h"

namespace kelvo::store {
namespace {

class AppsTest : public OpenStoreTest {
 protected:
  void SetUp() override {
    OpenStoreTest::SetUp();
    ASSERT_TRUE(store->Record({at(kNoon), "code"}));
  }
  std::string column(std::string_view col, std::string_view app = "code") {
    return text("SELECT " + std::string(col) + " FROM apps WHERE name = '" + std::string(app) + "'");
  }
  void addGoal(std::string_view kind, std::string_view target, std::string_view period = "daily",
               std::string_view direction = "at_least") {
    ASSERT_TRUE(raw().exec("INSERT INTO goals (kind, target_key, period, direction, seconds, created_at)"
                           " VALUES (?, ?, ?, ?, 3600, 0)",
                           kind, target, period, direction));
  }
};

TEST_F(AppsTest, UpdateAppChangesOnlyTheGivenFields) {
  ASSERT_TRUE(store->UpdateApp("code", {.Category = "productive", .Color = "#AbC"}));
  EXPECT_EQ(column("category"), "productive");
  EXPECT_EQ(column("color"), "#AbC");
  ASSERT_TRUE(store->UpdateApp("code", {.Tag = "dev", .Title = "Code"}));
  EXPECT_EQ(column("category"), "productive");
  EXPECT_EQ(column("tag"), "dev");
  EXPECT_EQ(column("title"), "Code");
  ASSERT_TRUE(store->UpdateApp("code", {.Tag = "", .Color = ""}));
  EXPECT_EQ(column("tag"), "");
  EXPECT_EQ(column("color"), "");
  EXPECT_EQ(column("title"), "Code");
}

TEST_F(AppsTest, ClearingTheTitleBringsBackTheAutomaticOne) {
  ASSERT_TRUE(store->UpdateApp("code", {.Title = "Mine"}));
  store->SetAppTitleFunc([](const std::string&) { return std::string("Visual Editor"); });
  ASSERT_TRUE(store->UpdateApp("code", {.Title = ""}));
  EXPECT_EQ(column("title"), "Visual Editor");
}

TEST_F(AppsTest, UpdateAppRefusesBadValuesBeforeTouchingAnything) {
  auto r = store->UpdateApp("code", {.Category = "Productive", .Tag = "x"});
  ASSERT_FALSE(r);
  EXPECT_TRUE(is(r.error(), ErrInvalidCategory));
  EXPECT_EQ(r.error().message(), "category must be one of: productive, neutral, distracting, personal, ignore");

  r = store->UpdateApp("code", {.Color = "#12345"});
  ASSERT_FALSE(r);
  EXPECT_TRUE(is(r.error(), ErrInvalidColor));
  EXPECT_EQ(r.error().message(), "invalid color (must be #rgb or #rrggbb hex, or empty to clear): \"#12345\"");
  EXPECT_EQ(column("tag"), "");

  r = store->UpdateApp("nothing-here", {.Category = "ignore"});
  ASSERT_FALSE(r);
  EXPECT_TRUE(is(r.error(), ErrNotFound));
  EXPECT_EQ(r.error().message(), "app \"nothing-here\": not found");
  EXPECT_TRUE(store->UpdateApp("nothing-here", {})) << "no change asks nothing of the database";
}

TEST_F(AppsTest, DeleteAppRemovesItsWholeHistory) {
  int64_t oldID = count("SELECT id FROM apps WHERE name = 'code'");
  ASSERT_TRUE(store->Record({at(kNoon), "other"}));
  sql("INSERT INTO hourly VALUES (" + std::to_string(kNoon - 3600) + ", " + std::to_string(oldID) + ", 600)");
  sql("INSERT INTO websites (id, host, created_at) VALUES (1, 'example.com', 0)");
  sql("INSERT INTO website_samples VALUES (" + std::to_string(kNoon) + ", 1, " + std::to_string(oldID) + ")");
  sql("INSERT INTO website_hourly VALUES (" + std::to_string(kNoon - 3600) + ", 1, " + std::to_string(oldID) +
      ", 60)");
  addGoal("app", "code", "daily");
  addGoal("app", "code", "weekly");
  addGoal("app", "other");
  addGoal("tag", "code");

  auto removed = store->DeleteApp("code");
  ASSERT_TRUE(removed) << removed.error().message();
  EXPECT_EQ(*removed, 2);
  for (const char* table : {"samples", "hourly", "website_samples", "website_hourly"})
    EXPECT_EQ(count("SELECT COUNT(*) FROM " + std::string(table) + " WHERE app_id = " + std::to_string(oldID)), 0)
        << table;
  EXPECT_EQ(count("SELECT COUNT(*) FROM apps WHERE name = 'code'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM goals"), 2) << "other goals stay";

  ASSERT_TRUE(store->Record({at(kNoon + 3600), "code"}));
  EXPECT_GT(count("SELECT id FROM apps WHERE name = 'code'"), oldID) << "a fresh row";

  auto missing = store->DeleteApp("never-seen");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(is(missing.error(), ErrNotFound));
}

TEST_F(AppsTest, BrowserFlags) {
  auto r = store->SetIsBrowser("nothing-here", true);
  EXPECT_TRUE(!r && is(r.error(), ErrNotFound));
  ASSERT_TRUE(store->SetIsBrowser("code", true));
  EXPECT_EQ(column("is_browser"), "1");
  ASSERT_TRUE(store->SetIsBrowser("code", false));
  EXPECT_EQ(store->MarkBrowser("code"), true);
  EXPECT_EQ(store->MarkBrowser("code"), false) << "already marked";
  EXPECT_EQ(store->MarkBrowser("nothing-here"), false);
}

TEST_F(AppsTest, KnownBrowsersArePromotedByName) {
  EXPECT_EQ(store->PromoteKnownBrowsers(), 0) << "no candidates yet";
  ASSERT_TRUE(store->Record({at(kNoon + 5), "Firefox"}));
  ASSERT_TRUE(store->Record({at(kNoon + 10), "chromium"}));
  std::vector<std::string> none;
  store->SetBrowserCandidates(none);
  EXPECT_EQ(store->PromoteKnownBrowsers(), 0);

  std::vector<std::string> candidates = {"FIREFOX", "Chromium", "", "epiphany"};
  store->SetBrowserCandidates(candidates);
  EXPECT_EQ(store->PromoteKnownBrowsers(), 2);
  EXPECT_EQ(store->PromoteKnownBrowsers(), 0);
  EXPECT_EQ(column("is_browser", "Firefox"), "1");
  EXPECT_EQ(column("is_browser", "code"), "0");
  EXPECT_FALSE(store->IsBrowserCandidate(""));
}

TEST_F(AppsTest, BrowserCandidatesCompareInFullUnicodeLowerCase) {
  std::vector<std::string> candidates = {"ÖFFNER", "ΟΔΟΣ"};
  store->SetBrowserCandidates(candidates);
  EXPECT_TRUE(store->IsBrowserCandidate("öffner"));
  EXPECT_TRUE(store->IsBrowserCandidate("Öffner"));
  EXPECT_TRUE(store->IsBrowserCandidate("οδος")) << "a final sigma lower-cases to ς";
  EXPECT_FALSE(store->IsBrowserCandidate("offner"));
}

TEST_F(AppsTest, BackfillGivesTitlesOnlyToUntitledApps) {
  ASSERT_TRUE(store->Record({at(kNoon + 5), "term"}));
  ASSERT_TRUE(store->Record({at(kNoon + 10), "mail"}));
  ASSERT_TRUE(store->UpdateApp("mail", {.Title = "My Mail"}));
  EXPECT_EQ(store->BackfillAppTitles(), 0) << "no title function";
  store->SetAppTitleFunc([](const std::string& name) { return name == "code" ? "code" : "T-" + name; });
  EXPECT_EQ(store->BackfillAppTitles(), 1);
  EXPECT_EQ(column("title", "term"), "T-term");
  EXPECT_EQ(column("title", "mail"), "My Mail");
  EXPECT_EQ(column("title", "code"), "") << "a title equal to the name is none";
}

TEST(ValidColor, AcceptsEmptyAndShortOrLongHex) {
  for (const char* ok : {"", "#abc", "#ABC", "#a1B2c3", "#000000"}) EXPECT_TRUE(ValidColor(ok)) << ok;
  for (const char* bad : {"abc", "#abcd", "#abg", "#12345", "#1234567", "#", " #abc", "#abc "})
    EXPECT_FALSE(ValidColor(bad)) << bad;
}

}  // namespace
}  // namespace kelvo::store

/*
 * Tests website rules: which browser page samples a rule matches and stores, how many fit in one
 * time slot, which rule wins a tie, and how adding, editing and deleting a rule affect stored and
 * rolled-up time. SetUp leaves every test with firefox registered as a browser and one rule,
 * example.com. The helpers report a sample through RecordWebsiteSample and render the stored
 * samples as "offset:rule:app" for comparison.
 */
#include "fixture.h"

namespace kelvo::store {
namespace {

// Formats a number as decimal text for SQL built by concatenation.
std::string num(int64_t v) { return std::to_string(v); }

class WebsitesTest : public OpenStoreTest {
 protected:
  void SetUp() override {
    OpenStoreTest::SetUp();
    std::string names[] = {"firefox", "chrome"};
    // Both names become browser candidates, but only firefox gets an apps row with is_browser set.
    store->SetBrowserCandidates(names);
    sql("INSERT INTO apps (name, is_browser, created_at) VALUES ('firefox', 1, 0)");
    ASSERT_TRUE(store->AddWebsite("example.com", {}));
  }
  // Path defaults to "/" and app to "firefox". The store's Result is returned, so callers can
  // assert a sample was accepted even when nothing ends up stored.
  Result<> report(int64_t ts, std::string host, std::string path = "/", std::string app = "firefox") {
    return store->RecordWebsiteSample({at(ts), std::move(host), std::move(path), std::move(app)});
  }
  // "ts:rule:app" of every website sample, oldest first.
  std::string stored() {
    // Shows each sample's offset from kNoon and the host of the rule it matched, not the reported
    // host. Rows are comma-joined, ordered by time and then host; COALESCE turns "no samples" into
    // "".
    return text(
        "SELECT COALESCE(group_concat(row), '') FROM (SELECT (w.ts - " + num(kNoon) + ") || ':' || s.host || ':' ||"
        " a.name AS row FROM website_samples w JOIN websites s ON s.id = w.website_id JOIN apps a ON a.id = w.app_id"
        " ORDER BY w.ts, s.host)");
  }
  // The rule is spliced into the SQL inside quotes; callers only pass fixed hosts.
  std::string column(std::string_view col, std::string_view rule = "example.com") {
    return text("SELECT " + std::string(col) + " FROM websites WHERE host = '" + std::string(rule) + "'");
  }
};

// other.org matches no rule and is dropped. "Mail.Example.com:8080" matches example.com despite
// subdomain, case and port. A page under /blog picks the more specific example.com/blog rule.
// "bücher.example" matches the rule written in its xn-- form, and an empty path is accepted.
TEST_F(WebsitesTest, OnlyPagesARuleCoversAreStored) {
  ASSERT_TRUE(store->AddWebsite("example.com/blog", {}));
  ASSERT_TRUE(store->AddWebsite("xn--bcher-kva.example", {}));
  ASSERT_TRUE(report(kNoon, "other.org"));
  ASSERT_TRUE(report(kNoon + 5, "Mail.Example.com:8080", "/inbox"));
  ASSERT_TRUE(report(kNoon + 10, "example.com", "/blog/2024"));
  ASSERT_TRUE(report(kNoon + 15, "bücher.example", ""));
  EXPECT_EQ(stored(), "5:example.com:firefox,10:example.com/blog:firefox,15:xn--bcher-kva.example:firefox");

  auto r = store->RecordWebsiteSample({at(kNoon), "", "/", "firefox"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "website sample: Host is required");
}

// Expected offsets 0 and 5 for samples at +1 and +6 show times stored at the start of a 5-second
// slot. The first sample in a slot wins and later ones in that slot are dropped.
TEST_F(WebsitesTest, OneWebsiteSamplePerSlot) {
  ASSERT_TRUE(store->AddWebsite("news.org", {}));
  ASSERT_TRUE(report(kNoon + 1, "example.com"));
  ASSERT_TRUE(report(kNoon + 2, "news.org")) << "another site in a taken slot is dropped";
  ASSERT_TRUE(report(kNoon + 3, "example.com")) << "a repeat is ignored by the unique index";
  ASSERT_TRUE(report(kNoon + 4, "example.com", "/", "chrome")) << "so is the site in another browser";
  ASSERT_TRUE(report(kNoon + 6, "news.org"));
  EXPECT_EQ(stored(), "0:example.com:firefox,5:news.org:firefox");
}

// A sample from a non-browser app is dropped, yet the app itself gets registered. With no app
// named, the nearest pending sample decides: at +103 that is firefox at +100, stored in slot 100.
// At +107 it is more than one interval from any sample, and at +198 the nearest is the editor at
// +200.
TEST_F(WebsitesTest, TheFocusedAppMustBeABrowser) {
  ASSERT_TRUE(report(kNoon, "example.com", "/", "editor"));
  EXPECT_EQ(stored(), "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM apps WHERE name = 'editor'"), 1) << "the application is registered";

  // Without a named application, the pending sample nearest in time names it.
  ASSERT_TRUE(store->Record({at(kNoon + 100), "firefox"}));
  ASSERT_TRUE(store->Record({at(kNoon + 200), "editor"}));
  struct Case {
    int64_t at;
    const char* want;
  } cases[] = {
      {kNoon + 103, "100:example.com:firefox"},
      {kNoon + 107, ""},  // more than one interval from any sample
      {kNoon + 198, ""},  // nearest is the editor
  };
  for (const auto& c : cases) {
    // Cleared before each case so each expectation sees only its own sample.
    sql("DELETE FROM website_samples");
    ASSERT_TRUE(report(c.at, "example.com", "/", ""));
    EXPECT_EQ(stored(), c.want) << c.at - kNoon;
  }
}

// The noon hour already holds 3600 seconds of firefox, yet the sample is stored. The next hour
// differs only by also holding a pending editor sample, and there the website sample is not
// stored.
TEST_F(WebsitesTest, AFullHourTakesNoWebsiteSample) {
  sql("INSERT INTO hourly SELECT " + num(kNoon) + ", id, 3600 FROM apps WHERE name = 'firefox'");
  ASSERT_TRUE(report(kNoon + 10, "example.com"));
  EXPECT_EQ(stored(), "10:example.com:firefox") << "a website sample adds no time of its own";
  ASSERT_TRUE(store->Record({at(kNoon + 3600 + 10), "editor"}));
  sql("INSERT INTO hourly SELECT " + num(kNoon + 3600) + ", id, 3600 FROM apps WHERE name = 'firefox'");
  ASSERT_TRUE(report(kNoon + 3600 + 20, "example.com"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM website_samples WHERE ts >= " + num(kNoon + 3600)), 0);
}

TEST_F(StoreTest, AmongEqualRulesTheOldestWins) {
  struct Case {
    int64_t created1, created2;
    const char* want;
  } cases[] = {{10, 5, "*w.example.com"}, {5, 5, "w*.example.com"}, {5, 10, "w*.example.com"}};
  store = open();
  for (const auto& c : cases) {
    store.reset();
    sql("DELETE FROM website_samples");
    sql("DELETE FROM websites");
    // OR IGNORE because the firefox row survives from the previous case.
    sql("INSERT OR IGNORE INTO apps (id, name, is_browser, created_at) VALUES (1, 'firefox', 1, 0)");
    sql("INSERT INTO websites (id, host, created_at) VALUES (1, 'w*.example.com', " + num(c.created1) +
        "), (2, '*w.example.com', " + num(c.created2) + ")");
    store = open();
    ASSERT_TRUE(store->RecordWebsiteSample({at(kNoon), "www.example.com", "/", "firefox"}));
    EXPECT_EQ(text("SELECT host FROM websites JOIN website_samples ON website_id = id"), c.want)
        << c.created1 << " " << c.created2;
  }
}

// Adding a host that already has a rule updates it in place: the id and created_at stay, given
// fields change, and category keeps "neutral". The tag " work " becomes "Work" from tag_colors, so
// a colour-only tag also supplies a spelling. ListWebsites returns rules sorted by host.
TEST_F(WebsitesTest, AddingAnExistingRulePatchesIt) {
  // count() reads the first column as an integer, used here to capture the id.
  int64_t id = count("SELECT id FROM websites");
  sql("UPDATE websites SET created_at = 42");
  ASSERT_TRUE(store->AddWebsite("example.com", {.Color = "#abc"}));
  EXPECT_EQ(count("SELECT id FROM websites"), id);
  EXPECT_EQ(column("created_at"), "42");
  EXPECT_EQ(column("color"), "#abc");
  EXPECT_EQ(column("category"), "neutral");

  sql("INSERT INTO tag_colors VALUES ('Work', '#fff')");
  ASSERT_TRUE(store->AddWebsite("docs.org", {.Category = "productive", .Tag = " work ", .Title = "Docs"}));
  EXPECT_EQ(column("category || ',' || tag || ',' || title || ',' || color", "docs.org"), "productive,Work,Docs,");

  auto sites = store->ListWebsites();
  ASSERT_TRUE(sites);
  ASSERT_EQ(sites->size(), 2u);
  EXPECT_EQ((*sites)[0].Host, "docs.org");
  EXPECT_EQ((*sites)[0].Tag, "Work");
  EXPECT_EQ((*sites)[1].Host, "example.com");
  EXPECT_EQ((*sites)[1].Color, "#abc");
}

// Category is case-sensitive, and a bad colour's message quotes the value. A missing rule is
// reported as not found, but an empty change succeeds even for a missing rule. Refused adds leave
// the single rule from SetUp.
TEST_F(WebsitesTest, EditsRefuseBadValuesAndMissingRules) {
  struct Case {
    WebsiteChange change;
    const char* rule;
    std::string want;
  } cases[] = {
      {{.Category = "Productive"}, "example.com", std::string(ErrInvalidCategory.text)},
      {{.Color = "abc"}, "example.com", std::string(ErrInvalidColor.text) + ": \"abc\""},
      {{.Category = "ignore"}, "gone.org", "website \"gone.org\": not found"},
  };
  for (const auto& c : cases) {
    auto r = store->UpdateWebsite(c.rule, c.change);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.want);
  }
  EXPECT_TRUE(is(store->UpdateWebsite("gone.org", {.Tag = "x"}).error(), ErrNotFound));
  EXPECT_TRUE(store->UpdateWebsite("gone.org", {})) << "no change asks nothing of the database";
  EXPECT_EQ(count("SELECT COUNT(*) FROM websites"), 1);

  ASSERT_TRUE(store->UpdateWebsite("example.com", {.Category = "distracting", .Tag = "fun"}));
  EXPECT_EQ(column("category || ',' || tag"), "distracting,fun");

  auto r = store->AddWebsite("", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "host is required");
  EXPECT_TRUE(is(store->AddWebsite("new.org", {.Color = "#12"}).error(), ErrInvalidColor));
  EXPECT_EQ(count("SELECT COUNT(*) FROM websites"), 1) << "refused before anything is written";
}

// After the rollup, firefox's 60 seconds are split into 45 in hourly and 15 in website_hourly.
// Deleting the rule puts those 15 seconds back into hourly, empties all website tables and removes
// the rule from matching. A second delete reports not found.
TEST_F(WebsitesTest, DeletingARuleGivesItsTimeBackToTheBrowser) {
  // 12 browser samples, 3 of them on the site; rolled up, then more pending.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(store->Record({at(kNoon + i * 5), "firefox"}));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(report(kNoon + i * 5, "example.com"));
  ASSERT_TRUE(store->RollupOnce(at(kNoon + 3 * 3600)));
  ASSERT_TRUE(store->Record({at(kNoon + 3 * 3600), "firefox"}));
  ASSERT_TRUE(report(kNoon + 3 * 3600, "example.com"));
  // 12 samples × 5 s = 60 s of firefox, minus 3 × 5 = 15 s spent on example.com.
  EXPECT_EQ(count("SELECT seconds FROM hourly"), 45);
  EXPECT_EQ(count("SELECT seconds FROM website_hourly"), 15);

  ASSERT_TRUE(store->DeleteWebsite("example.com"));
  EXPECT_EQ(count("SELECT seconds FROM hourly"), 60) << "the browser's full time is kept";
  for (const char* table : {"website_samples", "website_hourly", "websites"})
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  ASSERT_TRUE(report(kNoon + 3 * 3600 + 5, "example.com"));
  EXPECT_EQ(stored(), "") << "the rule is gone from the cache";

  auto r = store->DeleteWebsite("example.com");
  ASSERT_FALSE(r);
  EXPECT_TRUE(is(r.error(), ErrNotFound));
  EXPECT_EQ(r.error().message(), "website \"example.com\": not found");
}

// A trigger makes the final DELETE fail. The time already moved back into hourly is rolled back
// with it (100 stays 100), both website rows remain, and the rule still matches new samples.
TEST_F(WebsitesTest, AFailedDeleteChangesNothing) {
  sql("INSERT INTO hourly SELECT " + num(kNoon) + ", id, 100 FROM apps WHERE name = 'firefox'");
  ASSERT_TRUE(report(kNoon + 3600, "example.com"));
  // Columns are hour, website id, app id and seconds, seeding 300 seconds of rolled-up site time.
  sql("INSERT INTO website_hourly SELECT " + num(kNoon) + ", 1, id, 300 FROM apps WHERE name = 'firefox'");
  sql("CREATE TRIGGER refuse BEFORE DELETE ON websites BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto r = store->DeleteWebsite("example.com");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "delete website (DELETE FROM websites WHERE id = ?): refused");
  EXPECT_EQ(count("SELECT seconds FROM hourly"), 100);
  EXPECT_EQ(count("SELECT COUNT(*) FROM website_samples") + count("SELECT COUNT(*) FROM website_hourly"), 2);
  ASSERT_TRUE(report(kNoon + 3605, "example.com"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM website_samples"), 2) << "the rule is still matched";
}

}  // namespace
}  // namespace kelvo::store

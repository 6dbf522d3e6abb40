/*
 * Tests how the store normalises, renames, merges, deletes and colours tags. The fixture helpers
 * write apps, websites and tag goals straight into the tables with raw SQL, so tags are stored
 * exactly as given. They read results back as plain strings: one tag column, a flattened goal
 * list, or the colour map. Each test seeds rows, calls one store method, then compares those
 * strings.
 */
#include "fixture.h"

namespace kelvo::store {
namespace {

class TagsTest : public OpenStoreTest {
 protected:
  // Goes straight to the table, so the tag skips any trimming or case matching the store would
  // apply.
  void app(std::string_view name, std::string_view tag) {
    ASSERT_TRUE(raw().exec("INSERT INTO apps (name, tag, created_at) VALUES (?, ?, 0)", name, tag));
  }
  void website(std::string_view host, std::string_view tag) {
    ASSERT_TRUE(raw().exec("INSERT INTO websites (host, tag, created_at) VALUES (?, ?, 0)", host, tag));
  }
  // A goal of kind 'tag' points at its tag only by name, through target_key, which is why renames
  // and deletes must rewrite or drop these rows.
  void tagGoal(std::string_view tag, std::string_view period, std::string_view direction, int64_t seconds) {
    ASSERT_TRUE(raw().exec("INSERT INTO goals (kind, target_key, period, direction, seconds, created_at)"
                           " VALUES ('tag', ?, ?, ?, ?, 0)",
                           tag, period, direction, seconds));
  }
  // Only the name is bound; table and column are spliced into the SQL text. The row is expected to
  // exist, since the result is dereferenced twice without checking.
  std::string tagOf(std::string_view table, std::string_view nameColumn, std::string_view name) {
    return *(*raw().queryText("SELECT tag FROM " + std::string(table) + " WHERE " + std::string(nameColumn) + " = ?",
                              name));
  }
  // Flattens every goal to "target:period:seconds", space-joined and ordered by target then
  // period, e.g. "Email:daily:30 Email:weekly:120"; direction is left out.
  std::string goals() {
    return text("SELECT group_concat(g, ' ') FROM (SELECT target_key || ':' || period || ':' || seconds AS g"
                " FROM goals ORDER BY target_key, period)");
  }
  std::map<std::string, std::string> colors() { return *store->ListTagColors(); }
};

// A tag given through UpdateApp is trimmed, then takes the spelling of an existing tag that
// matches it ignoring case: "  work\t" becomes "Work" because mail already holds "Work".
TEST_F(TagsTest, NewUsesJoinTheExistingSpelling) {
  app("mail", "Work");
  // Recording a sample for "code" creates the app row that UpdateApp edits next.
  ASSERT_TRUE(store->Record({at(kNoon), "code"}));
  ASSERT_TRUE(store->UpdateApp("code", {.Tag = "  work\t"}));
  EXPECT_EQ(tagOf("apps", "name", "code"), "Work");
  ASSERT_TRUE(store->UpdateApp("code", {.Tag = "\u00a0Home\u00a0"}));
  EXPECT_EQ(tagOf("apps", "name", "code"), "Home") << "no-break spaces are trimmed too";
  app("notes", "über");
  ASSERT_TRUE(store->UpdateApp("code", {.Tag = "Über"}));
  EXPECT_EQ(tagOf("apps", "name", "code"), "Über") << "only A-Z fold";
}

// When the new name differs from the old only by case, every use moves to the new spelling: apps,
// websites, goal targets and the colour key. It is not folded back into the existing one.
TEST_F(TagsTest, ACaseOnlyRenameKeepsTheNewSpelling) {
  app("mail", "Work");
  website("example.com", "Work");
  tagGoal("Work", "daily", "at_least", 60);
  ASSERT_TRUE(store->SetTagColor("Work", "#123"));
  auto r = store->RenameTag("Work", "work");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, "work");
  EXPECT_EQ(tagOf("apps", "name", "mail"), "work");
  EXPECT_EQ(tagOf("websites", "host", "example.com"), "work");
  EXPECT_EQ(goals(), "work:daily:60");
  EXPECT_EQ(colors(), (std::map<std::string, std::string>{{"work", "#123"}}));
}

TEST_F(TagsTest, CaseOnlyMeansFullUnicodeCaseFolding) {
  // "STRASSE" folds like "Straße": a rename, not a merge into "strasse".
  app("a", "Straße");
  app("b", "strasse");
  // App b keeps "strasse", so no merge happened even though ASCII lower-casing "STRASSE" gives
  // exactly that.
  EXPECT_EQ(store->RenameTag("Straße", "STRASSE"), "STRASSE");
  EXPECT_EQ(tagOf("apps", "name", "a"), "STRASSE");
  EXPECT_EQ(tagOf("apps", "name", "b"), "strasse");
}

// Renaming onto a different existing tag merges into that tag's spelling. Where both have a goal
// for the same period, the target's goal is kept; the source's other goals move across. The
// source's colour is inherited only when the target has none.
TEST_F(TagsTest, RenamingOntoAnotherSpellingMerges) {
  app("mail", "Mail");
  app("client", "Email");
  website("mail.example.com", "Mail");
  tagGoal("Mail", "daily", "at_least", 60);
  tagGoal("Mail", "weekly", "at_least", 120);
  tagGoal("Email", "daily", "at_least", 30);
  ASSERT_TRUE(store->SetTagColor("Mail", "#aaa"));

  // " email " is trimmed and matched to the existing "Email", and the returned value is that
  // surviving spelling.
  auto r = store->RenameTag("Mail", " email ");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, "Email");
  EXPECT_EQ(tagOf("apps", "name", "mail"), "Email");
  EXPECT_EQ(tagOf("websites", "host", "mail.example.com"), "Email");
  EXPECT_EQ(goals(), "Email:daily:30 Email:weekly:120") << "Email keeps its own daily goal";
  EXPECT_EQ(colors(), (std::map<std::string, std::string>{{"Email", "#aaa"}})) << "inherited";

  // Both tags have colours here, so the merge keeps the target's "#ccc" and drops "#bbb".
  app("inbox", "Inbox");
  ASSERT_TRUE(store->SetTagColor("Inbox", "#bbb"));
  ASSERT_TRUE(store->SetTagColor("Email", "#ccc"));
  EXPECT_EQ(store->RenameTag("Inbox", "EMAIL"), "Email");
  EXPECT_EQ(colors(), (std::map<std::string, std::string>{{"Email", "#ccc"}})) << "Email keeps its own colour";
}

// An empty source or a blank target is refused with a message; an unknown source gives
// ErrTagNotFound. A target equal to the source after trimming succeeds and returns the name.
TEST_F(TagsTest, RenameRefusals) {
  app("mail", "Mail");
  for (auto [from, to] : {std::pair{"", "x"}, std::pair{"Mail", " \t"}}) {
    auto r = store->RenameTag(from, to);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "a tag name is required");
  }
  auto r = store->RenameTag("Nowhere", "x");
  ASSERT_FALSE(r);
  EXPECT_TRUE(is(r.error(), ErrTagNotFound));
  EXPECT_EQ(store->RenameTag("Mail", " Mail "), "Mail") << "onto itself, nothing written";
  EXPECT_EQ(tagOf("apps", "name", "mail"), "Mail");
}

// Deleting a tag sets its uses to an empty string, drops only that tag's goals and its colour, and
// leaves other tags alone. Deleting again then fails with ErrTagNotFound.
TEST_F(TagsTest, DeleteTagUntagsEverythingAndDropsItsGoals) {
  app("mail", "Mail");
  app("code", "Dev");
  website("mail.example.com", "Mail");
  tagGoal("Mail", "daily", "at_least", 60);
  tagGoal("Mail", "monthly", "at_most", 60);
  tagGoal("Dev", "daily", "at_least", 60);
  ASSERT_TRUE(store->SetTagColor("Mail", "#aaa"));

  EXPECT_EQ(store->DeleteTag("Mail"), 2);
  EXPECT_EQ(tagOf("apps", "name", "mail"), "");
  EXPECT_EQ(tagOf("apps", "name", "code"), "Dev");
  EXPECT_EQ(tagOf("websites", "host", "mail.example.com"), "");
  EXPECT_EQ(goals(), "Dev:daily:60");
  EXPECT_TRUE(colors().empty());

  auto r = store->DeleteTag("Mail");
  EXPECT_TRUE(!r && is(r.error(), ErrTagNotFound));
  r = store->DeleteTag("");
  EXPECT_EQ(r.error().message(), "a tag name is required");
}

// A colour alone is enough for a tag to exist, and setting it again overwrites it. An invalid
// value is refused and the earlier colour stays. An empty value clears it, after which nothing
// holds the tag, so a rename finds no such tag.
TEST_F(TagsTest, TagColours) {
  ASSERT_TRUE(store->SetTagColor("Solo", "#abcdef")) << "a colour alone makes a tag";
  ASSERT_TRUE(store->SetTagColor("Solo", "#123"));
  EXPECT_EQ(colors(), (std::map<std::string, std::string>{{"Solo", "#123"}}));

  auto r = store->SetTagColor("Solo", "red");
  ASSERT_FALSE(r);
  EXPECT_TRUE(is(r.error(), ErrInvalidColor));
  EXPECT_EQ(r.error().message(), "invalid color (must be #rgb or #rrggbb hex, or empty to clear): \"red\"");
  EXPECT_EQ(colors(), (std::map<std::string, std::string>{{"Solo", "#123"}}));

  ASSERT_TRUE(store->SetTagColor("Solo", ""));
  EXPECT_TRUE(colors().empty());
  // Comparing sentinel() by address is the same check that is() makes in the other tests.
  EXPECT_TRUE(store->RenameTag("Solo", "x").error().sentinel() == &ErrTagNotFound) << "gone with its colour";
}

}  // namespace
}  // namespace kelvo::store

// The editing routes over a real database, through the router: what each
// answers, and that a refused request changes nothing.
#include <gtest/gtest.h>

#include <optional>

#include "api/fixture.h"
#include "store/goals.h"

namespace kelvo::api {
namespace {

namespace json = boost::json;

store::AppChange tagged(std::string tag) {
  store::AppChange c;
  c.Tag = std::move(tag);
  return c;
}

class EditingTest : public ApiTest {
 protected:
  std::optional<store::App> app(const std::string& name) {
    auto apps = db->ListApps();
    EXPECT_TRUE(apps);
    for (auto& a : *apps)
      if (a.Name == name) return a;
    return std::nullopt;
  }
  std::optional<store::Website> website(const std::string& rule) {
    auto sites = db->ListWebsites();
    EXPECT_TRUE(sites);
    for (auto& w : *sites)
      if (w.Host == rule) return w;
    return std::nullopt;
  }
  std::vector<std::string> rules() {
    auto sites = db->ListWebsites();
    EXPECT_TRUE(sites);
    std::vector<std::string> out;
    for (auto& w : *sites) out.push_back(w.Host);
    return out;
  }
  void record(const std::string& name) { ASSERT_TRUE(db->Record({store::fromUnixSeconds(1709294400), name})); }
  int64_t addGoal(const std::string& kind, const std::string& target, const std::string& direction = "at_least") {
    auto id = db->AddGoal({0, kind, target, "daily", direction, 3600, true, 0});
    EXPECT_TRUE(id) << id.error().message();
    return id.value_or(0);
  }
  static std::string codeOf(const http::Response& r) {
    auto v = parsed(r);
    return v.is_object() && v.as_object().contains("code") ? std::string(v.at("code").as_string()) : "";
  }
};

// Sets category, tag, title and colour first, so that after the partial PUT each untouched member
// can be checked. The body names only category and colour: category is replaced, tag and title
// keep their values, and the empty colour is applied as a value rather than skipped. Success
// answers 204 with an empty body.
TEST_F(EditingTest, AnAppChangesOnlyInTheMembersSent) {
  record("My Editor");
  store::AppChange all = tagged("work");
  all.Category = "productive";
  all.Title = "Editor";
  all.Color = "#111";
  ASSERT_TRUE(db->UpdateApp("My Editor", all));
  // The "%20" in the target is decoded to a space before the name is matched against the recorded
  // app "My Editor".
  http::Response r = call("PUT", "/api/apps/My%20Editor", R"({"category":"distracting","color":""})");
  EXPECT_EQ(r.status, 204);
  EXPECT_TRUE(r.body.view().empty());
  auto a = app("My Editor");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Category, "distracting");
  EXPECT_EQ(a->Tag, "work");
  EXPECT_EQ(a->Title, "Editor");
  EXPECT_EQ(a->Color, "") << "an empty colour clears it";
}

// Each path segment is percent-decoded on its own, after the route is matched. "%2F" puts a slash
// inside one name, "%25" gives a literal "%", and "%C3%BC" gives the UTF-8 "ü". A raw slash adds a
// segment instead, so no route matches and the answer is 404.
TEST_F(EditingTest, AppNamesArriveDecodedPerSegment) {
  for (const char* name : {"Büro Suite", "a/b", "100%"}) record(name);
  EXPECT_EQ(call("PUT", "/api/apps/B%C3%BCro%20Suite", R"({"tag":"office"})").status, 204);
  EXPECT_EQ(call("PUT", "/api/apps/a%2Fb", R"({"tag":"slash"})").status, 204);
  EXPECT_EQ(call("PUT", "/api/apps/100%25", R"({"tag":"percent"})").status, 204);
  EXPECT_EQ(app("Büro Suite")->Tag, "office");
  EXPECT_EQ(app("a/b")->Tag, "slash");
  EXPECT_EQ(app("100%")->Tag, "percent");
  EXPECT_EQ(call("PUT", "/api/apps/a/b", R"({"tag":"x"})").status, 404) << "an unencoded slash is another path";
  // Deleting answers a JSON count of removed goals even when the count is zero. The lookup that
  // follows confirms the app row itself is gone.
  EXPECT_EQ(parsed(call("DELETE", "/api/apps/a%2Fb")), (json::object{{"goals_removed", 0}}));
  EXPECT_FALSE(app("a/b"));
}

// Runs every refused PUT against one app, then checks that its tag is still empty and its category
// is still "neutral". That proves none of the cases, the 404 for an unknown app included, changed
// anything. A null member counts as absent, so it gets the same "required" message as "{}".
TEST_F(EditingTest, AppEditsRefusedChangeNothing) {
  record("editor");
  struct Case {
    const char* target;
    const char* body;
    int status;
    const char* error;  // the whole message, or its start when it ends in "…"
  } cases[] = {
      {"/api/apps/editor", "{}", 400, "category, tag, title, or color required"},
      {"/api/apps/editor", R"({"category":null})", 400, "category, tag, title, or color required"},
      {"/api/apps/editor", R"({"category":"busy"})", 400,
       "category must be one of: productive, neutral, distracting, personal, ignore"},
      {"/api/apps/editor", R"({"tag":"x","color":"blue"})", 400,
       "invalid color (must be #rgb or #rrggbb hex, or empty to clear): \"blue\""},
      {"/api/apps/editor", R"({"tag":"x","name":"y"})", 400, "invalid request body: …"},
      {"/api/apps/editor", R"({"tag":1})", 400, "invalid request body: …"},
      {"/api/apps/editor", "", 400, "invalid request body: …"},
      {"/api/apps/nobody", R"({"tag":"x"})", 404, "app \"nobody\": not found"},
  };
  // Each case reports its body on failure, so a mismatch names the case that caused it.
  for (const auto& c : cases) {
    http::Response r = call("PUT", c.target, c.body);
    EXPECT_EQ(r.status, c.status) << c.body;
    std::string want = c.error;
    // "…" is three bytes in UTF-8, so size() - 3 strips the marker and leaves the expected prefix
    // of the message.
    if (want.ends_with("…"))
      EXPECT_TRUE(errorOf(r).starts_with(want.substr(0, want.size() - 3))) << errorOf(r);
    else
      EXPECT_EQ(errorOf(r), want) << c.body;
  }
  // "neutral" is the category a freshly recorded app has, and none of the refusals moved it from
  // there.
  EXPECT_EQ(app("editor")->Tag, "");
  EXPECT_EQ(app("editor")->Category, "neutral");
}

// Only the two goals whose target is this app are removed and counted. The "total" goal, with its
// empty target, survives, so one goal remains. A second delete finds no app and answers 404 with
// the store's not-found message.
TEST_F(EditingTest, DeletingAnAppCountsItsGoals) {
  record("editor");
  addGoal("app", "editor");
  addGoal("app", "editor", "at_most");
  addGoal("total", "");
  http::Response r = call("DELETE", "/api/apps/editor");
  EXPECT_EQ(r.status, 200);
  // The raw body is compared because the JSON writer ends it with a newline.
  EXPECT_EQ(r.body.view(), "{\"goals_removed\":2}\n");
  EXPECT_FALSE(app("editor"));
  EXPECT_EQ(db->ListGoals()->size(), 1u);
  http::Response again = call("DELETE", "/api/apps/editor");
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(errorOf(again), "app \"editor\": not found");
}

// Every refused tag edit leaves the tag on the app and stores no colour. A blank name is refused
// even when a valid colour comes with it, and it carries the "tag_name_required" code. A valid
// name with the colour "#12" (two hex digits) is refused as a whole, so the rename does not
// happen. The tag route's colour message omits the quoted value that the app route includes.
TEST_F(EditingTest, TagRefusalsComeBeforeAnyChange) {
  record("editor");
  ASSERT_TRUE(db->UpdateApp("editor", tagged("work")));
  struct Case {
    const char* body;
    const char* error;
    const char* code;
  } cases[] = {
      {"{}", "color or name required", ""},
      {R"({"name":"  "})", "a tag name is required", "tag_name_required"},
      {R"({"name":"job","color":"#12"})", "invalid color (must be #rgb or #rrggbb hex, or empty to clear)", ""},
      {R"({"name":"  ","color":"#123"})", "a tag name is required", "tag_name_required"},
  };
  for (const auto& c : cases) {
    http::Response r = call("PUT", "/api/tags/work", c.body);
    EXPECT_EQ(r.status, 400) << c.body;
    EXPECT_EQ(errorOf(r), c.error) << c.body;
    EXPECT_EQ(codeOf(r), c.code) << c.body;
  }
  // If any refused body had been partly applied, a rename or a stored colour would show up in
  // these two checks.
  EXPECT_EQ(app("editor")->Tag, "work");
  EXPECT_TRUE(db->ListTagColors()->empty());

  // The unknown tag is sent a body that is otherwise valid, so the 404 comes from the lookup and
  // not from validation.
  http::Response missing = call("PUT", "/api/tags/nothing", R"({"name":"job"})");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(errorOf(missing), "tag not found");
}

// The new name is trimmed, so " Job " becomes "Job" on the app. The colour is then stored under
// "Job" rather than "work". A later empty colour removes the map entry instead of storing "".
TEST_F(EditingTest, ARenamedTagIsColouredUnderItsNewName) {
  record("editor");
  ASSERT_TRUE(db->UpdateApp("editor", tagged("work")));
  EXPECT_EQ(call("PUT", "/api/tags/work", R"({"name":" Job ","color":"#123"})").status, 204);
  EXPECT_EQ(app("editor")->Tag, "Job");
  EXPECT_EQ(*db->ListTagColors(), (std::map<std::string, std::string>{{"Job", "#123"}}));
  EXPECT_EQ(call("PUT", "/api/tags/Job", R"({"color":""})").status, 204);
  EXPECT_TRUE(db->ListTagColors()->empty());
}

// Deleting a tag clears it from the apps that carry it and counts the goals that targeted it. Once
// it is gone, the tag is not found and a second delete answers 404.
TEST_F(EditingTest, DeletingATagCountsItsGoals) {
  record("editor");
  ASSERT_TRUE(db->UpdateApp("editor", tagged("work")));
  addGoal("tag", "work");
  http::Response r = call("DELETE", "/api/tags/work");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body.view(), "{\"goals_removed\":1}\n");
  EXPECT_EQ(app("editor")->Tag, "");
  http::Response again = call("DELETE", "/api/tags/work");
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(errorOf(again), "tag not found");
}

// POST normalizes a pasted address into a rule. It drops the scheme, the query and any trailing
// slash, and lowercases the host but not the path ("Example.net/Docs/A" gives
// "example.net/Docs/A"). A non-ASCII host is turned into its "xn--" form. Ports are kept as
// written, leading zero included, and a wildcard subdomain is accepted. Each add answers 201 with
// an empty body.
TEST_F(EditingTest, PastedAddressesBecomeEntries) {
  struct Case {
    const char* target;
    const char* rule;
  } cases[] = {
      {"/api/websites/https%3A%2F%2FExample.COM%2Fdocs%2F%3Futm%3D1", "example.com/docs"},
      {"/api/websites/example.org/", "example.org"},
      {"/api/websites/Example.net/Docs/A", "example.net/Docs/A"},
      {"/api/websites/B%C3%BCcher.example", "xn--bcher-kva.example"},
      {"/api/websites/localhost:8080", "localhost:8080"},
      {"/api/websites/example.com:08080", "example.com:08080"},
      {"/api/websites/*.example.com", "*.example.com"},
  };
  for (const auto& c : cases) {
    http::Response r = call("POST", c.target);
    EXPECT_EQ(r.status, 201) << c.target << ": " << r.body.view();
    EXPECT_TRUE(r.body.view().empty());
    EXPECT_TRUE(website(c.rule)) << c.target;
  }
  // A POST without a body stores the entry as "neutral" with an empty title.
  auto w = website("example.com/docs");
  EXPECT_EQ(w->Category, "neutral");
  EXPECT_EQ(w->Title, "");
}

// Each refused add carries a specific code. A "detail" member appears only where the code alone
// cannot say what was wrong, here the offending character for "invalid_char". The "%20" case
// decodes to a lone space and reports "host_required", not "has_space".
TEST_F(EditingTest, NewEntriesAreHeldToTheStrictRules) {
  struct Case {
    const char* target;
    const char* code;
    const char* detail;
  } cases[] = {
      {"/api/websites/intranet", "no_dot", ""},
      {"/api/websites/*.com", "wildcard_too_broad", ""},
      {"/api/websites/example.com:", "invalid_port", ""},
      {"/api/websites/example.com:0", "invalid_port", ""},
      {"/api/websites/example.com:123456", "invalid_port", ""},
      {"/api/websites/exa%20mple.com", "has_space", ""},
      {"/api/websites/ex_ample.com", "invalid_char", "_"},
      {"/api/websites/.example.com", "malformed_host", ""},
      {"/api/websites/example..com", "malformed_host", ""},
      {"/api/websites/%20", "host_required", ""},
  };
  for (const auto& c : cases) {
    http::Response r = call("POST", c.target);
    EXPECT_EQ(r.status, 400) << c.target;
    auto body = parsed(r).as_object();
    EXPECT_EQ(codeOf(r), c.code) << c.target;
    if (*c.detail)
      EXPECT_EQ(body.at("detail").as_string(), c.detail);
    else
      EXPECT_FALSE(body.contains("detail")) << c.target;
  }
  // 250 letters plus ".com" make a 254-character host, which is refused with its own code.
  http::Response tooLong = call("POST", "/api/websites/" + std::string(250, 'a') + ".com");
  EXPECT_EQ(codeOf(tooLong), "host_too_long");
  // None of the refused adds stored an entry, the over-long host included.
  EXPECT_TRUE(rules().empty());
}

// A body on POST classifies the new entry in the same step. A bad category, or an unknown member
// such as "colour", refuses the whole add, so "example.org" is never created.
TEST_F(EditingTest, AddingWithABodyClassifiesTheEntry) {
  EXPECT_EQ(call("POST", "/api/websites/example.com", R"({"category":"distracting","tag":"news"})").status, 201);
  auto w = website("example.com");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Category, "distracting");
  EXPECT_EQ(w->Tag, "news");

  http::Response bad = call("POST", "/api/websites/example.org", R"({"category":"busy"})");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(errorOf(bad), "category must be one of: productive, neutral, distracting, personal, ignore");
  EXPECT_EQ(call("POST", "/api/websites/example.org", R"({"colour":"#123"})").status, 400);
  EXPECT_FALSE(website("example.org")) << "a refused body adds nothing";
}

// Entries already in the store are matched by their exact stored rule, and PUT and DELETE do not
// apply the strict rules. That is why the dotless "intranet" can be edited and deleted. Both "%2F"
// and a raw slash reach "example.com/docs".
TEST_F(EditingTest, ExistingEntriesAreNamedExactlyAndEditableWithoutTheStrictRules) {
  // Stored before the strict rules existed.
  ASSERT_TRUE(db->AddWebsite("intranet", {}));
  ASSERT_TRUE(db->AddWebsite("example.com/docs", {}));
  EXPECT_EQ(call("PUT", "/api/websites/intranet", R"({"category":"productive"})").status, 204);
  EXPECT_EQ(website("intranet")->Category, "productive");
  EXPECT_EQ(call("PUT", "/api/websites/example.com%2Fdocs", R"({"title":"Docs"})").status, 204);
  // The raw slash reaches the entry on this route, unlike the app routes, and the host
  // "Example.com" is lowercased before the match.
  EXPECT_EQ(call("PUT", "/api/websites/Example.com/docs", R"({"tag":"ref"})").status, 204);
  EXPECT_EQ(website("example.com/docs")->Title, "Docs");
  EXPECT_EQ(website("example.com/docs")->Tag, "ref");

  struct Case {
    const char* method;
    const char* target;
    const char* body;
    int status;
    const char* code;
  } cases[] = {
      {"PUT", "/api/websites/example.com%2Fdocs%3Fa%3D1", R"({"tag":"x"})", 400, "invalid_path"},
      {"DELETE", "/api/websites/example.com%2Fdocs%3Fa%3D1", "", 400, "invalid_path"},
      {"PUT", "/api/websites/example.com%2Fdocs%2F", R"({"tag":"x"})", 404, ""},  // not cleaned
      {"PUT", "/api/websites/intranet", "{}", 400, ""},
      {"PUT", "/api/websites/intranet", "", 400, ""},
      {"PUT", "/api/websites/intranet", R"({"color":"red"})", 400, ""},
      {"PUT", "/api/websites/nowhere.example", R"({"tag":"x"})", 404, ""},
      {"DELETE", "/api/websites/nowhere.example", "", 404, ""},
  };
  // A query in the target is refused as "invalid_path" for both PUT and DELETE. A trailing slash
  // is not cleaned, so that rule is not found. Body errors and unknown entries carry no code.
  for (const auto& c : cases) {
    http::Response r = call(c.method, c.target, c.body);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.target << " " << c.body;
    EXPECT_EQ(codeOf(r), c.code) << c.target;
  }
  // An empty body gets the same required-member message as the app route, and the earlier
  // "productive" category is untouched.
  EXPECT_EQ(errorOf(call("PUT", "/api/websites/intranet", "{}")), "category, tag, title, or color required");
  EXPECT_EQ(website("intranet")->Category, "productive");

  // Website deletes answer 204 with no goal count, unlike apps and tags. Both the dotless rule and
  // the path rule can be removed.
  EXPECT_EQ(call("DELETE", "/api/websites/intranet").status, 204);
  EXPECT_EQ(call("DELETE", "/api/websites/example.com/docs").status, 204);
  EXPECT_TRUE(rules().empty());
}

}  // namespace
}  // namespace kelvo::api

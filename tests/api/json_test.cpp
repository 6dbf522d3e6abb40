// The JSON helpers every handler uses: the error body and strict request
// decoding.
#include "api/json.h"

#include <gtest/gtest.h>

namespace kelvo::api {
namespace {

// writeError takes the code and detail from whichever link of a wrapped chain carries them. The
// message joins the wrap prefixes with ": ", outermost first. An empty detail is left out of the
// body. Every body ends with a newline and is sent as uncached JSON.
TEST(WriteError, TakesCodeAndDetailFromAnyLinkOfTheChain) {
  struct Case {
    Error err;
    std::string body;
  } cases[] = {
      {Error("boom"), R"({"error":"boom"})"},
      {wrap(Error("bad host").withCode("malformed_host", "no dots"), "website"),
       R"({"error":"website: bad host","code":"malformed_host","detail":"no dots"})"},
      {wrap(wrap(Error("exists").withCode("goal_exists"), "add"), "goals"),
       R"({"error":"goals: add: exists","code":"goal_exists"})"},
      {Error("empty detail").withCode("c", ""), R"({"error":"empty detail","code":"c"})"},
  };
  for (const auto& c : cases) {
    http::Response r = writeError(409, c.err);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.body.view(), c.body + "\n");
    EXPECT_EQ(r.headers.get("Content-Type"), "application/json");
    EXPECT_EQ(r.headers.get("Cache-Control"), "no-store");
  }
}

// Declares one member of each kind the decoder binds: a string, an integer, optional values, and a
// list of integers.
struct Target {
  std::string kind;
  int64_t seconds = 0;
  std::optional<bool> enabled;
  std::optional<std::string> direction;
  std::optional<int64_t> limit;
  std::vector<int64_t> ids;

  // tooLarge stands for the server's own flag on a body it refused to read.
  Result<> decode(const std::string& body, bool tooLarge = false) {
    http::Request r = http::Request::make("POST", "/api/goals");
    r.body = body;
    r.bodyTooLarge = tooLarge;
    return decodeJSON(r, BodyFields()
                             .add("kind", kind)
                             .add("seconds", seconds)
                             .add("enabled", enabled)
                             .add("direction", direction)
                             .add("limit", limit)
                             .add("ids", ids));
  }
};

// Whitespace around the object is accepted. A null leaves an optional member unset, an absent
// member keeps its default, and the list keeps the order it was sent in.
TEST(DecodeJSON, FillsKnownMembersAndLeavesAbsentOnesAlone) {
  Target t;
  ASSERT_TRUE(t.decode(R"( {"kind":"tag","seconds":3600,"enabled":false,"ids":[3,1,2],"limit":null} )"));
  EXPECT_EQ(t.kind, "tag");
  EXPECT_EQ(t.seconds, 3600);
  EXPECT_EQ(t.enabled, false);
  EXPECT_FALSE(t.direction);
  EXPECT_FALSE(t.limit) << "null leaves an optional member unset";
  EXPECT_EQ(t.ids, (std::vector<int64_t>{3, 1, 2}));

  Target empty;
  ASSERT_TRUE(empty.decode(R"({"direction":""})"));
  EXPECT_EQ(empty.direction, "") << "an empty text is a value";
}

TEST(DecodeJSON, RefusesEverythingButOneObjectOfKnownMembersAndTypes) {
  // The framing {"kind":""} is 11 bytes, so this body is exactly kMaxBodyBytes long and is
  // accepted. One extra byte is refused further down.
  std::string atLimit = R"({"kind":")" + std::string(kMaxBodyBytes - 11, 'x') + R"("})";
  ASSERT_EQ(atLimit.size(), kMaxBodyBytes);
  EXPECT_TRUE(Target().decode(atLimit));

  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"", "invalid request body: the body is empty"},
      {"  \n", "invalid request body: the body is empty"},
      {R"({"kind":"tag","color":"#fff"})", R"(invalid request body: unknown member "color")"},
      {R"({"seconds":"60"})", R"(invalid request body: member "seconds" must be a whole number, not a string)"},
      {R"({"seconds":1.5})", R"(invalid request body: member "seconds" must be a whole number, not a number)"},
      {R"({"seconds":60.0})", R"(invalid request body: member "seconds" must be a whole number, not a number)"},
      {R"({"seconds":9223372036854775808})",
       R"(invalid request body: member "seconds" must be a whole number, not a number)"},
      {R"({"enabled":1})", R"(invalid request body: member "enabled" must be a boolean, not a number)"},
      {R"({"kind":7})", R"(invalid request body: member "kind" must be a string, not a number)"},
      {R"({"ids":[1,"2"]})", R"(invalid request body: member "ids" must be a list of whole numbers, not a string)"},
      {R"({"ids":{}})", R"(invalid request body: member "ids" must be a list of whole numbers, not an object)"},
      {"[]", "invalid request body: the body must be a JSON object, not an array"},
      {"null", "invalid request body: the body must be a JSON object, not null"},
  };
  // The decoder judges whole numbers by their JSON form: "60.0" is refused even though its value
  // is whole. 9223372036854775808 is one past the largest int64, so it is reported as a number
  // too. Only an object is accepted as the body.
  for (const auto& c : cases) {
    auto r = Target().decode(c.body);
    ASSERT_FALSE(r) << c.body;
    EXPECT_EQ(r.error().message(), c.error);
  }
  // A truncated object, a second value after the first and single-quoted names are all malformed
  // JSON. Only the message's fixed prefix is checked.
  for (std::string body : {R"({"kind":"tag")", R"({"kind":"tag"} {})", "{'kind':'tag'}"}) {
    auto r = Target().decode(body);
    ASSERT_FALSE(r) << body;
    EXPECT_TRUE(r.error().message().starts_with("invalid request body: malformed JSON: ")) << r.error().message();
  }
  auto large = Target().decode(atLimit + " ");
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().message(), "invalid request body: the body is larger than 65536 bytes");
  // The flagged body is empty, yet it is still refused as too large rather than as empty.
  auto unread = Target().decode("", true);
  ASSERT_FALSE(unread) << "the server marks a body over the limit without reading it";
  EXPECT_EQ(unread.error().message(), "invalid request body: the body is larger than 65536 bytes");
}

}  // namespace
}  // namespace kelvo::api

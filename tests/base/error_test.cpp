/*
 * Tests for errors that keep their identity and code through wrapping. wrap prefixes the message
 * with "text: ", is matches the Sentinel a chain began from rather than its wording, and findCoded
 * returns the coded error under any number of wraps, or null for a chain without one.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

const Sentinel ErrThing{"thing went wrong"};
const Sentinel ErrOther{"other"};

// Five wraps in a loop, each moved into the next, so the innermost error ends up five layers deep.
Result<int> failsDeep() {
  Error e(ErrThing);
  for (int i = 0; i < 5; ++i) e = wrap(std::move(e), "layer " + std::to_string(i));
  return fail(std::move(e));
}

Result<int> passesThrough() {
  // failsDeep always fails, so the macro returns its error wrapped with "outer" and the return
  // below is not reached.
  KELVO_TRY_WRAP(failsDeep(), "outer");
  return 1;
}

TEST(Error, WrapPrefixesAndKeepsIdentityAtAnyDepth) {
  auto r = passesThrough();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "outer: layer 4: layer 3: layer 2: layer 1: layer 0: thing went wrong");
  EXPECT_TRUE(is(r.error(), ErrThing));
  EXPECT_FALSE(is(r.error(), ErrOther));
  EXPECT_FALSE(is(Error("thing went wrong"), ErrThing)) << "identity, not text, decides";
}

TEST(Error, CodeIsFoundThroughWrapping) {
  Error coded = Error("name taken").withCode("app_exists", "Chrome");
  Error outer = wrap(wrap(std::move(coded), "rename"), "api");
  const Error* found = findCoded(outer);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found->code(), "app_exists");
  EXPECT_EQ(*found->detail(), "Chrome");
  EXPECT_EQ(findCoded(Error("plain")), nullptr);
}

}  // namespace
}  // namespace kelvo

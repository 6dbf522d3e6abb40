/*
 * Pins down the exact text produced by the string helpers quote, parseInt, trim and split, and by
 * formatDuration; the table-driven cases stream their input into any failure message so a failing
 * row identifies itself.
 */
#include "base/strings.h"

#include <gtest/gtest.h>

#include "base/duration.h"

namespace kelvo {
namespace {

TEST(Strings, QuoteEscapesLikeMessagesExpect) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a \"b\" \\c", R"("a \"b\" \\c")"},
      {"tab\there\nnl", R"("tab\there\nnl")"},
      {std::string("nul\0x", 5), R"("nul\x00x")"},
      {"\x7f", R"("\x7f")"},
      {"Zoë 日本", "\"Zoë 日本\""},
      {"bad \xff utf8", R"("bad \xff utf8")"},
      {"\xc3", R"("\xc3")"},
  };
  // Control bytes, DEL and bytes that do not form valid UTF-8, including a lone lead byte, come
  // out as \x escapes, while well-formed multi-byte UTF-8 passes through unchanged.
  for (const auto& c : cases) EXPECT_EQ(str::quote(c.in), c.want) << c.in;
}

TEST(Strings, ParseIntIsWholeDecimalOnly) {
  EXPECT_EQ(str::parseInt("1234"), 1234);
  EXPECT_EQ(str::parseInt("-5"), -5);
  // Only a whole optional-minus decimal is accepted: surrounding spaces, a plus sign, trailing
  // letters, hex and a value too large for the result all give an empty result.
  for (const char* bad : {"", " 1", "1 ", "+1", "1a", "0x10", "99999999999999999999"})
    EXPECT_FALSE(str::parseInt(bad)) << bad;
}

TEST(Strings, TrimAndSplit) {
  EXPECT_EQ(str::trim(" \t x y \r\n"), "x y");
  EXPECT_EQ(str::trim(" \n "), "");
  // Empty fields are kept, so the leading, doubled and trailing separators yield "", "a", "", "b",
  // "".
  auto parts = str::split("/a//b/", '/');
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[1], "a");
  EXPECT_EQ(parts[2], "");
}

TEST(Duration, FormatsLikeLogsShowThem) {
  using namespace std::chrono;
  EXPECT_EQ(formatDuration(seconds(5)), "5s");
  EXPECT_EQ(formatDuration(seconds(90)), "1m30s");
  EXPECT_EQ(formatDuration(hours(2)), "2h0m0s");
  EXPECT_EQ(formatDuration(milliseconds(1500)), "1.5s");
  EXPECT_EQ(formatDuration(milliseconds(250)), "250ms");
  EXPECT_EQ(formatDuration(nanoseconds(0)), "0s");
}

}  // namespace
}  // namespace kelvo

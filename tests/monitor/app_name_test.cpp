/*
 * Tests how applications get their names. The executable's last path element is taken, with a
 * ".exe" suffix dropped in any case. Names are cleaned of invalid UTF-8 and surrounding whitespace
 * and cut at 200 bytes on a character boundary. Only exact browser executable names map to a
 * browser family.
 */
#include "monitor/app_name.h"

#include <gtest/gtest.h>

#include "monitor/browser_family.h"

namespace kelvo::monitor {
namespace {

TEST(ExeAppName, LastPathElementWithoutExe) {
  // Both kinds of slash separate path elements. ".exe" on its own stays as it is, and an empty
  // path gives an empty name.
  struct Case {
    std::string_view path, want;
  } cases[] = {
      {R"(C:\Program Files\App\Editor.EXE)", "Editor"},
      {"a.exe", "a"},
      {".exe", ".exe"},
      {"/usr/lib/firefox-esr/firefox-esr", "firefox-esr"},
      {"/opt/App/Tool.Exe", "Tool"},
      {"xterm", "xterm"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(exeAppName(c.path), c.want) << c.path;
}

TEST(CleanAppName, DropsInvalidUTF8AndTrims) {
  // \xff and the truncated sequence \xe2\x82 are dropped, then both ends are trimmed.
  EXPECT_EQ(cleanAppName("  Ed\xff" "itor \xe2\x82 \t"), "Editor");
  EXPECT_EQ(cleanAppName("Caf\xc3\xa9"), "Caf\xc3\xa9");
  EXPECT_EQ(cleanAppName(" \n "), "");
}

TEST(CleanAppName, LongNamesAreCutAtACharacterBoundary) {
  // 198 bytes, then three-byte characters: the one across byte 200 goes.
  std::string name(198, 'a');
  for (int i = 0; i < 34; ++i) name += "\xe2\x82\xac";  // the euro sign
  // 198 + 34 × 3 = 300 bytes. The euro sign at bytes 198 to 200 cannot fit whole within 200 bytes,
  // so the cut falls at 198.
  ASSERT_EQ(name.size(), 300u);
  std::string cut = cleanAppName(name);
  EXPECT_EQ(cut, std::string(198, 'a'));

  // 195 + 4 spaces = 199 bytes, and the first é would end past byte 200. The cut at 199 leaves
  // trailing spaces, which are trimmed back to 195.
  std::string spaced = std::string(195, 'b') + "    " + "\xc3\xa9\xc3\xa9\xc3\xa9";
  EXPECT_EQ(cleanAppName(spaced), std::string(195, 'b')) << "trimmed again after the cut";
}

TEST(ExeBrowserFamily, ExactNamesOnly) {
  // Surrounding spaces and case are ignored, but a longer name such as firefox-developer gives no
  // family.
  EXPECT_EQ(ExeBrowserFamily(" Chrome "), "chromium");
  EXPECT_EQ(ExeBrowserFamily("msedge"), "chromium");
  EXPECT_EQ(ExeBrowserFamily("LibreWolf"), "firefox");
  EXPECT_EQ(ExeBrowserFamily("firefox-developer"), "");
  EXPECT_EQ(ExeBrowserFamily("notepad"), "");
}

}  // namespace
}  // namespace kelvo::monitor

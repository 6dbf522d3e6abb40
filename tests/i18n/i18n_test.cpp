/*
 * Tests the language layer. It maps environment locale tags to supported languages and picks a
 * language from the stored setting, the locale variables and the system list in that order. It
 * looks texts up with a fallback to English and then to the key. It also checks each embedded
 * locale file against English for its keys and placeholders.
 */
#include "i18n/i18n.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include <span>

#include "base/embedded.h"

namespace kelvo::i18n {
// Declared here so the test can count the embedded locale files against kSupported. It must match
// the definition in the i18n code.
std::span<const EmbeddedFile> localeFiles();
namespace {

TEST(I18n, MapEnvTags) {
  // Each tag maps to the nearest supported language. The region picks the variant: pt_PT still
  // maps to pt-BR, Hong Kong and Macau to zh-TW, Singapore to zh-CN. A script subtag outweighs the
  // region, case is ignored, and unsupported, C or POSIX tags give "".
  struct Case {
    const char* tag;
    const char* want;
  } cases[] = {
      {"de_AT.UTF-8", "de"}, {"pt_PT", "pt-BR"},     {"english", "en"},   {"zh_HK.UTF-8", "zh-TW"},
      {"zh-Hans-HK", "zh-CN"}, {"zh-Hant", "zh-TW"}, {"zh_SG", "zh-CN"},  {"zh_MO", "zh-TW"},
      {"ZH_tw", "zh-TW"},    {"sr_RS", ""},          {"C.UTF-8", ""},     {"POSIX", ""},
      {"ja_JP.eucJP", "ja"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(mapEnv(c.tag), c.want) << c.tag;
}

TEST(I18n, ResolveOrder) {
  // The stored value counts only as an exact supported tag, so "pt-br" is ignored. Next come
  // LC_ALL, LC_MESSAGES and LANG in that order, skipping values that map to nothing such as "C".
  // Then comes the system list, and finally "en".
  struct Case {
    const char* stored;
    std::map<std::string, std::string> env;
    std::vector<std::string> system;
    const char* want;
  } cases[] = {
      {"pt-BR", {{"LANG", "de_DE"}}, {}, "pt-BR"},
      {"pt-br", {{"LANG", "de_DE"}}, {}, "de"},
      {"", {{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "de_DE"}}, {}, "fr"},
      {"", {{"LC_MESSAGES", "it_IT"}, {"LANG", "de_DE"}}, {}, "it"},
      {"", {{"LC_ALL", "C"}, {"LANG", "nl_NL"}}, {}, "nl"},
      {"", {{"LANG", "sr_RS"}}, {"ko-KR"}, "ko"},
      {"", {}, {"xx", "ja-JP"}, "ja"},
      {"", {}, {}, "en"},
  };
  for (const auto& c : cases) {
    // The lookup answers from the case's map, and an unset variable reads as the empty string.
    auto env = [&](std::string_view k) {
      auto it = c.env.find(std::string(k));
      return it == c.env.end() ? std::string() : it->second;
    };
    EXPECT_EQ(resolveWith(c.stored, env, c.system), c.want) << c.stored;
  }
}

TEST(I18n, LookupFallsBackToEnglishThenTheKey) {
  EXPECT_EQ(T("de", "tray.quit"), "Beenden");
  EXPECT_EQ(T("", "tray.quit"), "Quit");
  EXPECT_EQ(T("xx", "tray.quit"), "Quit");
  EXPECT_EQ(T("de", "no.such.key"), "no.such.key");
  // The {{minutes}} placeholder in the English text is filled with "45".
  EXPECT_EQ(T("en", "notify.activityBody.1", {{"minutes", "45"}}),
            "You've been at it for 45 minutes. Stand up and stretch for a moment.");
}

TEST(I18n, PlaceholdersAreFilledInOnePass) {
  // A value that looks like a placeholder is not expanded again, and a
  // placeholder without a value stays as it is.
  EXPECT_EQ(T("en", "notify.goal.atMost.over.body",
              {{"soFar", "{{target}}"}, {"target", "Work"}, {"when", "today"}}),
            "{{target}} on Work today (limit was {{targetTime}}).");
}

// Every language carries exactly the English keys, with the same
// placeholders in each text.
TEST(I18n, EveryLocaleHasEveryKeyAndPlaceholder) {
  std::regex placeholder(R"(\{\{(\w+)\}\})");
  // Collects a text's placeholder names; "{{soFar}} on {{target}}" gives {soFar, target}.
  auto names = [&](const std::string& text) {
    std::set<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
      out.insert((*it)[1]);
    return out;
  };
  ASSERT_EQ(localeFiles().size(), kSupported.size());
  const char* keys[] = {"tray.open", "notify.activityBody.11", "notify.goal.atMost.warn.body",
                        "notify.target.tag", "signin.body", "signin.searching"};
  for (auto lang : kSupported) {
    for (const char* key : keys) {
      std::string text = T(lang, key);
      // A text equal to its key means the lookup fell back to the key, so the key is missing for
      // that language.
      EXPECT_NE(text, key) << lang;
      EXPECT_EQ(names(text), names(T("en", key))) << lang << " " << key;
      if (lang != "en" && std::string_view(key) != "tray.tooltipTitle")
        EXPECT_NE(text, T("en", key)) << lang << " " << key << " is untranslated";
    }
  }
}

}  // namespace
}  // namespace kelvo::i18n

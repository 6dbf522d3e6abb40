/*
 * Turns language tags from the environment into supported codes and looks up translated texts with
 * `{{name}}` placeholders. Message tables are parsed from embedded JSON files once, on first
 * lookup, into an array indexed like `kSupported`. `T` tries the requested language, then English,
 * then returns the key itself. `resolveWith` picks a language from the stored setting, then the
 * locale variables, then the system list, each raw tag going through `mapEnv`.
 */
#include "i18n/i18n.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <mutex>
#include <span>
#include <unordered_map>

#include "base/log.h"
#include "base/strings.h"
#include "config/config.h"
#include "base/embedded.h"

namespace kelvo::i18n {

// The locale message files, built into the binary.
std::span<const EmbeddedFile> localeFiles();

namespace {

using Table = std::unordered_map<std::string, std::string>;

// Indexed like kSupported.
const std::array<Table, kSupported.size()>& tables() {
  // A locale whose file is missing or malformed keeps an empty table here, so lookups in it fall
  // through to English.
  static std::array<Table, kSupported.size()> loaded;
  static std::once_flag once;
  std::call_once(once, [] {
    auto files = localeFiles();
    for (size_t i = 0; i < kSupported.size(); ++i) {
      std::string name = std::string(kSupported[i]) + ".json";
      const EmbeddedFile* file = nullptr;
      // If two embedded files have the same name, the last one wins.
      for (const auto& f : files)
        if (f.name == name) file = &f;
      if (!file) {
        log::warn("i18n: read locale", {{"code", kSupported[i]}, {"err", "open locales/" + name + ": file does not exist"}});
        continue;
      }
      boost::system::error_code ec;
      boost::json::value v = boost::json::parse(file->bytes, ec);
      // A file whose top level is not an object, or that holds any non-string value, is rejected
      // whole: the partly filled table is dropped.
      if (!ec && !v.is_object()) ec = boost::json::error::not_object;
      Table table;
      if (!ec) {
        for (const auto& [k, text] : v.as_object()) {
          if (!text.is_string()) {
            ec = boost::json::error::not_string;
            break;
          }
          table.emplace(std::string(k), std::string(text.as_string()));
        }
      }
      if (ec) {
        log::warn("i18n: parse locale", {{"code", kSupported[i]}, {"err", ec.message()}});
        continue;
      }
      loaded[i] = std::move(table);
    }
  });
  return loaded;
}

// An unsupported code gets a shared empty table rather than an error, so `T` falls back.
const Table& tableFor(std::string_view code) {
  static const Table empty;
  for (size_t i = 0; i < kSupported.size(); ++i)
    if (kSupported[i] == code) return tables()[i];
  return empty;
}

// Expects the lower-cased, dash-separated tag from `mapEnv`; a script subtag decides before a
// region does, so "zh-Hant-HK" becomes "zh-hant-hk" and then "zh-TW", and "zh-sg" falls through to
// "zh-CN".
std::string chineseRule(std::string_view tag) {
  auto parts = str::split(tag, '-');
  auto has = [&](std::string_view p) {
    for (auto part : parts)
      if (part == p) return true;
    return false;
  };
  if (has("hant")) return "zh-TW";
  if (has("hans")) return "zh-CN";
  if (has("tw") || has("hk") || has("mo")) return "zh-TW";
  return "zh-CN";
}

// Locale variables in the order the C library itself gives them weight.
constexpr std::array<std::string_view, 3> kLocaleVariables = {"LC_ALL", "LC_MESSAGES", "LANG"};

}  // namespace

bool IsSupported(std::string_view code) {
  for (auto c : kSupported)
    if (c == code) return true;
  return false;
}

std::string mapEnv(std::string_view raw) {
  std::string tag = str::asciiLower(raw);
  // Drops the encoding suffix and everything after it; a tag without a dot is kept whole.
  tag = tag.substr(0, tag.find('.'));
  for (char& c : tag)
    if (c == '_') c = '-';
  // The portable "C" and "POSIX" locales name no language.
  if (tag == "c" || tag == "posix") return "";
  // Chinese is checked before the prefix table because its script or region picks between two
  // codes.
  if (tag.starts_with("zh")) return chineseRule(tag);
  static constexpr std::pair<std::string_view, std::string_view> prefixes[] = {
      {"en", "en"}, {"es", "es"}, {"fr", "fr"}, {"de", "de"}, {"it", "it"},
      {"nl", "nl"}, {"ja", "ja"}, {"ko", "ko"}, {"pt", "pt-BR"}};
  // Matching is by prefix, so "de_AT.UTF-8" → "de-at" → "de", and any Portuguese tag, "pt_PT"
  // included, maps to "pt-BR".
  for (auto [prefix, lang] : prefixes)
    if (tag.starts_with(prefix)) return std::string(lang);
  return "";
}

std::string resolveWith(std::string_view stored, const EnvReader& env,
                        const std::vector<std::string>& systemLanguages) {
  // The stored value must match a supported code exactly, letter case included; anything else is
  // ignored rather than mapped.
  if (!stored.empty() && IsSupported(stored)) return std::string(stored);
  for (auto name : kLocaleVariables) {
    std::string value = env(name);
    // Unset or empty variables are skipped, and a variable that does not map, such as "C", lets
    // the next one decide.
    if (value.empty()) continue;
    if (auto lang = mapEnv(value); !lang.empty()) return lang;
  }
  for (const auto& tag : systemLanguages)
    if (auto lang = mapEnv(tag); !lang.empty()) return lang;
  return "en";
}

std::string Resolve(std::string_view stored) {
  // On this platform the locale variables are the system's language list.
  return resolveWith(stored, config::getenvOr, {});
}

// An empty translation counts as missing, the same as an absent key.
std::string T(std::string_view lang, std::string_view key, const Values& values) {
  if (lang.empty()) lang = "en";
  std::string text;
  const Table& table = tableFor(lang);
  if (auto it = table.find(std::string(key)); it != table.end()) text = it->second;
  if (text.empty() && lang != "en") {
    const Table& en = tableFor("en");
    if (auto it = en.find(std::string(key)); it != en.end()) text = it->second;
  }
  if (text.empty()) return std::string(key);
  // Without values the text is returned as stored, placeholders included.
  if (values.empty()) return text;

  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find("{{", i);
    if (open == std::string::npos) break;
    size_t close = text.find("}}", open + 2);
    if (close == std::string::npos) break;
    out.append(text, i, open - i);
    std::string_view name(text.data() + open + 2, close - open - 2);
    if (auto it = values.find(name); it != values.end()) {
      out += it->second;
      i = close + 2;
    } else {
      out += "{{";
      i = open + 2;
    }
  }
  // Also copies the tail after an unclosed "{{" verbatim.
  out.append(text, i);
  return out;
}

}  // namespace kelvo::i18n

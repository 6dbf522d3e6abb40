// The tracker's own texts (tray, notifications, sign-in page) in eleven
// languages, from message files built into the binary.
//
// Lookups never fail: a key missing in a language falls back to English,
// then to the key itself. The tables load once, on first use, and are
// read-only afterwards, so every thread may call in freely.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::i18n {

inline constexpr std::array<std::string_view, 11> kSupported = {"en", "es", "fr", "de", "it", "nl",
                                                                 "pt-BR", "ja", "ko", "zh-CN", "zh-TW"};

// Exact match, letter case included.
bool IsSupported(std::string_view code);

// A language tag from the environment or the system ("de_AT.UTF-8",
// "zh-Hant-HK") mapped to a supported code, or "" when none fits.
std::string mapEnv(std::string_view tag);

using EnvReader = std::function<std::string(std::string_view name)>;

// The stored language when supported; else the first locale variable whose
// tag maps; else the first system language that maps; else "en".
std::string resolveWith(std::string_view stored, const EnvReader& env,
                        const std::vector<std::string>& systemLanguages);
std::string Resolve(std::string_view stored);

using Values = std::map<std::string, std::string, std::less<>>;
std::string T(std::string_view lang, std::string_view key, const Values& values = {});

}  // namespace kelvo::i18n

/*
 * Unicode text operations built on ICU. Lowering and case-insensitive comparison convert the UTF-8
 * input to an ICU UTF-16 string and use the root locale or default case folding. trimSpace walks
 * the UTF-8 bytes directly with ICU's U8_NEXT and U8_PREV macros and returns a view into the
 * input. codePoints decodes through UTF-16.
 */
#include "base/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace kelvo::unicode {
namespace {

icu::UnicodeString fromUtf8(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Invalid UTF-8 decodes to a negative code point, which is never space.
bool isSpace(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

}  // namespace

std::string toLower(std::string_view utf8) {
  std::string out;
  fromUtf8(utf8).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

bool equalFold(std::string_view a, std::string_view b) {
  return fromUtf8(a).caseCompare(fromUtf8(b), U_FOLD_CASE_DEFAULT) == 0;
}

std::string_view trimSpace(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  auto n = static_cast<int32_t>(s.size());
  int32_t begin = 0;
  while (begin < n) {
    int32_t i = begin;
    UChar32 c;
    // U8_NEXT moves i past one code point, or past an ill-formed sequence with c negative, which
    // isSpace rejects, so the trim stops there.
    U8_NEXT(p, i, n, c);
    if (!isSpace(c)) break;
    begin = i;
  }
  int32_t end = n;
  while (end > begin) {
    int32_t i = end;
    UChar32 c;
    // U8_PREV never steps before begin, so the backward scan cannot cross the front one.
    U8_PREV(p, begin, i, c);
    if (!isSpace(c)) break;
    end = i;
  }
  return s.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

std::vector<char32_t> codePoints(std::string_view utf8) {
  icu::UnicodeString s = fromUtf8(utf8);
  std::vector<char32_t> out;
  out.reserve(size_t(s.length()));
  for (int32_t i = 0; i < s.length();) {
    UChar32 c = s.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    // U16_LENGTH is 2 for a supplementary code point, which skips both halves of its surrogate
    // pair.
    i += U16_LENGTH(c);
  }
  return out;
}

}  // namespace kelvo::unicode

/*
 * Holds the checks for the categories and colours users assign. A category must exactly match one
 * of a fixed list of names. A colour must be empty, or "#" followed by three or six hex digits.
 */
#include "store/validation.h"

#include <algorithm>

#include "base/strings.h"
#include "store/store.h"

namespace kelvo::store {
namespace {

constexpr std::string_view kCategories[] = {"productive", "neutral", "distracting", "personal", "ignore"};

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool isCategory(std::string_view category) {
  return std::ranges::find(kCategories, category) != std::end(kCategories);
}

Error invalidColor(std::string_view color) {
  return Error::wrapping(Error(ErrInvalidColor), std::string(ErrInvalidColor.text) + ": " + str::quote(color));
}

bool ValidColor(std::string_view color) {
  // The empty colour passes because SetTagColor treats it as removing the tag's colour.
  if (color.empty()) return true;
  // Only sizes 4 ("#abc") and 7 ("#aabbcc") can pass, so "abc" and "#abcd" fail here before any
  // digit is looked at.
  if ((color.size() != 4 && color.size() != 7) || color[0] != '#') return false;
  return std::all_of(color.begin() + 1, color.end(), isHexDigit);
}

}  // namespace kelvo::store

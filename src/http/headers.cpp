/*
 * Implements the header list as a linear scan over an ordered vector of name/value pairs,
 * comparing names without regard to ASCII case. The views returned by get and values point into
 * the stored strings, so they stay valid only until the list is next changed.
 */
#include "http/headers.h"

#include <algorithm>

#include "base/strings.h"

namespace kelvo::http {

std::string_view Headers::get(std::string_view name) const {
  for (const auto& [k, v] : fields_)
    if (str::equalsIgnoreAsciiCase(k, name)) return v;
  return {};
}

bool Headers::has(std::string_view name) const {
  return std::ranges::any_of(fields_, [&](const Field& f) { return str::equalsIgnoreAsciiCase(f.first, name); });
}

std::vector<std::string_view> Headers::values(std::string_view name) const {
  std::vector<std::string_view> out;
  for (const auto& [k, v] : fields_)
    if (str::equalsIgnoreAsciiCase(k, name)) out.push_back(v);
  return out;
}

// Removing first means set never leaves an older duplicate that get would still find first.
void Headers::set(std::string_view name, std::string_view value) {
  remove(name);
  add(name, value);
}

void Headers::add(std::string_view name, std::string_view value) { fields_.emplace_back(name, value); }

void Headers::remove(std::string_view name) {
  std::erase_if(fields_, [&](const Field& f) { return str::equalsIgnoreAsciiCase(f.first, name); });
}

}  // namespace kelvo::http

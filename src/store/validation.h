// Checks on values the user classifies things with.
#pragma once

#include <string_view>

#include "base/error.h"

namespace kelvo::store {

// One of "productive", "neutral", "distracting", "personal", "ignore".
bool isCategory(std::string_view category);

// ErrInvalidColor followed by the refused colour, quoted.
Error invalidColor(std::string_view color);

}  // namespace kelvo::store

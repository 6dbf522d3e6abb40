// The store's sentinel errors. Callers recognise them with `is(err, ErrX)`
// however deeply they are wrapped.
#pragma once

#include "base/error.h"

namespace kelvo::store {

extern const Sentinel ErrNotFound;
extern const Sentinel ErrInvalidCategory;
extern const Sentinel ErrInvalidColor;
extern const Sentinel ErrTagNotFound;

}  // namespace kelvo::store

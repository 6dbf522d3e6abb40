#include "api/store_errors.h"

#include "store/errors.h"

namespace kelvo::api {

// Maps a store error to an HTTP status by testing it against the store's error values, defaulting
// to 500.
int storeErrorStatus(const Error& err) {
  if (is(err, store::ErrInvalidCategory) || is(err, store::ErrInvalidColor)) return 400;
  if (is(err, store::ErrNotFound) || is(err, store::ErrTagNotFound)) return 404;
  return 500;
}

}  // namespace kelvo::api

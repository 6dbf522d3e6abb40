// How the API answers the store's refusals.
#pragma once

#include "base/error.h"

namespace kelvo::api {

// 400 for a category or colour the store refused, 404 for an application,
// website or tag that does not exist, 500 for anything else.
int storeErrorStatus(const Error& err);

}  // namespace kelvo::api

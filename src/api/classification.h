// The request body that classifies an application or a website: category,
// tag, title and colour, each optional.
#pragma once

#include "api/json.h"
#include "store/store.h"

namespace kelvo::api {

// Binds the four members to the fields of `change`.
BodyFields classificationFields(store::AppChange& change);

// Whether the body named anything to change.
bool anyClassification(const store::AppChange& change);

}  // namespace kelvo::api

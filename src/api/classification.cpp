/*
 * Binds the four optional classification members of a request body to a change record and tests
 * whether the body set any.
 */
#include "api/classification.h"

namespace kelvo::api {

BodyFields classificationFields(store::AppChange& change) {
  return BodyFields()
      .add("category", change.Category)
      .add("tag", change.Tag)
      .add("title", change.Title)
      .add("color", change.Color);
}

bool anyClassification(const store::AppChange& change) {
  return change.Category || change.Tag || change.Title || change.Color;
}

}  // namespace kelvo::api

#include "store/errors.h"

namespace kelvo::store {

const Sentinel ErrNotFound{"not found"};
const Sentinel ErrInvalidCategory{"category must be one of: productive, neutral, distracting, personal, ignore"};
const Sentinel ErrInvalidColor{"invalid color (must be #rgb or #rrggbb hex, or empty to clear)"};
const Sentinel ErrTagNotFound{"tag not found"};

}  // namespace kelvo::store

// The JSON forms of the store's records, member names and order as the
// dashboard reads them. Included by the handler files only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "store/goals.h"
#include "store/store.h"
#include "store/summaries.h"

namespace kelvo::api {

boost::json::object dto(const store::AppSummary& s);
boost::json::object dto(const store::BucketAppSummary& s);
boost::json::object dto(const store::BucketEntityCategorySummary& s);
boost::json::object dto(const store::BucketEntityTagSummary& s);
boost::json::object dto(const store::BucketSummary& s);
boost::json::object dto(const store::TagSummary& s);
boost::json::object dto(const store::BucketTagSummary& s);
boost::json::object dto(const store::AppByTagSummary& s);
boost::json::object dto(const store::WebsiteSummary& s);
boost::json::object dto(const store::BucketWebsiteSummary& s);
boost::json::object dto(const store::Website& w);
boost::json::object dto(const store::Goal& g);
boost::json::object dto(const store::GoalProgress& p);

// One record per row, in order; [] for none.
template <typename T>
boost::json::array dtoList(const std::vector<T>& rows) {
  boost::json::array out;
  out.reserve(rows.size());
  for (const T& row : rows) out.push_back(dto(row));
  return out;
}

// The application list with each application's focus totals (0 and 0 when
// it has none) and whether an icon is known for it.
boost::json::array appsToDTOWithFocus(const std::vector<store::App>& apps,
                                      const std::map<std::string, store::AppFocusTotals>& totals,
                                      const std::function<bool(const std::string&)>& hasIcon);

// Tag to colour; {} for none.
boost::json::object tagColorsDTO(const std::map<std::string, std::string>& colors);

// Unix seconds, or null for 0 (never).
boost::json::value secondsOrNull(int64_t unixSeconds);

}  // namespace kelvo::api

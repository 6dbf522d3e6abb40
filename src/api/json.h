// JSON in and out of the API handlers. Included by the handler files only,
// so Boost.JSON stays out of the rest of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>

#include "base/error.h"
#include "http/request.h"
#include "http/response.h"

namespace kelvo::api {

// The largest request body the JSON routes take.
inline constexpr size_t kMaxBodyBytes = 65536;

// `value` encoded as JSON and a line feed, with Content-Type
// "application/json" and Cache-Control "no-store".
http::Response writeJSON(int status, const boost::json::value& value);
// The error body: "error" is the error's text; "code" and "detail" come
// from the first coded error in its chain, detail only when not empty.
http::Response writeError(int status, const Error& err);
// 204 without a body.
http::Response noContent();

// The members a request body may carry, each bound to where its value goes.
// A member that is absent, or null, leaves its target untouched; an
// optional target thereby stays empty, which is how partial updates tell a
// member that was not sent from one sent as false, 0 or "".
class BodyFields {
 public:
  BodyFields& add(std::string_view name, std::string& target) { return bind(name, &target); }
  BodyFields& add(std::string_view name, std::optional<std::string>& target) { return bind(name, &target); }
  BodyFields& add(std::string_view name, int64_t& target) { return bind(name, &target); }
  BodyFields& add(std::string_view name, std::optional<int64_t>& target) { return bind(name, &target); }
  BodyFields& add(std::string_view name, std::optional<bool>& target) { return bind(name, &target); }
  BodyFields& add(std::string_view name, std::vector<int64_t>& target) { return bind(name, &target); }

 private:
  friend Result<> decodeJSON(const http::Request& request, const BodyFields& fields);
  using Target = std::variant<std::string*, std::optional<std::string>*, int64_t*, std::optional<int64_t>*,
                              std::optional<bool>*, std::vector<int64_t>*>;
  BodyFields& bind(std::string_view name, Target target) {
    fields_.emplace_back(name, target);
    return *this;
  }
  std::vector<std::pair<std::string_view, Target>> fields_;
};

// Decodes the request body, which must be one JSON object of at most
// kMaxBodyBytes whose members are all known to `fields` and of their type.
// Any failure is "invalid request body: " and the reason; handlers answer
// it with 400.
Result<> decodeJSON(const http::Request& request, const BodyFields& fields);

}  // namespace kelvo::api

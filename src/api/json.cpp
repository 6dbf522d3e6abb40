/*
 * Encodes API responses and decodes request bodies. Each JSON response goes through writeJSON, and
 * writeError builds its object from an Error's message and first coded error. decodeJSON checks
 * the size and emptiness of the body, parses it with Boost.JSON, then walks the object's members.
 * For each member it looks up the binding by name in BodyFields and lets std::visit pick the
 * Assign overload for the bound target type. Each refusal goes through badBody, so it carries the
 * "invalid request body" context.
 */
#include "api/json.h"

#include <algorithm>
#include <limits>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "base/strings.h"

namespace kelvo::api {
namespace json = boost::json;
namespace {

Error badBody(std::string reason) { return wrap(Error(std::move(reason)), "invalid request body"); }

// int64, uint64 and double all read "a number", so messages do not expose how the parser stored a
// value.
std::string kindOf(const json::value& v) {
  switch (v.kind()) {
    case json::kind::null: return "null";
    case json::kind::bool_: return "a boolean";
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::double_: return "a number";
    case json::kind::string: return "a string";
    case json::kind::array: return "an array";
    case json::kind::object: return "an object";
  }
  return "a value";
}

// Whole numbers only: 3.0 and 1e3 are refused as they would be for any
// integer member.
std::optional<int64_t> wholeNumber(const json::value& v) {
  // Boost.JSON keeps 3.0 and 1e3 as doubles, so they fall through to nullopt.
  if (v.is_int64()) return v.get_int64();
  // A uint64 above the int64 maximum, e.g. 18446744073709551615, is refused instead of wrapping
  // negative.
  if (v.is_uint64() && v.get_uint64() <= uint64_t(std::numeric_limits<int64_t>::max()))
    return int64_t(v.get_uint64());
  return std::nullopt;
}

Error wrongType(std::string_view name, std::string_view want, const json::value& got) {
  return badBody("member " + str::quote(name) + " must be " + std::string(want) + ", not " + kindOf(got));
}

// Assign holds the member name and a reference to its value for one std::visit call. Each overload
// checks the kind before writing, so a refused member leaves its target as it was.
struct Assign {
  std::string_view name;
  const json::value& v;

  Result<> operator()(std::string* t) const {
    if (!v.is_string()) return fail(wrongType(name, "a string", v));
    *t = std::string(v.get_string());
    return {};
  }
  Result<> operator()(std::optional<std::string>* t) const {
    if (!v.is_string()) return fail(wrongType(name, "a string", v));
    *t = std::string(v.get_string());
    return {};
  }
  Result<> operator()(int64_t* t) const {
    auto n = wholeNumber(v);
    if (!n) return fail(wrongType(name, "a whole number", v));
    *t = *n;
    return {};
  }
  Result<> operator()(std::optional<int64_t>* t) const {
    auto n = wholeNumber(v);
    if (!n) return fail(wrongType(name, "a whole number", v));
    *t = *n;
    return {};
  }
  Result<> operator()(std::optional<bool>* t) const {
    if (!v.is_bool()) return fail(wrongType(name, "a boolean", v));
    *t = v.get_bool();
    return {};
  }
  Result<> operator()(std::vector<int64_t>* t) const {
    if (!v.is_array()) return fail(wrongType(name, "a list of whole numbers", v));
    // Items are collected locally and moved in only when all are whole, so [1, "x"] leaves the
    // target untouched; the message names the bad item's kind, not the list's.
    std::vector<int64_t> out;
    for (const json::value& item : v.get_array()) {
      auto n = wholeNumber(item);
      if (!n) return fail(wrongType(name, "a list of whole numbers", item));
      out.push_back(*n);
    }
    *t = std::move(out);
    return {};
  }
};

}  // namespace

http::Response writeJSON(int status, const json::value& value) {
  http::Response r;
  r.status = status;
  r.headers.set("Content-Type", "application/json");
  r.headers.set("Cache-Control", "no-store");
  std::string body = json::serialize(value);
  body += '\n';
  r.body = std::move(body);
  return r;
}

http::Response writeError(int status, const Error& err) {
  json::object body;
  body["error"] = err.message();
  if (const Error* coded = findCoded(err)) {
    body["code"] = *coded->code();
    if (coded->detail() && !coded->detail()->empty()) body["detail"] = *coded->detail();
  }
  return writeJSON(status, body);
}

http::Response noContent() {
  http::Response r;
  r.status = 204;
  return r;
}

Result<> decodeJSON(const http::Request& request, const BodyFields& fields) {
  // The request's flag is checked as well as the size, so a body flagged too large is refused even
  // when the text kept fits.
  if (request.bodyTooLarge || request.body.size() > kMaxBodyBytes)
    return fail(badBody("the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes"));
  // A body of only whitespace is reported as empty rather than as malformed JSON.
  if (str::trim(request.body).empty()) return fail(badBody("the body is empty"));
  boost::system::error_code ec;
  json::value doc = json::parse(request.body, ec);
  if (ec) return fail(badBody("malformed JSON: " + ec.message()));
  if (!doc.is_object()) return fail(badBody("the body must be a JSON object, not " + kindOf(doc)));
  // Members are handled in document order. When one fails, the targets of the members before it
  // have already been written.
  for (const auto& [key, value] : doc.get_object()) {
    auto field = std::find_if(fields.fields_.begin(), fields.fields_.end(),
                              [&](const auto& f) { return f.first == std::string_view(key); });
    if (field == fields.fields_.end()) return fail(badBody("unknown member " + str::quote(key)));
    // The null skip comes after the name lookup, so an unknown member is refused even when its
    // value is null.
    if (value.is_null()) continue;
    KELVO_TRY(std::visit(Assign{field->first, value}, field->second));
  }
  return {};
}

}  // namespace kelvo::api

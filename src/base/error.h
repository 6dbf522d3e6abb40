// Errors as values.
//
// An Error carries its full message text, the error it wraps (if any), an
// optional sentinel identity and, for errors the API reports, a machine code
// and detail. `wrap` adds a short lower-case prefix naming the step that
// failed; `is` finds a sentinel anywhere in the chain, however deep.
// Result<T> is std::expected<T, Error>; KELVO_TRY returns early on failure.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelvo {

// A sentinel's identity is its address; its text is the message of the
// error it makes.
struct Sentinel {
  std::string_view text;
};

class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  // An error that is the sentinel itself.
  explicit Error(const Sentinel& s) : message_(s.text), sentinel_(&s) {}
  // A sentinel that refines a more general one: it is itself and, through
  // `cause`, also the general error (its text usually starts with the
  // cause's).
  Error(const Sentinel& s, Error cause)
      : message_(s.text), cause_(std::make_shared<const Error>(std::move(cause))), sentinel_(&s) {}

  const std::string& message() const { return message_; }
  const Error* cause() const { return cause_.get(); }
  const Sentinel* sentinel() const { return sentinel_; }

  // API error code and detail attached at this link of the chain.
  const std::optional<std::string>& code() const { return code_; }
  const std::optional<std::string>& detail() const { return detail_; }
  Error&& withCode(std::string code, std::optional<std::string> detail = {}) && {
    code_ = std::move(code);
    detail_ = std::move(detail);
    return std::move(*this);
  }

  // A new error with the given full message whose cause is `cause`.
  static Error wrapping(Error cause, std::string message) {
    Error e(std::move(message));
    e.cause_ = std::make_shared<const Error>(std::move(cause));
    return e;
  }

 private:
  std::string message_;
  std::shared_ptr<const Error> cause_;
  const Sentinel* sentinel_ = nullptr;
  std::optional<std::string> code_;
  std::optional<std::string> detail_;
};

// "prefix: <cause>", keeping the cause inspectable.
inline Error wrap(Error cause, std::string_view prefix) {
  std::string msg(prefix);
  msg += ": ";
  msg += cause.message();
  return Error::wrapping(std::move(cause), std::move(msg));
}

// True when `s` is `err` or anything it wraps.
inline bool is(const Error& err, const Sentinel& s) {
  for (const Error* e = &err; e; e = e->cause())
    if (e->sentinel() == &s) return true;
  return false;
}

// The first code (and its detail) found walking the chain from the outside.
inline const Error* findCoded(const Error& err) {
  for (const Error* e = &err; e; e = e->cause())
    if (e->code()) return e;
  return nullptr;
}

template <typename T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(Error e) { return std::unexpected<Error>(std::move(e)); }
inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected<Error>(Error(std::move(message)));
}
inline std::unexpected<Error> fail(const Sentinel& s) { return std::unexpected<Error>(Error(s)); }

}  // namespace kelvo

// Evaluates a Result-returning expression; on failure returns its error from
// the enclosing function, optionally wrapped with a prefix.
#define KELVO_TRY(expr)                                                   \
  do {                                                                    \
    auto kelvo_try_r = (expr);                                            \
    if (!kelvo_try_r) return ::kelvo::fail(std::move(kelvo_try_r.error())); \
  } while (0)

#define KELVO_TRY_WRAP(expr, prefix)                                      \
  do {                                                                    \
    auto kelvo_try_r = (expr);                                            \
    if (!kelvo_try_r)                                                     \
      return ::kelvo::fail(::kelvo::wrap(std::move(kelvo_try_r.error()), (prefix))); \
  } while (0)

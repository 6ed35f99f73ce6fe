// The error value every rejecting operation returns, and its rendering.
//
// An error is an ordered, non-empty list of messages, each located from a
// start span to an end span. It renders as `::core::compile_error!{"..."}`
// invocations whose path carries the start span and whose braces carry the
// end span, so the compiler underlines everything from the first located
// token to the last.
#pragma once

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "token/span.h"
#include "token/token_tree.h"

namespace moorage::token {

struct Message {
  std::string text;
  SpanId start = call_site;
  SpanId end = call_site;
};

class Error {
 public:
  // Located at one span: start and end are both `span`.
  static Error at(SpanId span, std::string text);
  // Located from the first to the last top-level tree of `tokens`; at the
  // call site when `tokens` is empty. A group counts as one tree.
  static Error spanning(const TokenStream& tokens, std::string text);
  static Error spanning(SpanId start, SpanId end, std::string text);

  // Appends the messages of `other` after this error's own.
  void combine(Error other);

  const std::vector<Message>& messages() const { return messages_; }
  // The text of the first message; what most callers and tests look at.
  const std::string& text() const { return messages_.front().text; }

  // Eight token trees per message, the messages one after another.
  TokenStream to_compile_error() const;

 private:
  explicit Error(Message message) : messages_{std::move(message)} {}

  std::vector<Message> messages_;
};

// The outcome of an operation that can reject its input: a value or an Error.
//
// A tagged union rather than two std::optional members: the core is
// compiled in every user's build, and std::optional costs dozens of
// template instantiations per value type.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : ok_(true) {
    new (&value_) T(std::move(value));
  }  // NOLINT(google-explicit-constructor)
  Result(Error error) : ok_(false) {
    new (&error_) Error(std::move(error));
  }  // NOLINT(google-explicit-constructor)
  Result(Result&& other) noexcept { take(std::move(other)); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&& other) noexcept {
    if (this != &other) {
      destroy();
      take(std::move(other));
    }
    return *this;
  }
  ~Result() { destroy(); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }

  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T&& operator*() && { return std::move(value_); }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

  const Error& error() const& { return error_; }
  Error&& error() && { return std::move(error_); }

 private:
  // Not inlined: a Result is made and taken apart at every call that can
  // fail, and inlining these there multiplies the core's build time.
  [[gnu::noinline]] void take(Result&& other) {
    ok_ = other.ok_;
    if (ok_) {
      new (&value_) T(std::move(other.value_));
    } else {
      new (&error_) Error(std::move(other.error_));
    }
  }

  [[gnu::noinline]] void destroy() {
    if (ok_) {
      value_.~T();
    } else {
      error_.~Error();
    }
  }

  bool ok_;
  union {
    T value_;
    Error error_;
  };
};

// The value of an operation that succeeds with nothing to say.
struct Ok {};
using Status = Result<Ok>;

}  // namespace moorage::token

// Propagation, the way `?` reads in Rust:
//   MOORAGE_TRY(check(x));                 returns the error of a failed check
//   MOORAGE_TRY_ASSIGN(auto ty, parse());  binds the value or returns the error
#define MOORAGE_CONCAT_INNER(a, b) a##b
#define MOORAGE_CONCAT(a, b) MOORAGE_CONCAT_INNER(a, b)

#define MOORAGE_TRY(expr)                                           \
  do {                                                              \
    if (auto moorage_try_result = (expr); !moorage_try_result.ok()) \
      return std::move(moorage_try_result).error();                 \
  } while (false)

#define MOORAGE_TRY_ASSIGN(lhs, expr) \
  MOORAGE_TRY_ASSIGN_IMPL(MOORAGE_CONCAT(moorage_try_result_, __LINE__), lhs, expr)

#define MOORAGE_TRY_ASSIGN_IMPL(result, lhs, expr)    \
  auto result = (expr);                               \
  if (!result.ok()) return std::move(result).error(); \
  lhs = std::move(*result)

// The error value every rejecting operation returns, and its rendering.
//
// An error is an ordered, non-empty list of messages, each located from a
// start span to an end span. It renders as `compile_error!{"..."}`
// invocations whose path carries the start span and whose braces the end
// span, so that the compiler underlines everything from the first located
// token to the last.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "base/move.h"
#include "base/string.h"
#include "base/vec.h"
#include "token/span.h"
#include "token/token_tree.h"

namespace moorage::token {

// How deep code may nest, counted in groups (the wire, every walk over
// trees) or in constructs (the parser): what the recursion over it costs at
// that depth stays well inside the stack the compiler runs macros on, and
// twice the nesting anyone writes by hand.
inline constexpr std::size_t max_nesting = 512;

struct Message {
  String text;
  SpanId start = call_site;
  SpanId end = call_site;
};

class Error {
 public:
  // What went wrong, for the callers that react to one kind: input nested
  // past what the parser takes is reported as is, never retried.
  enum class Kind : std::uint8_t { Input, TooDeep };

  // Located at one span: start and end are both `span`.
  static Error at(SpanId span, String text);
  // Located from the first to the last top-level tree of `tokens`; at the
  // call site when `tokens` is empty. A group counts as one tree.
  static Error spanning(const TokenStream& tokens, String text);
  static Error spanning(SpanId start, SpanId end, String text);
  // "moorage cannot read code nested more than {max_nesting} levels deep",
  // of kind TooDeep: the one message for every limit on nesting.
  static Error too_deep(SpanId span);

  Kind kind() const { return kind_; }
  // Appends the messages of `other` after this error's own.
  void combine(Error other);

  const Vec<Message>& messages() const { return messages_; }
  // The text of the first message; what most callers and tests look at.
  Str text() const { return messages_.front().text.view(); }

  // The invocations of every message, one after another, in one block:
  // `const _: () = { extern crate core; core::compile_error!{"..."} ... };`,
  // which names `core` itself in every edition and whatever the user's names
  // are, and whose tokens all carry the user's spans, so that the compiler
  // reports each message there and nothing else. It can stand where an item
  // or a statement can: a module, a block.
  TokenStream to_compile_error() const;
  // The same, for errors about `item` (the tokens a macro was given): the
  // block when `item` is an item only a module or a block can hold (a
  // struct, an implementation block); otherwise `::core::compile_error!`
  // invocations, which stand wherever an item can, in an implementation
  // block, a trait or an `extern` block too. Their tokens are resolved at
  // the mixed site, where `::core` names the crate in every edition, and the
  // compiler then notes that the error comes from a macro.
  TokenStream to_compile_error_for(const TokenStream& item) const;
  // The `::core::compile_error!` invocations alone, for errors about input
  // that is not known to be such an item.
  TokenStream to_compile_error_anywhere() const;

 private:
  Error(Message message, Kind kind) : kind_(kind) { messages_.push_back(moorage::move(message)); }

  Vec<Message> messages_;
  Kind kind_ = Kind::Input;
};

// The outcome of an operation that can reject its input: a value or an Error.
//
// A tagged union rather than two optional members: the core is compiled in
// every user's build, and std::optional costs dozens of template
// instantiations per value type. Reading the value of a failed Result is a
// bug, reported as an internal fault. As every value of the core, it has no
// destructor (base/arena.h).
template <class T>
class [[nodiscard]] Result {
  static_assert(std::is_trivially_destructible_v<T>,
                "the arena runs no destructors: a value type may not need one");

 public:
  Result(T value) : ok_(true) {  // NOLINT(google-explicit-constructor)
    new (&value_) T(moorage::move(value));
  }
  Result(Error error) : ok_(false) {  // NOLINT(google-explicit-constructor)
    new (&error_) Error(moorage::move(error));
  }
  Result(Result&& other) noexcept { take(moorage::move(other)); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&& other) noexcept {
    if (this != &other) take(moorage::move(other));
    return *this;
  }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }

  T& operator*() & { return value(); }
  const T& operator*() const& { return const_cast<Result*>(this)->value(); }
  T&& operator*() && { return moorage::move(value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &const_cast<Result*>(this)->value(); }

  const Error& error() const& {
    check(!ok_, "the error of a Result that holds a value");
    return error_;
  }
  Error&& error() && {
    check(!ok_, "the error of a Result that holds a value");
    return moorage::move(error_);
  }

 private:
  T& value() {
    check(ok_, "the value of a Result that holds an error");
    return value_;
  }

  // Not inlined: a Result is made and taken apart at every call that can
  // fail, and inlining this there multiplies the core's build time.
  [[gnu::noinline]] void take(Result&& other) {
    ok_ = other.ok_;
    if (ok_) {
      new (&value_) T(moorage::move(other.value_));
    } else {
      new (&error_) Error(moorage::move(other.error_));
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
      return ::moorage::move(moorage_try_result).error();           \
  } while (false)

// NOLINTBEGIN(bugprone-macro-parentheses): `lhs` is a declaration and
// `result` a name, which parentheses would break.
#define MOORAGE_TRY_ASSIGN(lhs, expr) \
  MOORAGE_TRY_ASSIGN_IMPL(MOORAGE_CONCAT(moorage_try_result_, __LINE__), lhs, expr)

#define MOORAGE_TRY_ASSIGN_IMPL(result, lhs, expr)          \
  auto result = (expr);                                     \
  if (!result.ok()) return ::moorage::move(result).error(); \
  lhs = *::moorage::move(result)
// NOLINTEND(bugprone-macro-parentheses)

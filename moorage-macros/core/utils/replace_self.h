// Input tokens made ready to stand somewhere new: `Self` spelled out as the
// type it means there, and every macro_rules! fragment kept grouped.
//
// The derive copies an item's field types, bounds and where clauses into
// items where `Self` would name something else (the projection types, the
// `Unpin` witness), so there every `Self` becomes the item's own type:
//   - in a type, the type, `Foo<T>`, and `<Foo<T>>::X` before a `::`;
//   - in an expression (an array length, a const argument, a macro call's
//     tokens), the path in expression form, `Foo::<T>` and `Foo::<T>::X`,
//     which reads the same in types, expressions and patterns.
// Items nested in the copied code (a `struct` or `impl` in a block) keep
// their own `Self`. Every token that replaces a `Self` carries that `Self`'s
// span; the user's other tokens keep theirs and are never respanned.
//
// Fragments: macro_rules! hands a `$e:expr` or `$t:ty` to a macro as an
// invisible group, and the compiler keeps that grouping only inside the
// streams it made itself. A tree the output places anew (anything not
// inside an input group handed back whole) loses it: `$e * 2` with
// `$e = 1 + 2` would compute 5. So wherever the rewrite places trees anew,
// an invisible group whose content is not one atom (a single tree, a
// lifetime, a path) gets real delimiters, as its position needs: parentheses
// in a type, an expression or bounds, braces where a const argument stands.
// Its content alone would do where it is a whole type or expression by
// itself, so there it stays as it is. Inside a macro call the tokens are
// the macro's to read, and stay as they are.
#pragma once

#include "syntax/node.h"
#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::utils {

// The type that `Self` stands for: a path type, `Foo<'a, T>`.
class SelfType {
 public:
  explicit SelfType(token::TokenStream tokens);
  // `Foo<T>`: the type, each top-level tree at `span`.
  token::TokenStream type_form(token::SpanId span) const;
  // `Foo::<T>`: its path in expression form, with a `::` before every list
  // of generic arguments that has none.
  token::TokenStream expr_form(token::SpanId span) const;

 private:
  token::TokenStream tokens_;
};

// What a run of tokens is read as where it is copied to.
enum class Slot : unsigned char {
  Type,
  Bounds,
  Expr,
  // An expression where only a literal, a name or a block may stand without
  // braces: a const parameter's default, a const generic argument.
  ConstArg,
};

class ReplaceSelf {
 public:
  // With no self type, only the fragments are kept grouped: for code that
  // keeps its own `Self` (a drop hook stays in its implementation block).
  explicit ReplaceSelf(const SelfType* self_ty) : self_ty_(self_ty) {}

  // The rewrite of a run read as `slot`: `tokens` itself when nothing
  // changes, so that untouched input goes back as it came; or an error of
  // kind TooDeep for code nested deeper than the parser takes.
  token::Result<token::TokenStream> run(const token::TokenStream& tokens, Slot slot) const;

  // Rewrites the node and everything under it in place: its runs of tokens
  // by their kind (a type, bounds, a const parameter's default).
  token::Status visit(syntax::Node& node) const;

 private:
  const SelfType* self_ty_;
};

}  // namespace moorage::utils

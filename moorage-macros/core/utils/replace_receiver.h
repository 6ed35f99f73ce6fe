// Spelling out `Self` as a concrete type, and renaming `self` to `__self`.
//
// The generator runs the rewrite over an item's generics and fields with the
// item's own type, so every type it copies names the concrete type; the
// drop-hook rewrite runs it over a moved method, where `Self` and the
// receiver would otherwise mean something else.
//
// The rules, by where a `Self` stands (a path that starts with it, without
// generic arguments on it):
//   - a type that is `Self` becomes the self type, `Foo<T>`;
//   - a path with more segments, `Self::X` in a type, an expression or a
//     pattern, becomes `<Foo<T>>::X`;
//   - `Self` alone in an expression or a pattern, and the path of a struct
//     expression, a struct pattern or a tuple-struct pattern, becomes the
//     self type's path in expression form, `Foo::<T>`, `Foo::<T>::X`;
//   - a trait path (`dyn Self`, a bound, `<T as Self>`) is left alone.
// `self` as a path of one segment becomes `__self`. Nested items keep their
// own `Self` and `self`, and a macro call's tokens are rewritten token by
// token (the token rule below) unless they hold a `fn`, which would have
// its own `self`. Every token that replaces a `Self` carries that `Self`'s
// span.
//
// The macro has no tree of expressions, so the rewrite reads the runs of
// tokens itself, knowing just enough of the grammar to tell types,
// expressions, patterns and nested items apart. The tools hold it to the
// rewrite over the full syntax tree (ReplaceReceiver in
// syntax/full/replace_receiver.h), on the whole corpus.
#pragma once

#include "syntax/node.h"
#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::utils {

// The type that `Self` stands for, from its tokens (a path type).
class SelfType {
 public:
  explicit SelfType(token::TokenStream tokens);
  // `Foo<T>`: the type, each top-level tree at `span`.
  token::TokenStream type_form(token::SpanId span) const;
  // `Foo::<T>`: its path in expression form, with a `::` before every list
  // of generic arguments that has none.
  token::TokenStream expr_form(token::SpanId span) const;
  const token::TokenStream& tokens() const { return tokens_; }

 private:
  token::TokenStream tokens_;
};

// The rewrite of the runs of tokens and the nodes of the macro's grammar.
class ReplaceSelf {
 public:
  explicit ReplaceSelf(const SelfType& self_ty) : self_ty_(&self_ty) {}

  // Each returns the rewritten tokens, or `tokens` itself when nothing
  // changed, so that untouched input goes back to the compiler as it came;
  // or an error of kind TooDeep for code nested deeper than the parser
  // takes.
  token::Result<token::TokenStream> type(const token::TokenStream& tokens) const;
  token::Result<token::TokenStream> bounds(const token::TokenStream& tokens) const;
  token::Result<token::TokenStream> expr(const token::TokenStream& tokens) const;
  token::Result<token::TokenStream> pat(const token::TokenStream& tokens) const;
  // The statements of a block.
  token::Result<token::TokenStream> stmts(const token::TokenStream& tokens) const;
  // The token rule, for a macro call's tokens: `self` becomes `__self`
  // and `Self` the self type, `<Foo<T>>` when a `::` follows.
  token::Result<token::TokenStream> macro_tokens(const token::TokenStream& tokens) const;

  // Rewrites the node and everything under it in place: its runs of tokens
  // by their kind, and a Block's braces as statements.
  token::Status visit(syntax::Node& node) const;

  const SelfType& self_ty() const { return *self_ty_; }

 private:
  const SelfType* self_ty_;
};

// Each top-level tree of `tokens` at `span`; trees inside groups keep theirs.
token::TokenStream respan_tokens(const token::TokenStream& tokens, token::SpanId span);
// An identifier `fn` anywhere in `tokens`, groups included.
bool contains_fn(const token::TokenStream& tokens);
// `self` becomes `__self` with the same span; returns whether it did.
bool prepend_underscore_to_self(token::TokenTree& ident);

}  // namespace moorage::utils

// Spelling out `Self` as a concrete type, and renaming `self` to `__self`.
//
// The generator runs ReplaceReceiver over an item's generics and fields with
// the item's own type, so every type it copies names the concrete type; the
// drop-hook rewrite runs it over a moved method body, where `Self` and the
// receiver would otherwise mean something else. Nested items keep their own
// `Self` and `self`; macro invocations are rewritten token by token unless
// they contain `fn` (a nested function would have its own `self`).
#pragma once

#include "syntax/node.h"
#include "syntax/visit_mut.h"
#include "token/token_tree.h"

namespace moorage::utils {

class ReplaceReceiver : public syntax::VisitMut {
 public:
  // `self_ty` is a path type (TypePath); it must outlive the visitor.
  explicit ReplaceReceiver(const syntax::Node& self_ty) : self_ty_(&self_ty) {}

  void visit(syntax::Node& node) override;

  // The self type with each of its top-level tokens at `span`.
  syntax::Node self_ty(token::SpanId span) const;

  // `Self::a::b` in a TypePath, ExprPath or PatPath (`node`) becomes
  // `<Foo<T>>::a::b`; a lone `Self` goes to self_to_expr_path.
  void self_to_qself(syntax::Node& node) const;
  // `Self` at the start of an expression path becomes the self type's path
  // in expression form: `Foo::<T>`, `Foo::<T>::Variant`.
  void self_to_expr_path(syntax::Node& path) const;
  // The rule for tokens nobody parsed (macro arguments). Returns whether
  // anything changed; `tokens` is replaced only then.
  bool visit_token_stream(token::TokenStream& tokens) const;

 private:
  void visit_macro_tokens(syntax::Node& group_leaf) const;

  const syntax::Node* self_ty_;
};

// A copy of `node` (a path type) whose top-level tokens carry `span`.
syntax::Node respan(const syntax::Node& node, token::SpanId span);
// Each top-level tree of `tokens` at `span`; trees inside groups keep theirs.
token::TokenStream respan_tokens(const token::TokenStream& tokens, token::SpanId span);
// An identifier `fn` anywhere in `tokens`, groups included.
bool contains_fn(const token::TokenStream& tokens);
// `self` becomes `__self` with the same span; returns whether it did.
bool prepend_underscore_to_self(token::TokenTree& ident);

}  // namespace moorage::utils

// The reference for the macro's `Self` rewrite: the rules documented in
// utils/replace_receiver.h, applied to the full grammar's tree, where every
// type, expression, pattern and nested item is a node of its own kind.
// The tools hold utils::ReplaceSelf, which reads runs of tokens, to it.
//
// A path inside a visibility (`pub(in self)`) and attributes are left
// alone: they name no value and no type of the item.
//
// The tree reads through the invisible groups it does not keep, so besides
// rewriting the tree the visitor records what it did as edits of the tokens
// it read, keyed by the span of the token each one starts at. apply() makes
// the same edits on the tokens the tree was parsed from, every group kept.
#pragma once

#include <cstddef>
#include <map>

#include "base/vec.h"
#include "syntax/full/visit_mut.h"
#include "syntax/node.h"
#include "token/span.h"
#include "token/token_tree.h"

namespace moorage::utils {

class ReplaceReceiver : public syntax::VisitMut {
 public:
  // `self_ty` is a path type (TypePath) of the full grammar; it must
  // outlive the visitor.
  explicit ReplaceReceiver(const syntax::Node& self_ty) : self_ty_(&self_ty) {}

  void visit(syntax::Node& node) override;

  // `tokens`, the input of the visited trees, with every edit the visits
  // made. Tokens must be told apart by their spans, as lexed ones are: two
  // edits at one span are an internal fault.
  token::TokenStream apply(const token::TokenStream& tokens) const;

 private:
  struct Edit {
    // What replaces the token at the span, and how many tokens after it
    // (in source order, groups entered) go with it.
    token::TokenStream replacement;
    std::size_t drop = 0;
  };

  // The self type with each of its top-level tokens at `span`.
  syntax::Node self_ty(token::SpanId span) const;
  // `Self::a::b` in a TypePath, ExprPath or PatPath (`node`) becomes
  // `<Foo<T>>::a::b`; a lone `Self` goes to self_to_expr_path.
  void self_to_qself(syntax::Node& node);
  // `Self` at the start of an expression path becomes the self type's path
  // in expression form: `Foo::<T>`, `Foo::<T>::Variant`.
  void self_to_expr_path(syntax::Node& path);
  // The rule for tokens nobody parsed (macro arguments). Returns whether
  // anything changed; `tokens` is replaced only then.
  bool visit_token_stream(token::TokenStream& tokens);
  void visit_macro_tokens(syntax::Node& group_leaf);
  void record(token::SpanId at, token::TokenStream replacement, std::size_t drop = 0);
  void apply_into(const token::TokenStream& tokens, token::TokenStream& out,
                  std::size_t& dropping) const;

  const syntax::Node* self_ty_;
  std::map<token::SpanId, Edit> edits_;
};

}  // namespace moorage::utils

#include "pinned_drop/expand.h"

#include <utility>
#include <vector>

#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "utils/replace_receiver.h"

namespace moorage::pinned_drop {

using syntax::Node;
using syntax::NodeKind;
using token::Spacing;
using token::TokenStream;
using token::TokenTree;

namespace {

Node expand_attribute(quote::Template text) {
  return syntax::parse_generated(quote::quote(text), syntax::parse_attribute);
}

// The statements of a block: everything inside its braces after the inner
// attributes.
std::vector<Node>& expand_body(Node& method) {
  return method.child(NodeKind::Block)->children().front().children();
}

std::size_t expand_first_statement(const std::vector<Node>& body) {
  std::size_t at = 0;
  while (at < body.size() && body[at].is(NodeKind::Attribute))
    ++at;
  return at;
}

Node& expand_receiver(Node& method) {
  Node& params = *method.child(NodeKind::Signature)->child(NodeKind::Group);
  return *params.child(NodeKind::FnArg)->child(NodeKind::Receiver);
}

}  // namespace

void expand_impl(Node& block) {
  syntax::append_attribute(block, expand_attribute("#[doc(hidden)]"));

  Node& trait_path = *block.child(NodeKind::Path);
  const token::SpanId trait_span = syntax::PathView(trait_path).get_ident()->span();
  trait_path =
      syntax::parse_generated(quote::quote_spanned(trait_span, "::moorage::__private::PinnedDrop"),
                              [](syntax::ParseStream& input) {
                                return syntax::parse_path(input, syntax::PathStyle::Type);
                              });

  const auto& parts = block.children();
  const Node* self_ty = nullptr;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].is(NodeKind::WhereClause)) self_ty = &parts[i - 1];
  }
  const Node self_type = syntax::unwrap_groups(*self_ty);
  const Node generics = *block.child(NodeKind::Generics);
  const Node where_clause = *block.child(NodeKind::WhereClause);
  Node& method = *block.children().back().child(NodeKind::ItemFn);

  // The receiver as the user wrote it: `mut`? `self` `:` type.
  Node& receiver = expand_receiver(method);
  std::vector<Node> receiver_attrs;
  bool was_mut = false;
  std::size_t self_at = 0;
  for (std::size_t i = 0; i < receiver.children().size(); ++i) {
    const Node& part = receiver.children()[i];
    if (part.is(NodeKind::Attribute)) receiver_attrs.push_back(part);
    if (part.is_ident("mut")) was_mut = true;
    if (part.is_ident("self")) self_at = i;
  }
  const TokenTree self_token = receiver.children()[self_at].token();
  const Node receiver_ty = receiver.children().back();

  // The inner function: a copy of the method under another name, with the
  // block's generics and a plain `__self` parameter.
  Node inner = method;
  {
    std::vector<Node>& body = expand_body(inner);
    body.insert(body.begin() + static_cast<std::ptrdiff_t>(expand_first_statement(body)),
                syntax::parse_generated(quote::quote("fn __drop_inner() {}"), syntax::parse_stmt));
    Node& sig = *inner.child(NodeKind::Signature);
    auto& s = sig.children();
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      if (s[i].is_ident("fn"))
        s[i + 1].set_token(TokenTree::ident("__drop_inner", token::call_site));
    }
    *sig.child(NodeKind::Generics) = generics;
    *sig.child(NodeKind::WhereClause) = where_clause;
    Node pattern(NodeKind::PatIdent);
    if (was_mut)
      pattern.children().push_back(Node::leaf(TokenTree::ident("mut", token::call_site)));
    pattern.children().push_back(Node::leaf(TokenTree::ident("__self", self_token.span())));
    Node arg(NodeKind::FnArg);
    for (const Node& attr : receiver_attrs)
      arg.children().push_back(attr);
    arg.children().push_back(std::move(pattern));
    arg.children().push_back(Node::leaf(TokenTree::punct(':', Spacing::Alone, token::call_site)));
    arg.children().push_back(receiver_ty);
    *sig.child(NodeKind::Group)->child(NodeKind::FnArg) = std::move(arg);
    utils::ReplaceReceiver replace(self_type);
    replace.visit(sig);
    replace.visit(*inner.child(NodeKind::Block));
    // The allowance goes first, before the method's own attributes.
    inner.children().insert(inner.children().begin(),
                            expand_attribute("#[allow(clippy::needless_pass_by_value)]"));
  }

  // The method itself: `unsafe`, no `mut self`, and a body that calls the
  // inner function.
  Node& sig = *method.child(NodeKind::Signature);
  auto& s = sig.children();
  std::size_t fn_at = 0;
  while (!s[fn_at].is_ident("fn") && !s[fn_at].is(NodeKind::Abi))
    ++fn_at;
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(fn_at),
           Node::leaf(TokenTree::ident("unsafe", token::call_site)));
  auto& r = expand_receiver(method).children();
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i].is_ident("mut")) {
      r.erase(r.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  std::vector<Node>& body = expand_body(method);
  body.erase(body.begin() + static_cast<std::ptrdiff_t>(expand_first_statement(body)), body.end());
  Node inner_stmt(NodeKind::StmtItem);
  inner_stmt.children().push_back(std::move(inner));
  body.push_back(std::move(inner_stmt));
  body.push_back(syntax::parse_generated(
      quote::quote("__drop_inner(#self_);", {{"self_", self_token}}), syntax::parse_stmt));
}

}  // namespace moorage::pinned_drop

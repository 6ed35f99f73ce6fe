#include "pinned_drop/expand.h"

#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "utils/replace_receiver.h"

namespace moorage::pinned_drop {

using syntax::ImplView;
using syntax::Node;
using syntax::NodeKind;
using syntax::SignatureView;
using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

namespace {

// An attribute node from its tokens, which form one attribute.
Node expand_attribute(const TokenStream& tokens) {
  auto attribute = syntax::parse_all(tokens, syntax::parse_attribute);
  check(attribute.ok(), "a generated attribute does not parse");
  return *moorage::move(attribute);
}

// The number of inner attributes at the top of a body: `#` `!` `[...]`.
std::size_t expand_inner_attributes(const TokenStream& body) {
  std::size_t at = 0;
  while (at + 2 < body.size() && body[at].is_punct('#') && body[at + 1].is_punct('!') &&
         body[at + 2].is_group(Delimiter::Bracket)) {
    at += 3;
  }
  return at;
}

// `{krate}::__private::PinnedDrop`, every token at `span`, and the leading
// `::` resolved at the mixed site, where `::` names a crate in every
// edition.
TokenStream expand_trait_path(const TokenStream& krate, SpanId span) {
  TokenStream path = utils::respan_tokens(krate, span);
  quote::append_spanned(path, "::__private::PinnedDrop", span);
  if (path.size() >= 2 && path[0].is_punct(':') && path[1].is_punct(':')) {
    TokenStream rooted;
    rooted.push_back(TokenTree::punct(':', Spacing::Joint, token::resolved_at_mixed_site(span)));
    rooted.push_back(TokenTree::punct(':', Spacing::Alone, token::resolved_at_mixed_site(span)));
    rooted.append(path.slice(2, path.size()));
    return rooted;
  }
  return path;
}

Node expand_leaves(NodeKind kind, const TokenStream& tokens) {
  Node node(kind);
  for (const TokenTree& tree : tokens)
    node.children().push_back(Node::leaf(tree));
  return node;
}

}  // namespace

token::Status expand_impl(Node& block, const TokenStream& krate) {
  syntax::append_attribute(block, expand_attribute(quote::quote_trees("#[doc(hidden)]")));
  ImplView impl(block);

  Node& trait_path = *impl.trait_path();
  const SpanId trait_span = syntax::to_tokens(trait_path).front().span();
  trait_path = expand_leaves(NodeKind::TypeTokens, expand_trait_path(krate, trait_span));

  const utils::SelfType self_ty(syntax::to_tokens(impl.self_ty()));
  const utils::ReplaceSelf replace(self_ty);
  const Node generics = impl.generics();
  const Node where_clause = impl.where_clause();
  Node& method = *impl.items()[0];

  // The receiver as the user wrote it: attributes, `mut`? `self` `:` type.
  SignatureView sig(method.expect(NodeKind::Signature));
  Node& receiver = sig.args()[0]->expect(NodeKind::Receiver);
  Vec<Node> receiver_attrs;
  bool was_mut = false;
  const TokenTree* self_token = nullptr;
  for (const Node& part : receiver.children()) {
    if (part.is(NodeKind::Attribute)) receiver_attrs.push_back(part);
    if (part.is_ident("mut")) was_mut = true;
    if (part.is_ident("self")) self_token = &part.token();
  }
  check(self_token != nullptr, "a receiver without `self`");
  const TokenTree self_keyword = *self_token;
  const Node receiver_ty = receiver.children().back();

  // The body's braces and the statements inside them.
  Node& body = method.expect(NodeKind::Block).at(0);
  const TokenTree braces = body.token();
  const TokenStream statements = braces.stream();
  const std::size_t inner_attrs = expand_inner_attributes(statements);

  // The inner function: a copy of the method under another name, with the
  // block's generics and a plain `__self` parameter, `Self` and `self`
  // spelled out in its signature and body.
  Node inner = method;
  {
    SignatureView inner_sig(inner.expect(NodeKind::Signature));
    inner_sig.name().set_token(
        TokenTree::ident(token::Text::borrowed("__drop_inner"), token::call_site));
    inner_sig.generics() = generics;
    inner_sig.where_clause() = where_clause;
    Node pattern(NodeKind::PatTokens);
    if (was_mut) {
      pattern.children().push_back(
          Node::leaf(TokenTree::ident(token::Text::borrowed("mut"), token::call_site)));
    }
    pattern.children().push_back(
        Node::leaf(TokenTree::ident(token::Text::borrowed("__self"), self_keyword.span())));
    Node arg(NodeKind::FnArg);
    for (const Node& attr : receiver_attrs)
      arg.children().push_back(attr);
    arg.children().push_back(moorage::move(pattern));
    arg.children().push_back(Node::leaf(TokenTree::punct(':', Spacing::Alone, token::call_site)));
    arg.children().push_back(receiver_ty);
    *inner_sig.args()[0] = moorage::move(arg);
    MOORAGE_TRY(replace.visit(inner.expect(NodeKind::Signature)));

    // `fn __drop_inner() {}` first: the user's body cannot call the
    // function that holds it.
    TokenStream inner_body = statements.slice(0, inner_attrs);
    quote::append(inner_body, "fn __drop_inner() {}");
    MOORAGE_TRY_ASSIGN(const TokenStream rewritten,
                       replace.stmts(statements.slice(inner_attrs, statements.size())));
    inner_body.append(rewritten);
    inner.expect(NodeKind::Block)
        .at(0)
        .set_token(TokenTree::group(Delimiter::Brace, inner_body, braces.span(), braces.span_open(),
                                    braces.span_close()));
    // The allowance goes first, before the method's own attributes.
    inner.children().insert(
        0, expand_attribute(quote::quote_trees("#[allow(clippy::needless_pass_by_value)]")));
  }

  // The method itself: `unsafe`, no `mut self`, and a body that calls the
  // inner function.
  Vec<Node>& parts = receiver.children();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].is_ident("mut")) {
      parts.erase(i);
      break;
    }
  }
  Node& signature = method.expect(NodeKind::Signature);
  const SignatureView outer_sig(signature);
  const Vec<Node*> qualifiers = outer_sig.qualifiers();
  const bool abi = !qualifiers.empty() && qualifiers.back()->is(NodeKind::Abi);
  signature.children().insert(
      outer_sig.fn_index() - (abi ? 1 : 0),
      Node::leaf(TokenTree::ident(token::Text::borrowed("unsafe"), token::call_site)));
  TokenStream outer_body = statements.slice(0, inner_attrs);
  outer_body.append(syntax::to_tokens(inner));
  quote::append(outer_body, "__drop_inner(#self_);", {{"self_", self_keyword}});
  body.set_token(TokenTree::group(Delimiter::Brace, outer_body, braces.span(), braces.span_open(),
                                  braces.span_close()));
  return token::Ok{};
}

}  // namespace moorage::pinned_drop

/*
 * Picks a lifetime name that the input leaves free, puts a lifetime into a generics node, and
 * narrows a bare `pub`. The name has to be settled first, because the insertion functions take the
 * lifetime as given and test for no clash.
 */
#include "utils/lifetimes.h"

#include "quote/quote.h"
#include "syntax/cursor.h"
#include "syntax/views.h"
#include "token/keywords.h"

namespace moorage::utils {

using syntax::Node;
using syntax::NodeKind;
using token::Spacing;
using token::TokenStream;
using token::TokenTree;

namespace {

// Every lifetime name read from `input`, at any depth.
void lifetimes_collect(syntax::ParseStream input, Vec<Str>& names) {
  while (!input.empty()) {
    if (input.peek_lifetime()) {
      // A lifetime is two trees, the apostrophe and the identifier; this drops the first so that
      // only the identifier is recorded.
      input.advance();
      // `'r#pin` is the lifetime `'pin`.
      names.push_back(input.advance().unraw());
    } else if (input.peek()->is_group()) {
      lifetimes_collect(input.enter(), names);
    } else {
      input.advance();
    }
  }
}

}  // namespace

void determine_lifetime_name(String& name, const TokenStream& tokens) {
  Vec<Str> names;
  syntax::Parser parser(tokens);
  lifetimes_collect(parser.input(), names);
  // `name` carries its apostrophe; the collected names do not.
  for (;;) {
    // Taken afresh on each pass, since `name` has grown. With `'pin` and `'pin_a` in the input,
    // `'pin` clashes with both, `'pin_` with the second, and `'pin__` is kept.
    const Str wanted = name.view().substr(1);
    bool clash = false;
    for (const Str written : names) {
      if (written.starts_with(wanted)) clash = true;
    }
    if (!clash) return;
    name += '_';
  }
}

void insert_lifetime(Node& generics, const TokenStream& lifetime) {
  Node lifetime_node(NodeKind::Lifetime);
  for (const TokenTree& tree : lifetime)
    lifetime_node.children().push_back(Node::leaf(tree));
  Node param(NodeKind::LifetimeParam);
  param.children().push_back(moorage::move(lifetime_node));
  syntax::insert_first_param(generics, moorage::move(param));
}

TokenStream insert_lifetime_and_bound(Node& generics, const TokenStream& lifetime,
                                      const TokenStream& type_generics, const TokenTree& ident) {
  insert_lifetime(generics, lifetime);
  // `generics` has gained only the parameter; the predicate, such as `Foo<T>: 'pin`, is just
  // returned, for the caller to place.
  return quote::quote("#ident #type_generics: #lifetime",
                      {{"ident", ident}, {"type_generics", type_generics}, {"lifetime", lifetime}});
}

Node determine_visibility(const Node& visibility) {
  if (visibility.children().size() == 1 && visibility.at(0).is_ident(kw::pub)) {
    const token::SpanId span = visibility.at(0).token().span();
    const TokenTree crate = TokenTree::ident(token::Text::borrowed("crate"), span);
    Node lowered(NodeKind::Visibility);
    lowered.children().push_back(Node::leaf(TokenTree::ident(token::Text::borrowed("pub"), span)));
    Vec<Node> inner;
    inner.push_back(Node::leaf(crate));
    // The `crate` token goes in twice, in the group's own stream and as a child node, and the two
    // must agree.
    lowered.children().push_back(
        Node::group(TokenTree::group(token::Delimiter::Parenthesis, TokenStream{crate}, span),
                    moorage::move(inner)));
    return lowered;
  }
  return visibility;
}

}  // namespace moorage::utils

#include "utils/lifetimes.h"

#include <vector>

#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"

namespace moorage::utils {

using syntax::Node;
using syntax::NodeKind;
using token::TokenStream;
using token::TokenTree;

namespace {

// The names of the lifetime parameters declared in `node`, at any depth. A
// parameter's own bounds and attributes are not searched.
void lifetimes_collect(const Node& node, std::vector<std::string>& names) {
  if (node.is(NodeKind::LifetimeParam)) {
    const TokenStream name = syntax::param_name(node);
    std::string text;
    for (const TokenTree& tree : name) {
      if (tree.is_group()) {
        for (const TokenTree& inner : tree.stream()) {
          text += inner.is_punct() ? std::string(1, inner.punct_char()) : std::string(inner.text());
        }
      } else {
        text += tree.is_punct() ? std::string(1, tree.punct_char()) : std::string(tree.text());
      }
    }
    names.push_back(std::move(text));
    return;
  }
  for (const Node& child : node.children())
    lifetimes_collect(child, names);
}

}  // namespace

void determine_lifetime_name(std::string& name, const Node& generics, const Node& where_clause) {
  std::vector<std::string> names;
  lifetimes_collect(generics, names);
  lifetimes_collect(where_clause, names);
  for (;;) {
    bool clash = false;
    for (const std::string& declared : names) {
      if (declared.compare(0, name.size(), name) == 0) clash = true;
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
  param.children().push_back(std::move(lifetime_node));
  syntax::insert_first_param(generics, std::move(param));
}

Node insert_lifetime_and_bound(Node& generics, const TokenStream& lifetime,
                               const TokenStream& type_generics, const TokenTree& ident) {
  insert_lifetime(generics, lifetime);
  const TokenStream predicate =
      quote::quote("#ident #type_generics: #lifetime",
                   {{"ident", ident}, {"type_generics", type_generics}, {"lifetime", lifetime}});
  return syntax::parse_generated(predicate, syntax::parse_where_predicate);
}

Node determine_visibility(const Node& visibility) {
  const Node& vis = syntax::unwrap_groups(visibility);
  if (vis.children().size() == 1 && vis.children()[0].is_ident("pub")) {
    const token::SpanId span = vis.children()[0].token().span();
    const TokenTree crate = TokenTree::ident("crate", span);
    Node lowered(NodeKind::Visibility);
    lowered.children().push_back(Node::leaf(TokenTree::ident("pub", span)));
    lowered.children().push_back(
        Node::group(TokenTree::group(token::Delimiter::Parenthesis, TokenStream{crate}, span),
                    {Node::leaf(crate)}));
    return lowered;
  }
  return visibility;
}

}  // namespace moorage::utils

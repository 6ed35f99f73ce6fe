// Attributes, meta items, visibility, simple paths and lifetimes.
//
// The compiler has checked the attributes it knows before a macro sees them;
// the arguments of our own attributes are the user's tokens, so meta lists
// give errors at the token that does not fit.
#include "syntax/parse.h"
#include "token/keywords.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenTree;

namespace {

// What follows the path inside `#[...]`, which must use up `input`.
Result<Node> attr_parse_args(ParseStream& input) {
  Node args(NodeKind::AttrArgs);
  const TokenTree* next = input.peek();
  if (next == nullptr) return args;
  if (next->is_group()) {
    args.children().push_back(input.leaf());
  } else if (input.eat_punct("=", args.children())) {
    if (input.empty()) return input.error_expected("expression");
    input.rest(args.children());
  }
  MOORAGE_TRY(input.expect_end());
  return args;
}

// The content of `pub(...)` when it restricts the visibility: exactly one of
// `crate`, `self`, `super`, or `in` and a path. Anything else in parentheses
// after `pub` is not ours: `struct S(pub (u8, u16));` has a tuple field.
bool attr_is_restriction(const ParseStream& content) {
  if (content.peek_ident(kw::in)) return true;
  return content.peek(1) == nullptr &&
         (content.peek_ident(kw::crate) || content.peek_ident(kw::self_value) ||
          content.peek_ident(kw::super));
}

}  // namespace

Status parse_outer_attributes(ParseStream& input, Vec<Node>& into) {
  while (input.peek_punct("#") && !input.peek_punct("!", 1)) {
    MOORAGE_TRY_ASSIGN(Node attr, parse_attribute(input));
    into.push_back(moorage::move(attr));
  }
  return token::Ok{};
}

Status parse_inner_attributes(ParseStream& input, Vec<Node>& into) {
  while (input.peek_punct("#") && input.peek_punct("!", 1)) {
    MOORAGE_TRY_ASSIGN(Node attr, parse_attribute(input));
    into.push_back(moorage::move(attr));
  }
  return token::Ok{};
}

Result<Node> parse_attribute(ParseStream& input) {
  Node attr(NodeKind::Attribute);
  Vec<Node>& children = attr.children();
  MOORAGE_TRY(input.expect_punct("#", children));
  input.eat_punct("!", children);
  if (!input.peek_group(Delimiter::Bracket)) return input.error_expected("`[`");
  const TokenTree& group = *input.peek();
  ParseStream inner = input.enter();
  Vec<Node> items;
  MOORAGE_TRY_ASSIGN(Node path, parse_simple_path(inner));
  items.push_back(moorage::move(path));
  MOORAGE_TRY_ASSIGN(Node args, attr_parse_args(inner));
  items.push_back(moorage::move(args));
  children.push_back(Node::group(group, moorage::move(items)));
  return attr;
}

Result<Node> parse_visibility(ParseStream& input) {
  Node vis(NodeKind::Visibility);
  Vec<Node>& children = vis.children();
  if (!input.eat_keyword(kw::pub, children)) return vis;
  if (!input.peek_group(Delimiter::Parenthesis)) return vis;
  ParseStream probe = input.fork();
  if (!attr_is_restriction(probe.enter())) return vis;
  const TokenTree& group = *input.peek();
  ParseStream inner = input.enter();
  Vec<Node> items;
  if (inner.eat_keyword(kw::in, items)) {
    MOORAGE_TRY_ASSIGN(Node path, parse_simple_path(inner));
    items.push_back(moorage::move(path));
    MOORAGE_TRY(inner.expect_end());
  } else {
    items.push_back(inner.leaf());
  }
  children.push_back(Node::group(group, moorage::move(items)));
  return vis;
}

Result<Node> parse_meta_list(ParseStream& input) {
  Node list(NodeKind::MetaList);
  MOORAGE_TRY(parse_comma_separated(input, parse_meta, list.children()));
  return list;
}

Result<Node> parse_meta(ParseStream& input) {
  Node meta(NodeKind::Meta);
  Vec<Node>& children = meta.children();
  MOORAGE_TRY_ASSIGN(Node path, parse_simple_path(input));
  children.push_back(moorage::move(path));
  const TokenTree* next = input.peek();
  if (next != nullptr && next->is_group()) {
    children.push_back(input.leaf());
  } else if (input.peek_punct("=") && !input.peek_punct("==")) {
    children.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node value, input.grammar().expr(input));
    children.push_back(moorage::move(value));
  }
  return meta;
}

Result<Node> parse_simple_path(ParseStream& input) {
  Node path(NodeKind::Path);
  Vec<Node>& children = path.children();
  input.eat_punct("::", children);
  for (;;) {
    MOORAGE_TRY_ASSIGN(Node name, input.parse_any_ident());
    Node segment(NodeKind::PathSegment);
    segment.children().push_back(moorage::move(name));
    children.push_back(moorage::move(segment));
    // `a::b`, but not `a::*` or `a::{b}`, which belong to a use tree.
    if (!input.peek_punct("::") || input.peek(2) == nullptr || !input.peek(2)->is_ident()) {
      return path;
    }
    input.eat_punct("::", children);
  }
}

Result<Node> parse_lifetime(ParseStream& input) {
  if (!input.peek_lifetime()) return input.error_expected("lifetime");
  Node lifetime(NodeKind::Lifetime);
  lifetime.children().push_back(input.leaf());
  lifetime.children().push_back(input.leaf());
  return lifetime;
}

}  // namespace moorage::syntax

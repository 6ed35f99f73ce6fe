// Attributes, meta items and visibility.
//
// The compiler has checked the attributes it knows before a macro sees them;
// the arguments of our own attributes are the user's tokens, so meta lists
// give errors at the token that does not fit.
#include <utility>

#include "syntax/parse.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

namespace {

// The path of an attribute or meta item: `::`-separated identifiers, where a
// keyword is as good as any name (`#[unsafe(no_mangle)]`), and no generic
// arguments.
Result<Node> attr_parse_path(ParseStream& input) {
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  Node path(NodeKind::Path);
  std::vector<Node>& children = path.children();
  if (input.peek_group(Delimiter::None)) {
    // A `$p:path` fragment.
    const TokenTree& group = *input.peek();
    ParseStream inner = input.enter(group);
    Result<Node> content = attr_parse_path(inner);
    if (!content.ok() || !inner.empty()) return input.error_expected("path");
    input.advance();
    std::vector<Node> items;
    items.push_back(std::move(*content));
    children.push_back(Node::group(group, std::move(items)));
    return path;
  }
  input.eat_punct("::", children);
  for (;;) {
    MOORAGE_TRY_ASSIGN(Node name, input.parse_any_ident());
    Node segment(NodeKind::PathSegment);
    segment.children().push_back(std::move(name));
    children.push_back(std::move(segment));
    if (!input.eat_punct("::", children)) return path;
  }
}

// What follows the path inside `#[...]`, which must use up `input`.
Result<Node> attr_parse_args(ParseStream& input) {
  Node args(NodeKind::AttrArgs);
  const TokenTree* next = input.peek();
  if (next == nullptr) return args;
  if (next->is_group() && !next->is_group(Delimiter::None)) {
    args.children().push_back(input.leaf());
  } else if (input.eat_punct("=", args.children())) {
    if (input.empty()) return input.error_expected("expression");
    input.rest(args.children());
  }
  MOORAGE_TRY(input.expect_end());
  return args;
}

// The content of an attribute's brackets: Path AttrArgs, or a `$m:meta`
// fragment holding them.
Status attr_parse_content(ParseStream& input, std::vector<Node>& into) {
  const TokenTree* first = input.peek();
  if (first != nullptr && first->is_group(Delimiter::None) && input.peek(1) == nullptr) {
    DepthGuard guard(input);
    if (guard.too_deep()) return DepthGuard::error(input);
    ParseStream inner = input.enter(*first);
    std::vector<Node> items;
    MOORAGE_TRY(attr_parse_content(inner, items));
    into.push_back(Node::group(input.advance(), std::move(items)));
    return token::Ok{};
  }
  MOORAGE_TRY_ASSIGN(Node path, attr_parse_path(input));
  into.push_back(std::move(path));
  MOORAGE_TRY_ASSIGN(Node args, attr_parse_args(input));
  into.push_back(std::move(args));
  return token::Ok{};
}

// The content of `pub(...)` when it restricts the visibility: exactly one of
// `crate`, `self`, `super`, or `in` and a path. Anything else in parentheses
// after `pub` is not ours: `struct S(pub (u8, u16));` has a tuple field.
bool attr_is_restriction(const TokenStream& content) {
  if (content.empty()) return false;
  const TokenTree& first = content[0];
  if (first.is_ident("in")) return true;
  return content.size() == 1 &&
         (first.is_ident("crate") || first.is_ident("self") || first.is_ident("super"));
}

// A `$vis:vis` fragment, possibly empty. A group that holds anything but a
// visibility is left alone: an empty Visibility, nothing consumed.
Result<Node> attr_parse_invisible_visibility(ParseStream& input) {
  Node vis(NodeKind::Visibility);
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  const TokenTree& group = *input.peek();
  ParseStream inner = input.enter(group);
  Result<Node> content = parse_visibility(inner);
  if (!content.ok() || !inner.empty()) return vis;
  if (content->empty() && !group.stream().empty()) return vis;
  std::vector<Node> items;
  items.push_back(std::move(*content));
  vis.children().push_back(Node::group(input.advance(), std::move(items)));
  return vis;
}

}  // namespace

Status parse_outer_attributes(ParseStream& input, std::vector<Node>& into) {
  while (input.peek_punct("#") && !input.peek_punct("!", 1)) {
    MOORAGE_TRY_ASSIGN(Node attr, parse_attribute(input));
    into.push_back(std::move(attr));
  }
  return token::Ok{};
}

Status parse_inner_attributes(ParseStream& input, std::vector<Node>& into) {
  while (input.peek_punct("#") && input.peek_punct("!", 1)) {
    MOORAGE_TRY_ASSIGN(Node attr, parse_attribute(input));
    into.push_back(std::move(attr));
  }
  return token::Ok{};
}

Result<Node> parse_attribute(ParseStream& input) {
  Node attr(NodeKind::Attribute);
  std::vector<Node>& children = attr.children();
  MOORAGE_TRY(input.expect_punct("#", children));
  input.eat_punct("!", children);
  if (!input.peek_group(Delimiter::Bracket)) return input.error_expected("`[`");
  const TokenTree& group = input.advance();
  ParseStream inner = input.enter(group);
  std::vector<Node> items;
  MOORAGE_TRY(attr_parse_content(inner, items));
  children.push_back(Node::group(group, std::move(items)));
  return attr;
}

Result<Node> parse_visibility(ParseStream& input) {
  if (input.peek_group(Delimiter::None)) return attr_parse_invisible_visibility(input);
  Node vis(NodeKind::Visibility);
  std::vector<Node>& children = vis.children();
  if (!input.eat_keyword("pub", children)) return vis;
  const TokenTree* group = input.peek();
  if (group == nullptr || !group->is_group(Delimiter::Parenthesis) ||
      !attr_is_restriction(group->stream())) {
    return vis;
  }
  ParseStream inner = input.enter(*group);
  std::vector<Node> items;
  if (inner.eat_keyword("in", items)) {
    MOORAGE_TRY_ASSIGN(Node path, parse_path(inner, PathStyle::Mod));
    items.push_back(std::move(path));
    MOORAGE_TRY(inner.expect_end());
  } else {
    items.push_back(inner.leaf());
  }
  children.push_back(Node::group(input.advance(), std::move(items)));
  return vis;
}

Result<Node> parse_meta_list(ParseStream& input) {
  Node list(NodeKind::MetaList);
  std::vector<Node>& children = list.children();
  while (!input.empty()) {
    MOORAGE_TRY_ASSIGN(Node meta, parse_meta(input));
    children.push_back(std::move(meta));
    if (input.empty()) break;
    MOORAGE_TRY(input.expect_punct(",", children));
  }
  return list;
}

Result<Node> parse_meta(ParseStream& input) {
  Node meta(NodeKind::Meta);
  std::vector<Node>& children = meta.children();
  const TokenTree* first = input.peek();
  const TokenTree* after = input.peek(1);
  if (first != nullptr && first->is_group(Delimiter::None) &&
      (after == nullptr || after->is_punct(','))) {
    // A whole `$m:meta` fragment; a `$p:path` followed by arguments is
    // split up by the path below.
    DepthGuard guard(input);
    if (guard.too_deep()) return DepthGuard::error(input);
    ParseStream inner = input.enter(*first);
    Result<Node> content = parse_meta(inner);
    if (!content.ok() || !inner.empty()) return input.error_expected("meta item");
    std::vector<Node> items;
    items.push_back(std::move(*content));
    children.push_back(Node::group(input.advance(), std::move(items)));
    return meta;
  }
  MOORAGE_TRY_ASSIGN(Node path, attr_parse_path(input));
  children.push_back(std::move(path));
  const TokenTree* next = input.peek();
  if (next != nullptr && next->is_group() && !next->is_group(Delimiter::None)) {
    children.push_back(input.leaf());
  } else if (input.peek_punct("=") && !input.peek_punct("==")) {
    children.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node value, parse_expr(input));
    children.push_back(std::move(value));
  }
  return meta;
}

}  // namespace moorage::syntax

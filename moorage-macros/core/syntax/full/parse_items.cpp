// Items at module level and in blocks, trait bodies, whole files, and the
// full grammar's hooks.
//
// Structs, enums and unions, implementation blocks, functions, associated
// constants and types and macro calls are the macro's own item grammar
// (syntax/parse_item.cpp), which reads them here with the full grammar's
// hooks; a constant at module level is its associated constant under
// another kind. This file adds the items the macro never reads: modules,
// traits, statics, `use`, `extern crate`, extern blocks, type aliases,
// trait aliases and `macro` items. The last ones are kept as ItemVerbatim:
// their attributes, then their tokens, read far enough that an item never
// swallows the one after it and a malformed one is reported where it goes
// wrong.
#include "syntax/full/internal.h"
#include "syntax/full/parse_full.h"
#include "token/keywords.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenTree;

namespace {

// The tokens of `node` as leaves appended to `into`. Parsed groups are
// untouched here, so the group tree they were read from is the group.
void items_flatten(const Node& node, Vec<Node>& into) {
  if (node.is_leaf() || node.is_group()) {
    into.push_back(Node::leaf(node.token()));
    return;
  }
  for (const Node& child : node.children())
    items_flatten(child, into);
}

Node items_verbatim(Vec<Node> attrs, const Vec<Node>& parts) {
  Node item(NodeKind::ItemVerbatim);
  item.children() = moorage::move(attrs);
  for (const Node& part : parts)
    items_flatten(part, item.children());
  return item;
}

// Keeps the attributes of `item` as they are and flattens the rest: for an
// item of a kind that has no place where it stands.
Node items_to_verbatim(Node item) {
  if (item.is(NodeKind::ItemVerbatim)) return item;
  Vec<Node> attrs;
  Vec<Node> rest;
  for (Node& child : item.children()) {
    if (rest.empty() && child.is(NodeKind::Attribute)) {
      attrs.push_back(moorage::move(child));
    } else {
      rest.push_back(moorage::move(child));
    }
  }
  return items_verbatim(moorage::move(attrs), rest);
}

// `unsafe`? `extern` "abi"? `{`: a block of foreign items.
bool items_peek_foreign_mod(const ParseStream& input) {
  const std::size_t n = input.peek_ident(kw::unsafe) ? 1 : 0;
  const std::size_t abi = peek_abi(input, n);
  return abi != 0 && input.peek_group(Delimiter::Brace, n + abi);
}

// `default`? `unsafe`? `impl`.
bool items_peek_impl(const ParseStream& input) {
  std::size_t n = 0;
  if (input.peek_ident(kw::default_) && input.peek(1) != nullptr && input.peek(1)->is_ident()) ++n;
  if (input.peek_ident(kw::unsafe, n)) ++n;
  return input.peek_ident(kw::impl, n);
}

// `unsafe`? `auto`? `trait`.
bool items_peek_trait(const ParseStream& input) {
  std::size_t n = input.peek_ident(kw::unsafe) ? 1 : 0;
  if (input.peek_ident(kw::auto_, n)) ++n;
  return input.peek_ident(kw::trait, n);
}

// A function, or `default` in front of what it can qualify.
bool items_peek_qualified_fn(const ParseStream& input) {
  if (peek_fn(input)) return true;
  return input.peek_ident(kw::default_) && peek_fn(input, 1);
}

// ---- impls, traits, modules ---------------------------------------------

Result<Node> items_parse_impl(ParseStream& input, Vec<Node> attrs, const Node& vis) {
  Node item(NodeKind::ItemImpl);
  Vec<Node>& parts = item.children();
  parts = moorage::move(attrs);
  if (input.peek_ident(kw::default_)) parts.push_back(input.leaf());
  input.eat_keyword(kw::unsafe, parts);
  bool negative_inherent = false;
  MOORAGE_TRY(parse_impl_rest(input, parts, negative_inherent));
  if (!negative_inherent && vis.empty()) return item;
  // `impl !Type {}` and `pub impl` parse, but no ItemImpl holds them.
  Node verbatim = items_to_verbatim(moorage::move(item));
  if (!vis.empty()) {
    Vec<Node> tokens;
    items_flatten(vis, tokens);
    std::size_t at = 0;
    while (at < verbatim.children().size() && verbatim.at(at).is(NodeKind::Attribute))
      ++at;
    for (Node& token : tokens)
      verbatim.children().insert(at++, moorage::move(token));
  }
  return verbatim;
}

// The braces of a module or a trait, with their inner attributes and items.
Result<Node> items_parse_body(ParseStream& input, bool trait) {
  MOORAGE_DEPTH_GUARD(input);
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  const TokenTree& group = *input.peek();
  ParseStream content = input.enter();
  Vec<Node> items;
  MOORAGE_TRY(parse_inner_attributes(content, items));
  while (!content.empty()) {
    MOORAGE_TRY_ASSIGN(Node item, trait ? parse_assoc_item(content, true) : parse_item(content));
    items.push_back(moorage::move(item));
  }
  return Node::group(group, moorage::move(items));
}

// `unsafe`? `auto`? `trait` Name ...: a trait, or a trait alias kept verbatim.
Result<Node> items_parse_trait(ParseStream& input, Vec<Node> attrs, Node vis) {
  Node item = item_node(NodeKind::ItemTrait, moorage::move(attrs), moorage::move(vis));
  Vec<Node>& parts = item.children();
  input.eat_keyword(kw::unsafe, parts);
  input.eat_keyword(kw::auto_, parts);
  MOORAGE_TRY(input.expect_keyword(kw::trait, parts));
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(moorage::move(name));
  MOORAGE_TRY_ASSIGN(Node generics, parse_generics(input));
  parts.push_back(moorage::move(generics));
  if (input.peek_punct("=") && !input.peek_punct("==")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY(parse_bounds(input, parts));
    MOORAGE_TRY_ASSIGN(Node where, parse_where_clause(input));
    parts.push_back(moorage::move(where));
    MOORAGE_TRY(input.expect_punct(";", parts));
    return items_to_verbatim(moorage::move(item));
  }
  if (input.peek_punct(":") && !input.peek_punct("::")) {
    parts.push_back(input.leaf());
    if (!input.peek_ident(kw::where) && !input.peek_group(Delimiter::Brace)) {
      MOORAGE_TRY(parse_bounds(input, parts));
    }
  }
  MOORAGE_TRY_ASSIGN(Node where, parse_where_clause(input));
  parts.push_back(moorage::move(where));
  MOORAGE_TRY_ASSIGN(Node body, items_parse_body(input, true));
  parts.push_back(moorage::move(body));
  return item;
}

Result<Node> items_parse_mod(ParseStream& input, Vec<Node> attrs, Node vis) {
  Node item = item_node(NodeKind::ItemMod, moorage::move(attrs), moorage::move(vis));
  Vec<Node>& parts = item.children();
  input.eat_keyword(kw::unsafe, parts);
  parts.push_back(input.leaf());  // `mod`
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(moorage::move(name));
  if (input.eat_punct(";", parts)) return item;
  if (!input.peek_group(Delimiter::Brace)) {
    Lookahead lookahead(input);
    lookahead.peek_punct(";");
    lookahead.peek_group(Delimiter::Brace, "`{`");
    return lookahead.error();
  }
  MOORAGE_TRY_ASSIGN(Node body, items_parse_body(input, false));
  parts.push_back(moorage::move(body));
  return item;
}

Result<Node> items_parse_static(ParseStream& input, Vec<Node> attrs, Node vis) {
  Node item = item_node(NodeKind::ItemStatic, moorage::move(attrs), moorage::move(vis));
  Vec<Node>& parts = item.children();
  parts.push_back(input.leaf());  // `static`
  input.eat_keyword(kw::mut, parts);
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(moorage::move(name));
  MOORAGE_TRY(input.expect_punct(":", parts));
  MOORAGE_TRY_ASSIGN(Node type, parse_type(input));
  parts.push_back(moorage::move(type));
  if (input.peek_punct("=") && !input.peek_punct("==")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node value, parse_expr(input));
    parts.push_back(moorage::move(value));
  }
  MOORAGE_TRY(input.expect_punct(";", parts));
  return item;
}

// ---- items kept verbatim ---------------------------------------------------

// The name after `as` in `use` and `extern crate`, where `_` imports
// without naming.
Result<Node> items_parse_alias(ParseStream& input) {
  if (input.peek_ident(kw::underscore)) return input.leaf();
  return parse_item_name(input);
}

// A use tree: `a::b`, `a::b as c`, `a::*`, `a::{b, c::{d}}`, `::a`.
Status items_scan_use_tree(ParseStream& input, Vec<Node>& into) {
  MOORAGE_DEPTH_GUARD(input);
  input.eat_punct("::", into);
  for (;;) {
    if (input.peek_group(Delimiter::Brace)) {
      into.push_back(Node::leaf(*input.peek()));
      ParseStream content = input.enter();
      Vec<Node> ignored;
      while (!content.empty()) {
        MOORAGE_TRY(items_scan_use_tree(content, ignored));
        if (content.empty()) break;
        MOORAGE_TRY(content.expect_punct(",", ignored));
      }
      return token::Ok{};
    }
    if (input.eat_punct("*", into)) return token::Ok{};
    const TokenTree* tree = input.peek();
    if (tree == nullptr || !tree->is_ident() || tree->is_ident(kw::as)) {
      return input.error_expected("identifier");
    }
    into.push_back(input.leaf());
    if (input.eat_punct("::", into)) continue;
    if (input.eat_keyword(kw::as, into)) {
      MOORAGE_TRY_ASSIGN(Node alias, items_parse_alias(input));
      into.push_back(moorage::move(alias));
    }
    return token::Ok{};
  }
}

Result<Node> items_parse_use(ParseStream& input, Vec<Node> attrs, Node vis) {
  Vec<Node> parts;
  parts.push_back(moorage::move(vis));
  parts.push_back(input.leaf());  // `use`
  MOORAGE_TRY(items_scan_use_tree(input, parts));
  MOORAGE_TRY(input.expect_punct(";", parts));
  return items_verbatim(moorage::move(attrs), parts);
}

// `extern crate name (as alias)? ;`
Result<Node> items_parse_extern_crate(ParseStream& input, Vec<Node> attrs, Node vis) {
  Vec<Node> parts;
  parts.push_back(moorage::move(vis));
  parts.push_back(input.leaf());  // `extern`
  parts.push_back(input.leaf());  // `crate`
  MOORAGE_TRY_ASSIGN(Node name, input.parse_any_ident());
  parts.push_back(moorage::move(name));
  if (input.eat_keyword(kw::as, parts)) {
    MOORAGE_TRY_ASSIGN(Node alias, items_parse_alias(input));
    parts.push_back(moorage::move(alias));
  }
  MOORAGE_TRY(input.expect_punct(";", parts));
  return items_verbatim(moorage::move(attrs), parts);
}

// `unsafe`? `extern` "abi"? { foreign items }: kept whole, the items unparsed.
Node items_parse_foreign_mod(ParseStream& input, Vec<Node> attrs, Node vis) {
  Vec<Node> parts;
  parts.push_back(moorage::move(vis));
  if (input.peek_ident(kw::unsafe)) parts.push_back(input.leaf());
  parts.push_back(parse_abi(input));
  parts.push_back(input.leaf());  // the braces
  return items_verbatim(moorage::move(attrs), parts);
}

// `macro` name (params)? { body }: declarative macros 2.0.
Result<Node> items_parse_macro2(ParseStream& input, Vec<Node> attrs, Node vis) {
  Vec<Node> parts;
  parts.push_back(moorage::move(vis));
  parts.push_back(input.leaf());  // `macro`
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(moorage::move(name));
  if (input.peek_group(Delimiter::Parenthesis)) parts.push_back(input.leaf());
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  parts.push_back(input.leaf());
  return items_verbatim(moorage::move(attrs), parts);
}

// ---- the macro's own item grammar ---------------------------------------

// An item the macro's grammar reads, parsed again from `start` (before its
// attributes) with that grammar; `input` moves past it.
Result<Node> items_parse_shared(ParseStream& input, ParseStream start, ParseFn parse) {
  MOORAGE_TRY_ASSIGN(Node item, parse(start));
  input.advance_to(start);
  return item;
}

Result<Node> items_parse_assoc(ParseStream& input) {
  return parse_assoc_item(input, false);
}

// A node of `kind` with the children of `item`.
Node items_renamed(NodeKind kind, Node item) {
  Node renamed(kind);
  renamed.children() = moorage::move(item.children());
  return renamed;
}

Result<Node> items_parse_after_vis(ParseStream& input, const ParseStream& start, Vec<Node> attrs,
                                   Node vis) {
  if (items_peek_qualified_fn(input)) return items_parse_shared(input, start, items_parse_assoc);
  if (input.peek_ident(kw::const_) && !input.peek_group(Delimiter::Brace, 1)) {
    MOORAGE_TRY_ASSIGN(Node item, items_parse_shared(input, start, items_parse_assoc));
    return items_renamed(NodeKind::ItemConst, moorage::move(item));
  }
  if (input.peek_ident(kw::static_))
    return items_parse_static(input, moorage::move(attrs), moorage::move(vis));
  if (input.peek_ident(kw::struct_) || input.peek_ident(kw::enum_) ||
      (input.peek_ident(kw::union_) && input.peek_plain_ident(1))) {
    return items_parse_shared(input, start, parse_derive_input);
  }
  if (items_peek_impl(input)) return items_parse_impl(input, moorage::move(attrs), vis);
  if (input.peek_ident(kw::mod) || (input.peek_ident(kw::unsafe) && input.peek_ident(kw::mod, 1))) {
    return items_parse_mod(input, moorage::move(attrs), moorage::move(vis));
  }
  if (items_peek_trait(input))
    return items_parse_trait(input, moorage::move(attrs), moorage::move(vis));
  if (input.peek_ident(kw::extern_) && input.peek_ident(kw::crate, 1)) {
    return items_parse_extern_crate(input, moorage::move(attrs), moorage::move(vis));
  }
  if (items_peek_foreign_mod(input)) {
    return items_parse_foreign_mod(input, moorage::move(attrs), moorage::move(vis));
  }
  if (input.peek_ident(kw::use))
    return items_parse_use(input, moorage::move(attrs), moorage::move(vis));
  if (input.peek_ident(kw::type)) {
    // A type alias has the grammar of an associated type.
    MOORAGE_TRY_ASSIGN(Node item, items_parse_shared(input, start, items_parse_assoc));
    return items_to_verbatim(moorage::move(item));
  }
  if (input.peek_ident(kw::macro) && input.peek_plain_ident(1)) {
    return items_parse_macro2(input, moorage::move(attrs), moorage::move(vis));
  }
  if (peek_macro_call(input)) return items_parse_shared(input, start, items_parse_assoc);
  return input.error_expected("item");
}

// ---- the hooks ----------------------------------------------------------------

Result<Node> items_hook_type(ParseStream& input) {
  const InvisibleScope scope(input);
  return parse_type(input);
}

Result<Node> items_hook_type_no_bounds(ParseStream& input) {
  const InvisibleScope scope(input);
  return parse_type_no_bounds(input);
}

Result<Node> items_hook_bounds(ParseStream& input) {
  const InvisibleScope scope(input);
  Node bounds(NodeKind::Verbatim);
  MOORAGE_TRY(parse_bounds(input, bounds.children()));
  return bounds;
}

Result<Node> items_hook_expr(ParseStream& input) {
  const InvisibleScope scope(input);
  return parse_expr(input);
}

Result<Node> items_hook_expr_no_struct(ParseStream& input) {
  const InvisibleScope scope(input);
  return parse_expr_no_struct(input);
}

// Function parameters take no top-level alternatives: `fn f(A | B: u8)`
// needs parentheses.
Result<Node> items_hook_pat(ParseStream& input) {
  const InvisibleScope scope(input);
  return parse_pat_no_top_alt(input);
}

Result<Node> items_hook_block(ParseStream& input) {
  const InvisibleScope scope(input);
  return parse_block(input);
}

Result<Node> items_hook_trait_path(ParseStream& input) {
  const InvisibleScope scope(input);
  return parse_path(input, PathStyle::Type);
}

Result<Node> items_hook_binder(ParseStream& input) {
  const InvisibleScope scope(input);
  return parse_bound_lifetimes(input);
}

bool items_peek_literal(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  return tree != nullptr &&
         (tree->is_literal() || tree->is_ident(kw::true_) || tree->is_ident(kw::false_));
}

// The default of a const parameter: a literal, a negative literal, a block,
// or a name (parsed as a type, as a const argument naming a constant is).
Result<Node> items_hook_const_arg(ParseStream& input) {
  const InvisibleScope scope(input);
  if (input.peek_group(Delimiter::Brace)) {
    MOORAGE_TRY_ASSIGN(Node block, parse_block(input));
    Node expr(NodeKind::ExprBlock);
    expr.children().push_back(moorage::move(block));
    return expr;
  }
  if (items_peek_literal(input, 0)) {
    Node lit(NodeKind::ExprLit);
    lit.children().push_back(input.leaf());
    return lit;
  }
  if (input.peek_punct("-") && items_peek_literal(input, 1)) {
    Node expr(NodeKind::ExprUnary);
    expr.children().push_back(input.leaf());
    Node lit(NodeKind::ExprLit);
    lit.children().push_back(input.leaf());
    expr.children().push_back(moorage::move(lit));
    return expr;
  }
  return parse_type(input);
}

// A whole parse under one InvisibleScope: no group is tried twice as the
// same construct anywhere in it.
Result<Node> items_whole(ParseStream& input, ParseFn parse) {
  const InvisibleScope scope(input);
  return parse(input);
}

}  // namespace

const Grammar& full_grammar() {
  static constexpr Grammar grammar{
      items_hook_type,
      items_hook_type_no_bounds,
      items_hook_bounds,
      items_hook_expr,
      items_hook_expr_no_struct,
      items_hook_pat,
      items_hook_block,
      items_hook_trait_path,
      items_hook_binder,
      items_hook_const_arg,
      items_whole,
  };
  return grammar;
}

Result<Node> parse_item(ParseStream& input) {
  const ParseStream start = input.fork();
  Vec<Node> attrs;
  MOORAGE_TRY(parse_outer_attributes(input, attrs));
  MOORAGE_TRY_ASSIGN(Node vis, parse_visibility(input));
  return items_parse_after_vis(input, start, moorage::move(attrs), moorage::move(vis));
}

Result<Node> parse_file(ParseStream& input) {
  Node file(NodeKind::File);
  MOORAGE_TRY(parse_inner_attributes(input, file.children()));
  while (!input.empty()) {
    MOORAGE_TRY_ASSIGN(Node item, parse_item(input));
    file.children().push_back(moorage::move(item));
  }
  return file;
}

}  // namespace moorage::syntax

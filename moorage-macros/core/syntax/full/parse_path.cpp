// Paths, qualified paths, lifetimes and generic arguments.
//
// A path is read the same way wherever it stands; only whether `<` opens
// generic arguments differs (PathStyle). Generic arguments are where most of
// the subtlety lives: `>>` and `>=` arrive as separate `>` puncts, so every
// `>` closes one list, and a binding `Item = T` is only recognised once its
// name has been read as a type, so that only a macro fragment (which may be
// a type or a const expression) is ever tried two ways.
#include <utility>

#include "syntax/parse.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenTree;

namespace {

// Keywords that name a path segment instead of refusing one. `try` is a
// keyword only from 2018 on; 2015 code names modules with it, and the
// compiler has judged the input by its own edition already.
bool path_is_segment_keyword(std::string_view text) {
  return text == "self" || text == "super" || text == "crate" || text == "Self" || text == "try";
}

// The n-th token can name a path segment: an identifier that is no keyword
// (raw identifiers and `$crate` are fine), or a segment keyword. `_` names
// nothing.
bool path_peek_segment(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  if (tree == nullptr || !tree->is_ident()) return false;
  if (tree->is_raw()) return true;
  if (tree->is_ident("_")) return false;
  return !is_keyword(tree->text()) || path_is_segment_keyword(tree->text());
}

Result<Node> path_parse_segment_ident(ParseStream& input) {
  if (path_peek_segment(input, 0)) return input.leaf();
  if (input.peek_ident("_")) return input.error("expected identifier, found `_`");
  return input.parse_ident();
}

// `::<` at the n-th token: the turbofish, which opens arguments in every
// style but Mod.
bool path_peek_turbofish(const ParseStream& input, std::size_t n) {
  const TokenTree* after = input.peek(n + 2);
  return input.peek_punct("::", n) && after != nullptr && after->is_punct('<');
}

bool path_peek_args(const ParseStream& input, PathStyle style) {
  switch (style) {
    case PathStyle::Mod:
      return false;
    case PathStyle::Expr:
      return path_peek_turbofish(input, 0);
    case PathStyle::Type:
      // `<=` never opens a list: no argument starts with `=`.
      return (input.peek_punct("<") && !input.peek_punct("<=")) || path_peek_turbofish(input, 0);
  }
  return false;
}

// `-> Type` after `Fn(...)`: the type takes no `+`, so that
// `dyn Fn() -> u8 + Send` bounds the trait object, not the return type.
Result<Node> path_parse_fn_return(ParseStream& input) {
  Node ret(NodeKind::ReturnType);
  if (!input.eat_punct("->", ret.children())) return ret;
  MOORAGE_TRY_ASSIGN(Node ty, parse_type_no_bounds(input));
  ret.children().push_back(std::move(ty));
  return ret;
}

// `(A, B) -> C` after a segment name in a type.
Result<Node> path_parse_parenthesized_args(ParseStream& input) {
  Node args(NodeKind::ParenthesizedArgs);
  const TokenTree& group = input.advance();
  ParseStream inner = input.enter(group);
  std::vector<Node> items;
  while (!inner.empty()) {
    MOORAGE_TRY_ASSIGN(Node ty, parse_type(inner));
    items.push_back(std::move(ty));
    if (inner.empty()) break;
    MOORAGE_TRY(inner.expect_punct(",", items));
  }
  args.children().push_back(Node::group(group, std::move(items)));
  MOORAGE_TRY_ASSIGN(Node ret, path_parse_fn_return(input));
  args.children().push_back(std::move(ret));
  return args;
}

Result<Node> path_parse_segment(ParseStream& input, PathStyle style) {
  Node segment(NodeKind::PathSegment);
  MOORAGE_TRY_ASSIGN(Node ident, path_parse_segment_ident(input));
  segment.children().push_back(std::move(ident));
  if (path_peek_args(input, style)) {
    MOORAGE_TRY_ASSIGN(Node args, parse_angle_bracketed_args(input));
    segment.children().push_back(std::move(args));
  } else if (style == PathStyle::Type && input.peek_group(Delimiter::Parenthesis)) {
    MOORAGE_TRY_ASSIGN(Node args, path_parse_parenthesized_args(input));
    segment.children().push_back(std::move(args));
  }
  return segment;
}

// A literal const argument: `3`, `true`, `'c'`.
Node path_expr_lit(ParseStream& input) {
  Node lit(NodeKind::ExprLit);
  lit.children().push_back(input.leaf());
  return lit;
}

bool path_peek_literal(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  return tree != nullptr &&
         (tree->is_literal() || tree->is_ident("true") || tree->is_ident("false"));
}

// The expression forms a const argument can take unbraced. They are built
// here rather than by the expression parser, which would read the closing
// `>` as a comparison.
Result<Node> path_parse_const_arg(ParseStream& input) {
  if (input.peek_group(Delimiter::Brace)) {
    MOORAGE_TRY_ASSIGN(Node block, parse_block(input));
    Node expr(NodeKind::ExprBlock);
    expr.children().push_back(std::move(block));
    return expr;
  }
  if (input.peek_punct("-")) {
    Node expr(NodeKind::ExprUnary);
    expr.children().push_back(input.leaf());
    expr.children().push_back(path_expr_lit(input));
    return expr;
  }
  return path_expr_lit(input);
}

// The content of the invisible group `group` (the next token), parsed with
// `parse` and used up, as the group node; an error at the group otherwise.
Result<Node> path_parse_invisible(ParseStream& input, ParseFn parse, std::string_view what) {
  const TokenTree& group = *input.peek();
  ParseStream inner = input.enter(group);
  Result<Node> content = parse(inner);
  if (!content.ok() || !inner.empty()) return input.error_expected(what);
  input.advance();
  std::vector<Node> children;
  children.push_back(std::move(*content));
  return Node::group(group, std::move(children));
}

// Whether `stream` holds an invisible group at any depth. Past the depth
// limit the answer is yes: the worst that costs is a fragment not tried as
// an expression, where the parse would have failed on depth anyway.
bool path_holds_invisible(const token::TokenStream& stream, std::size_t depth) {
  if (depth > max_parse_depth) return true;
  for (const TokenTree& tree : stream) {
    if (tree.is_group(Delimiter::None)) return true;
    if (tree.is_group() && path_holds_invisible(tree.stream(), depth + 1)) return true;
  }
  return false;
}

// A `$t:ty` or `$e:expr` fragment as an argument: a type if it reads as one,
// an expression (a const argument) otherwise.
//
// The second attempt is only made when no fragment hides inside this one
// (fragments forwarded whole, `$($($e))`, are looked through): each attempt
// at an outer fragment would try every inner one both ways again, and deep
// nesting would take exponential time.
Result<Node> path_parse_invisible_arg(ParseStream& input) {
  ParseStream fork = input.fork();
  Result<Node> ty = parse_type(fork);
  if (ty.ok()) {
    input.advance_to(fork);
    return ty;
  }
  const token::TokenStream* content = &input.peek()->stream();
  while (content->size() == 1 && (*content)[0].is_group(Delimiter::None)) {
    content = &(*content)[0].stream();
  }
  if (path_holds_invisible(*content, 0)) return std::move(ty).error();
  Result<Node> group = path_parse_invisible(input, parse_expr, "type");
  if (!group.ok()) return std::move(ty).error();
  Node expr(NodeKind::ExprGroup);
  expr.children().push_back(std::move(*group));
  return expr;
}

// The segment of `ty` when it is a bare name, with or without angle
// arguments: what a binding `Item<'a> = T` or a constraint `Item: B` reads
// as until its `=` or `:` shows up.
Node* path_binding_segment(Node& ty) {
  if (!ty.is(NodeKind::TypePath) || ty.children().size() != 1) return nullptr;
  Node& path = ty.children()[0];
  if (!path.is(NodeKind::Path) || path.children().size() != 1) return nullptr;
  Node& segment = path.children()[0];
  if (!segment.is(NodeKind::PathSegment)) return nullptr;
  const Node& name = segment.children()[0];
  if (!name.is_leaf() || !name.token().is_ident()) return nullptr;
  if (!name.token().is_raw() && is_keyword(name.token().text())) return nullptr;
  if (segment.children().size() == 2 && !segment.children()[1].is(NodeKind::AngleBracketedArgs)) {
    return nullptr;
  }
  return &segment;
}

Result<Node> path_parse_generic_arg(ParseStream& input) {
  // Nested arguments recurse through here even where no type is parsed.
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  Node arg(NodeKind::GenericArg);
  std::vector<Node>& children = arg.children();
  if (input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    children.push_back(std::move(lifetime));
    return arg;
  }
  if (path_peek_literal(input, 0) || input.peek_group(Delimiter::Brace) ||
      (input.peek_punct("-") && path_peek_literal(input, 1))) {
    MOORAGE_TRY_ASSIGN(Node expr, path_parse_const_arg(input));
    children.push_back(std::move(expr));
    return arg;
  }
  if (input.peek_group(Delimiter::None)) {
    MOORAGE_TRY_ASSIGN(Node value, path_parse_invisible_arg(input));
    children.push_back(std::move(value));
    return arg;
  }
  MOORAGE_TRY_ASSIGN(Node ty, parse_type(input));
  const bool binding = input.peek_punct("=") && !input.peek_punct("==");
  const bool constraint = input.peek_punct(":") && !input.peek_punct("::");
  Node* segment = binding || constraint ? path_binding_segment(ty) : nullptr;
  if (segment == nullptr) {
    children.push_back(std::move(ty));
    return arg;
  }
  for (Node& piece : segment->children())
    children.push_back(std::move(piece));
  children.push_back(input.leaf());
  if (binding) {
    MOORAGE_TRY_ASSIGN(Node value, parse_type(input));
    children.push_back(std::move(value));
  } else {
    MOORAGE_TRY(parse_bounds(input, children));
  }
  return arg;
}

Result<Node> path_parse_type_style(ParseStream& input) {
  return parse_path(input, PathStyle::Type);
}
Result<Node> path_parse_expr_style(ParseStream& input) {
  return parse_path(input, PathStyle::Expr);
}
Result<Node> path_parse_mod_style(ParseStream& input) {
  return parse_path(input, PathStyle::Mod);
}

ParseFn path_parser_for(PathStyle style) {
  switch (style) {
    case PathStyle::Type:
      return path_parse_type_style;
    case PathStyle::Expr:
      return path_parse_expr_style;
    case PathStyle::Mod:
      return path_parse_mod_style;
  }
  return path_parse_type_style;
}

}  // namespace

Result<Node> parse_path(ParseStream& input, PathStyle style) {
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  Node path(NodeKind::Path);
  if (input.peek_group(Delimiter::None)) {
    // A `$p:path` fragment; it cannot be extended from outside.
    MOORAGE_TRY_ASSIGN(Node group, path_parse_invisible(input, path_parser_for(style), "path"));
    path.children().push_back(std::move(group));
    return path;
  }
  input.eat_punct("::", path.children());
  for (;;) {
    MOORAGE_TRY_ASSIGN(Node segment, path_parse_segment(input, style));
    path.children().push_back(std::move(segment));
    if (!input.peek_punct("::")) break;
    // A module path leaves `::*` and `::{...}` to the `use` tree around it;
    // elsewhere `::` promises another segment.
    if (style == PathStyle::Mod && !path_peek_segment(input, 2)) break;
    input.eat_punct("::", path.children());
  }
  return path;
}

Status parse_qpath(ParseStream& input, PathStyle style, std::vector<Node>& into) {
  if (!input.peek_punct("<")) {
    MOORAGE_TRY_ASSIGN(Node path, parse_path(input, style));
    into.push_back(std::move(path));
    return token::Ok{};
  }
  Node qself(NodeKind::QSelf);
  std::vector<Node>& children = qself.children();
  children.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node self_type, parse_type(input));
  children.push_back(std::move(self_type));
  if (input.eat_keyword("as", children)) {
    MOORAGE_TRY_ASSIGN(Node trait, parse_path(input, PathStyle::Type));
    children.push_back(std::move(trait));
    MOORAGE_TRY(input.expect_punct(">", children));
  } else if (!input.eat_punct(">", children)) {
    Lookahead lookahead(input);
    lookahead.peek_ident("as");
    lookahead.peek_punct(">");
    return lookahead.error();
  }
  if (!input.peek_punct("::")) return input.error_expected("`::`");
  MOORAGE_TRY_ASSIGN(Node path, parse_path(input, style));
  into.push_back(std::move(qself));
  into.push_back(std::move(path));
  return token::Ok{};
}

Result<Node> parse_lifetime(ParseStream& input) {
  if (!input.peek_lifetime()) return input.error_expected("lifetime");
  Node lifetime(NodeKind::Lifetime);
  const TokenTree& first = *input.peek();
  if (first.is_group(Delimiter::None)) {
    // A `$l:lifetime` fragment: peek_lifetime saw exactly `'` and a name
    // inside, so the content needs no parse of its own.
    ParseStream inner = input.enter(first);
    Node content(NodeKind::Lifetime);
    content.children().push_back(inner.leaf());
    content.children().push_back(inner.leaf());
    std::vector<Node> children;
    children.push_back(std::move(content));
    lifetime.children().push_back(Node::group(input.advance(), std::move(children)));
    return lifetime;
  }
  lifetime.children().push_back(input.leaf());
  lifetime.children().push_back(input.leaf());
  return lifetime;
}

Result<Node> parse_angle_bracketed_args(ParseStream& input) {
  Node args(NodeKind::AngleBracketedArgs);
  std::vector<Node>& children = args.children();
  input.eat_punct("::", children);
  MOORAGE_TRY(input.expect_punct("<", children));
  // Any `>` closes, joint or not: `Vec<Vec<u8>>` and `Vec<u8>=` both end
  // their lists at a `>` glued to what follows.
  while (!input.peek_punct(">")) {
    MOORAGE_TRY_ASSIGN(Node arg, path_parse_generic_arg(input));
    children.push_back(std::move(arg));
    if (input.peek_punct(">")) break;
    if (!input.eat_punct(",", children)) {
      Lookahead lookahead(input);
      lookahead.peek_punct(",");
      lookahead.peek_punct(">");
      return lookahead.error();
    }
  }
  children.push_back(input.leaf());
  return args;
}

}  // namespace moorage::syntax

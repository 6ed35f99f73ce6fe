// Paths, qualified paths, generic arguments and bounds.
//
// A path is read the same way wherever it stands; only whether `<` opens
// generic arguments differs (PathStyle). Generic arguments are where most of
// the subtlety lives: `>>` and `>=` arrive as separate `>` puncts, so every
// `>` closes one list, and a binding `Item = T` is only recognised once its
// name has been read as a type.
#include "syntax/full/internal.h"
#include "syntax/full/parse_full.h"
#include "token/keywords.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenTree;

namespace {

// The n-th token can name a path segment: an identifier that is no keyword
// (raw identifiers and `$crate` are fine), or one of the keywords a path may
// start with. `_` names nothing.
bool path_peek_segment(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  if (tree == nullptr || !tree->is_ident()) return false;
  if (tree->is_raw()) return true;
  if (tree->is_ident(kw::underscore)) return false;
  return !is_keyword(tree->text()) || is_path_keyword(tree->text());
}

Result<Node> path_parse_segment_ident(ParseStream& input) {
  if (path_peek_segment(input, 0)) return input.leaf();
  if (input.peek_ident(kw::underscore)) return input.error("expected identifier, found `_`");
  return input.parse_ident();
}

// `::<` at the n-th token: the turbofish, which opens arguments in every
// style but Mod.
bool path_peek_turbofish(const ParseStream& input, std::size_t n) {
  return input.peek_punct("::", n) && input.peek_punct("<", n + 2);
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

Error path_expected_comma_or_close(const ParseStream& input) {
  Lookahead lookahead(input);
  lookahead.peek_punct(",");
  lookahead.peek_punct(">");
  return lookahead.error();
}

// `(A, B) -> C` after a segment name in a type. The return type takes no
// `+`, so that `dyn Fn() -> u8 + Send` bounds the trait object, not the
// return type.
Result<Node> path_parse_parenthesized_args(ParseStream& input) {
  MOORAGE_DEPTH_GUARD(input);
  Node args(NodeKind::ParenthesizedArgs);
  MOORAGE_TRY_ASSIGN(Node types, parse_comma_group(input, parse_type));
  args.children().push_back(moorage::move(types));
  Node ret(NodeKind::ReturnType);
  if (input.eat_punct("->", ret.children())) {
    MOORAGE_TRY_ASSIGN(Node ty, parse_type_no_bounds(input));
    ret.children().push_back(moorage::move(ty));
  }
  args.children().push_back(moorage::move(ret));
  return args;
}

Result<Node> path_parse_segment(ParseStream& input, PathStyle style) {
  Node segment(NodeKind::PathSegment);
  MOORAGE_TRY_ASSIGN(Node ident, path_parse_segment_ident(input));
  segment.children().push_back(moorage::move(ident));
  if (path_peek_args(input, style)) {
    MOORAGE_TRY_ASSIGN(Node args, parse_angle_bracketed_args(input));
    segment.children().push_back(moorage::move(args));
  } else if (style == PathStyle::Type && input.peek_group(Delimiter::Parenthesis)) {
    MOORAGE_TRY_ASSIGN(Node args, path_parse_parenthesized_args(input));
    segment.children().push_back(moorage::move(args));
  }
  return segment;
}

bool path_peek_literal(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  return tree != nullptr &&
         (tree->is_literal() || tree->is_ident(kw::true_) || tree->is_ident(kw::false_));
}

Node path_expr_lit(ParseStream& input) {
  Node lit(NodeKind::ExprLit);
  lit.children().push_back(input.leaf());
  return lit;
}

// The expression forms a const argument takes unbraced: `3`, `-1`, `true`,
// `{ N + 1 }`. They are built here rather than by the expression parser,
// which would read the closing `>` as a comparison.
Result<Node> path_parse_const_arg(ParseStream& input) {
  if (input.peek_group(Delimiter::Brace)) {
    MOORAGE_TRY_ASSIGN(Node block, parse_block(input));
    Node expr(NodeKind::ExprBlock);
    expr.children().push_back(moorage::move(block));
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

// A `$t:ty` or `$e:expr` fragment as a whole argument: a type if its
// content is one, else an expression (a const argument).
Result<Node> path_parse_invisible_arg(ParseStream& input) {
  Result<Node> ty = parse_invisible(input, parse_type, GroupAs::Type);
  if (ty.ok() || ty.error().kind() == Error::Kind::TooDeep) {
    if (!ty.ok()) return moorage::move(ty).error();
    Node group(NodeKind::TypeGroup);
    group.children().push_back(*moorage::move(ty));
    return group;
  }
  MOORAGE_TRY_ASSIGN(Node expr, parse_invisible(input, parse_expr, GroupAs::Expr));
  Node group(NodeKind::ExprGroup);
  group.children().push_back(moorage::move(expr));
  return group;
}

// The segment of `ty` when it is a bare name, with or without angle
// arguments: what a binding `Item<'a> = T` or a constraint `Item: B` reads
// as until its `=` or `:` shows up.
Node* path_binding_segment(Node& ty) {
  if (!ty.is(NodeKind::TypePath) || ty.children().size() != 1) return nullptr;
  Node& path = ty.at(0);
  if (!path.is(NodeKind::Path) || path.children().size() != 1) return nullptr;
  Node& segment = path.at(0);
  if (!segment.is(NodeKind::PathSegment)) return nullptr;
  const Node& name = segment.at(0);
  if (!name.is_leaf() || !name.token().is_ident()) return nullptr;
  if (!name.token().is_raw() && is_keyword(name.token().text())) return nullptr;
  if (segment.children().size() == 2 && !segment.at(1).is(NodeKind::AngleBracketedArgs)) {
    return nullptr;
  }
  return &segment;
}

// A type as a generic argument, or the binding `Item = T` or constraint
// `Item: Bound` that it turns out to name.
Result<Node> path_parse_type_arg(ParseStream& input, bool through) {
  Node arg(NodeKind::GenericArg);
  Vec<Node>& children = arg.children();
  MOORAGE_TRY_ASSIGN(Node ty, through ? parse_type_through(input) : parse_type(input));
  const bool binding = input.peek_punct("=") && !input.peek_punct("==");
  const bool constraint = input.peek_punct(":") && !input.peek_punct("::");
  Node* segment = binding || constraint ? path_binding_segment(ty) : nullptr;
  if (segment == nullptr) {
    children.push_back(moorage::move(ty));
    return arg;
  }
  for (Node& piece : segment->children())
    children.push_back(moorage::move(piece));
  children.push_back(input.leaf());
  if (binding) {
    MOORAGE_TRY_ASSIGN(Node value, parse_type(input));
    children.push_back(moorage::move(value));
  } else {
    MOORAGE_TRY(parse_bounds(input, children));
  }
  return arg;
}

// One of the forms that are not a type, as the only child of a GenericArg.
Result<Node> path_wrap_arg(Result<Node> value) {
  MOORAGE_TRY_ASSIGN(Node node, moorage::move(value));
  Node arg(NodeKind::GenericArg);
  arg.children().push_back(moorage::move(node));
  return arg;
}

// A fragment as an argument: a whole type or expression keeps its group;
// anything else reads through it.
Result<Node> path_parse_group_arg(ParseStream& input) {
  Result<Node> group = path_parse_invisible_arg(input);
  if (group.ok() || group.error().kind() == Error::Kind::TooDeep) {
    return path_wrap_arg(moorage::move(group));
  }
  return path_parse_type_arg(input, true);
}

Result<Node> path_parse_generic_arg(ParseStream& input) {
  if (input.peek_lifetime()) return path_wrap_arg(parse_lifetime(input));
  if (input.peek_invisible() != nullptr) return path_parse_group_arg(input);
  if (path_peek_literal(input, 0) || input.peek_group(Delimiter::Brace) ||
      (input.peek_punct("-") && path_peek_literal(input, 1))) {
    return path_wrap_arg(path_parse_const_arg(input));
  }
  return path_parse_type_arg(input, false);
}

// The n-th token can start the path of a bound.
bool path_peek_bound_path(const ParseStream& input, std::size_t n) {
  return input.peek_punct("::", n) || path_peek_segment(input, n);
}

// `use<'a, T, Self>`: the names an opaque type captures.
Result<Node> path_parse_use_bound(ParseStream& input, Node bound) {
  Vec<Node>& children = bound.children();
  children.push_back(input.leaf());  // `use`
  MOORAGE_TRY(input.expect_punct("<", children));
  while (!input.peek_punct(">")) {
    if (input.peek_lifetime()) {
      MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
      children.push_back(moorage::move(lifetime));
    } else if (input.peek_ident(kw::self_type)) {
      children.push_back(input.leaf());
    } else {
      const TokenTree* tree = input.peek();
      if (tree == nullptr || !tree->is_ident()) {
        return input.error_expected("lifetime or identifier");
      }
      MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
      children.push_back(moorage::move(name));
    }
    if (input.peek_punct(">")) break;
    if (!input.eat_punct(",", children)) return path_expected_comma_or_close(input);
  }
  children.push_back(input.leaf());
  return bound;
}

}  // namespace

Result<Node> parse_path(ParseStream& input, PathStyle style) {
  Node path(NodeKind::Path);
  input.eat_punct("::", path.children());
  for (;;) {
    MOORAGE_TRY_ASSIGN(Node segment, path_parse_segment(input, style));
    path.children().push_back(moorage::move(segment));
    if (!input.peek_punct("::")) break;
    // A module path leaves `::*` and `::{...}` to the `use` tree around it;
    // elsewhere `::` promises another segment.
    if (style == PathStyle::Mod && !path_peek_segment(input, 2)) break;
    input.eat_punct("::", path.children());
  }
  return path;
}

namespace {

// `<T as Tr>::a::b` or `<T>::a`: a qualified self and the path after it.
Status path_parse_qself(ParseStream& input, PathStyle style, Vec<Node>& into) {
  // `<<T as A>::B as C>::D` nests types without any other construct.
  MOORAGE_DEPTH_GUARD(input);
  Node qself(NodeKind::QSelf);
  Vec<Node>& children = qself.children();
  children.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node self_type, parse_type(input));
  children.push_back(moorage::move(self_type));
  if (input.eat_keyword(kw::as, children)) {
    MOORAGE_TRY_ASSIGN(Node trait, parse_path(input, PathStyle::Type));
    children.push_back(moorage::move(trait));
    MOORAGE_TRY(input.expect_punct(">", children));
  } else if (!input.eat_punct(">", children)) {
    Lookahead lookahead(input);
    lookahead.peek_ident(kw::as);
    lookahead.peek_punct(">");
    return lookahead.error();
  }
  if (!input.peek_punct("::")) return input.error_expected("`::`");
  MOORAGE_TRY_ASSIGN(Node path, parse_path(input, style));
  into.push_back(moorage::move(qself));
  into.push_back(moorage::move(path));
  return token::Ok{};
}

}  // namespace

Status parse_qpath(ParseStream& input, PathStyle style, Vec<Node>& into) {
  if (input.peek_punct("<")) return path_parse_qself(input, style, into);
  MOORAGE_TRY_ASSIGN(Node path, parse_path(input, style));
  into.push_back(moorage::move(path));
  return token::Ok{};
}

Result<Node> parse_angle_bracketed_args(ParseStream& input) {
  MOORAGE_DEPTH_GUARD(input);
  Node args(NodeKind::AngleBracketedArgs);
  Vec<Node>& children = args.children();
  input.eat_punct("::", children);
  MOORAGE_TRY(input.expect_punct("<", children));
  // Any `>` closes, joint or not: `Vec<Vec<u8>>` and `Vec<u8>=` both end
  // their lists at a `>` glued to what follows.
  while (!input.peek_punct(">")) {
    MOORAGE_TRY_ASSIGN(Node arg, path_parse_generic_arg(input));
    children.push_back(moorage::move(arg));
    if (input.peek_punct(">")) break;
    if (!input.eat_punct(",", children)) return path_expected_comma_or_close(input);
  }
  children.push_back(input.leaf());
  return args;
}

Result<Node> parse_bound(ParseStream& input) {
  Node bound(NodeKind::Bound);
  Vec<Node>& children = bound.children();
  if (input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    children.push_back(moorage::move(lifetime));
    return bound;
  }
  if (input.peek_group(Delimiter::Parenthesis)) {
    MOORAGE_DEPTH_GUARD(input);
    const TokenTree& group = *input.peek();
    ParseStream inner = input.enter();
    MOORAGE_TRY_ASSIGN(Node content, parse_bound(inner));
    MOORAGE_TRY(inner.expect_end());
    Vec<Node> items;
    items.push_back(moorage::move(content));
    children.push_back(Node::group(group, moorage::move(items)));
    return bound;
  }
  if (input.peek_ident(kw::use) && input.peek_punct("<", 1)) {
    return path_parse_use_bound(input, moorage::move(bound));
  }
  if (input.eat_punct("~", children)) {
    MOORAGE_TRY(input.expect_keyword(kw::const_, children));
  } else if (input.peek_ident(kw::const_) && !input.peek_punct("::", 1)) {
    // `const Trait` without the tilde is the newer spelling of the same
    // nightly feature.
    children.push_back(input.leaf());
  }
  if (children.empty()) input.eat_punct("?", children);
  if (input.peek_ident(kw::for_) && input.peek_punct("<", 1)) {
    MOORAGE_TRY_ASSIGN(Node binder, parse_bound_lifetimes(input));
    children.push_back(moorage::move(binder));
  }
  if (!path_peek_bound_path(input, 0)) {
    return input.error_expected(children.empty() ? "trait or lifetime" : "trait");
  }
  MOORAGE_TRY_ASSIGN(Node path, parse_path(input, PathStyle::Type));
  children.push_back(moorage::move(path));
  return bound;
}

bool peek_bound(const ParseStream& input, std::size_t n) {
  if (input.peek_lifetime(n) || input.peek_group(Delimiter::Parenthesis, n)) return true;
  if (input.peek_punct("?", n) || input.peek_punct("~", n)) return true;
  if ((input.peek_ident(kw::for_, n) || input.peek_ident(kw::use, n)) &&
      input.peek_punct("<", n + 1)) {
    return true;
  }
  if (input.peek_ident(kw::const_, n) && !input.peek_punct("::", n + 1)) return true;
  return path_peek_bound_path(input, n);
}

Status parse_bounds(ParseStream& input, Vec<Node>& into) {
  MOORAGE_TRY_ASSIGN(Node first, parse_bound(input));
  into.push_back(moorage::move(first));
  while (input.eat_punct("+", into)) {
    if (!peek_bound(input)) break;
    MOORAGE_TRY_ASSIGN(Node bound, parse_bound(input));
    into.push_back(moorage::move(bound));
  }
  return token::Ok{};
}

Result<Node> parse_bound_lifetimes(ParseStream& input) {
  Node binder(NodeKind::BoundLifetimes);
  Vec<Node>& children = binder.children();
  MOORAGE_TRY(input.expect_keyword(kw::for_, children));
  MOORAGE_TRY(input.expect_punct("<", children));
  while (!input.peek_punct(">")) {
    Node param(NodeKind::LifetimeParam);
    MOORAGE_TRY(parse_outer_attributes(input, param.children()));
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    param.children().push_back(moorage::move(lifetime));
    if (input.eat_punct(":", param.children())) {
      while (input.peek_lifetime()) {
        MOORAGE_TRY_ASSIGN(Node bound, parse_lifetime(input));
        param.children().push_back(moorage::move(bound));
        if (!input.eat_punct("+", param.children())) break;
      }
    }
    children.push_back(moorage::move(param));
    if (input.peek_punct(">")) break;
    if (!input.eat_punct(",", children)) return path_expected_comma_or_close(input);
  }
  children.push_back(input.leaf());
  return binder;
}

}  // namespace moorage::syntax

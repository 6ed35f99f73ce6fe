// Generic parameters, where clauses and bounds.
#include <utility>

#include "syntax/parse.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenTree;

namespace {

// The next token can name the first segment of a path (a bound's trait, a
// type in a predicate).
bool generics_peek_path_start(const ParseStream& input) {
  const TokenTree* tree = input.peek();
  if (tree == nullptr) return false;
  if (tree->is_group(Delimiter::None) || input.peek_punct("::")) return true;
  if (!tree->is_ident() || tree->is_ident("_")) return false;
  if (tree->is_raw() || !is_keyword(tree->text())) return true;
  return tree->is_ident("self") || tree->is_ident("super") || tree->is_ident("crate") ||
         tree->is_ident("Self");
}

// The next token can start a where predicate: a lifetime, a `for<...>`
// binder, or a type. What ends a where clause (`{`, `;`, `=`, the end)
// cannot.
bool generics_peek_predicate(const ParseStream& input) {
  const TokenTree* tree = input.peek();
  if (tree == nullptr) return false;
  if (input.peek_lifetime() || generics_peek_path_start(input)) return true;
  if (tree->is_group()) return !tree->is_group(Delimiter::Brace);
  if (tree->is_punct()) {
    switch (tree->punct_char()) {
      case '<':
      case '&':
      case '*':
      case '!':
        return true;
      default:
        return false;
    }
  }
  static constexpr std::string_view type_keywords[] = {"for",  "fn",  "unsafe", "extern",
                                                       "impl", "dyn", "_"};
  for (std::string_view keyword : type_keywords) {
    if (tree->is_ident(keyword)) return true;
  }
  return false;
}

// Lifetime (`+` Lifetime)* `+`?, possibly none: the bounds of a lifetime.
Status generics_parse_lifetime_bounds(ParseStream& input, std::vector<Node>& into) {
  while (input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    into.push_back(std::move(lifetime));
    if (!input.eat_punct("+", into)) break;
  }
  return token::Ok{};
}

// `:` and the bounds after it, which may be none.
Status generics_parse_colon_bounds(ParseStream& input, std::vector<Node>& into) {
  if (!input.eat_punct(":", into)) return token::Ok{};
  if (!peek_bound(input)) return token::Ok{};
  return parse_bounds(input, into);
}

Result<Node> generics_parse_lifetime_param(ParseStream& input, std::vector<Node> attrs) {
  Node param(NodeKind::LifetimeParam);
  param.children() = std::move(attrs);
  MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
  param.children().push_back(std::move(lifetime));
  if (input.eat_punct(":", param.children())) {
    MOORAGE_TRY(generics_parse_lifetime_bounds(input, param.children()));
  }
  return param;
}

bool generics_peek_literal(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  return tree != nullptr &&
         (tree->is_literal() || tree->is_ident("true") || tree->is_ident("false"));
}

// The default of a const parameter: a literal, a negative literal, a block,
// or a name (parsed as a type, as a const argument naming a constant is).
Result<Node> generics_parse_const_default(ParseStream& input) {
  if (input.peek_group(Delimiter::Brace)) {
    MOORAGE_TRY_ASSIGN(Node block, parse_block(input));
    Node expr(NodeKind::ExprBlock);
    expr.children().push_back(std::move(block));
    return expr;
  }
  if (generics_peek_literal(input, 0)) {
    Node lit(NodeKind::ExprLit);
    lit.children().push_back(input.leaf());
    return lit;
  }
  if (input.peek_punct("-") && generics_peek_literal(input, 1)) {
    Node expr(NodeKind::ExprUnary);
    expr.children().push_back(input.leaf());
    Node lit(NodeKind::ExprLit);
    lit.children().push_back(input.leaf());
    expr.children().push_back(std::move(lit));
    return expr;
  }
  return parse_type(input);
}

Result<Node> generics_parse_const_param(ParseStream& input, std::vector<Node> attrs) {
  Node param(NodeKind::ConstParam);
  std::vector<Node>& children = param.children();
  children = std::move(attrs);
  children.push_back(input.leaf());  // `const`
  MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
  children.push_back(std::move(name));
  MOORAGE_TRY(input.expect_punct(":", children));
  MOORAGE_TRY_ASSIGN(Node ty, parse_type(input));
  children.push_back(std::move(ty));
  if (input.eat_punct("=", children)) {
    MOORAGE_TRY_ASSIGN(Node value, generics_parse_const_default(input));
    children.push_back(std::move(value));
  }
  return param;
}

Result<Node> generics_parse_type_param(ParseStream& input, std::vector<Node> attrs) {
  Node param(NodeKind::TypeParam);
  std::vector<Node>& children = param.children();
  children = std::move(attrs);
  MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
  children.push_back(std::move(name));
  MOORAGE_TRY(generics_parse_colon_bounds(input, children));
  if (input.eat_punct("=", children)) {
    MOORAGE_TRY_ASSIGN(Node ty, parse_type(input));
    children.push_back(std::move(ty));
  }
  return param;
}

// One parameter of `<...>`, with its attributes.
Result<Node> generics_parse_param(ParseStream& input) {
  std::vector<Node> attrs;
  MOORAGE_TRY(parse_outer_attributes(input, attrs));
  if (input.peek_lifetime()) return generics_parse_lifetime_param(input, std::move(attrs));
  if (input.peek_ident("const")) return generics_parse_const_param(input, std::move(attrs));
  return generics_parse_type_param(input, std::move(attrs));
}

Error generics_expected_comma_or_close(const ParseStream& input) {
  Lookahead lookahead(input);
  lookahead.peek_punct(",");
  lookahead.peek_punct(">");
  return lookahead.error();
}

// `use<'a, T, Self>`: the names an opaque type captures.
Result<Node> generics_parse_use_bound(ParseStream& input, Node bound) {
  std::vector<Node>& children = bound.children();
  children.push_back(input.leaf());  // `use`
  MOORAGE_TRY(input.expect_punct("<", children));
  while (!input.peek_punct(">")) {
    if (input.peek_lifetime()) {
      MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
      children.push_back(std::move(lifetime));
    } else if (input.peek_ident("Self")) {
      children.push_back(input.leaf());
    } else {
      const TokenTree* tree = input.peek();
      if (tree == nullptr || !tree->is_ident()) {
        return input.error_expected("lifetime or identifier");
      }
      MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
      children.push_back(std::move(name));
    }
    if (input.peek_punct(">")) break;
    if (!input.eat_punct(",", children)) return generics_expected_comma_or_close(input);
  }
  children.push_back(input.leaf());
  return bound;
}

}  // namespace

Result<Node> parse_generics(ParseStream& input) {
  Node generics(NodeKind::Generics);
  if (!input.peek_punct("<")) return generics;
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  std::vector<Node>& children = generics.children();
  children.push_back(input.leaf());
  while (!input.peek_punct(">")) {
    MOORAGE_TRY_ASSIGN(Node param, generics_parse_param(input));
    children.push_back(std::move(param));
    if (input.peek_punct(">")) break;
    if (!input.eat_punct(",", children)) return generics_expected_comma_or_close(input);
  }
  children.push_back(input.leaf());
  return generics;
}

Result<Node> parse_where_clause(ParseStream& input) {
  Node clause(NodeKind::WhereClause);
  std::vector<Node>& children = clause.children();
  if (!input.eat_keyword("where", children)) return clause;
  while (generics_peek_predicate(input)) {
    MOORAGE_TRY_ASSIGN(Node predicate, parse_where_predicate(input));
    children.push_back(std::move(predicate));
    if (!input.eat_punct(",", children)) break;
  }
  return clause;
}

Result<Node> parse_where_predicate(ParseStream& input) {
  Node predicate(NodeKind::WherePredicate);
  std::vector<Node>& children = predicate.children();
  if (input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    children.push_back(std::move(lifetime));
    MOORAGE_TRY(input.expect_punct(":", children));
    MOORAGE_TRY(generics_parse_lifetime_bounds(input, children));
    return predicate;
  }
  if (input.peek_ident("for")) {
    MOORAGE_TRY_ASSIGN(Node binder, parse_bound_lifetimes(input));
    children.push_back(std::move(binder));
  }
  MOORAGE_TRY_ASSIGN(Node ty, parse_type(input));
  children.push_back(std::move(ty));
  if (!input.peek_punct(":")) return input.error_expected("`:`");
  MOORAGE_TRY(generics_parse_colon_bounds(input, children));
  return predicate;
}

Result<Node> parse_bound(ParseStream& input) {
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  Node bound(NodeKind::Bound);
  std::vector<Node>& children = bound.children();
  if (input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    children.push_back(std::move(lifetime));
    return bound;
  }
  if (input.peek_group(Delimiter::Parenthesis)) {
    const TokenTree& group = input.advance();
    ParseStream inner = input.enter(group);
    MOORAGE_TRY_ASSIGN(Node content, parse_bound(inner));
    MOORAGE_TRY(inner.expect_end());
    std::vector<Node> items;
    items.push_back(std::move(content));
    children.push_back(Node::group(group, std::move(items)));
    return bound;
  }
  if (input.peek_ident("use")) return generics_parse_use_bound(input, std::move(bound));
  if (input.eat_punct("~", children)) {
    MOORAGE_TRY(input.expect_keyword("const", children));
  } else {
    // `const Trait` without the tilde is the newer spelling of the same
    // nightly feature.
    input.eat_keyword("const", children);
  }
  if (children.empty()) input.eat_punct("?", children);
  if (input.peek_ident("for")) {
    MOORAGE_TRY_ASSIGN(Node binder, parse_bound_lifetimes(input));
    children.push_back(std::move(binder));
  }
  if (!generics_peek_path_start(input)) {
    return input.error_expected(children.empty() ? "trait or lifetime" : "trait");
  }
  MOORAGE_TRY_ASSIGN(Node path, parse_path(input, PathStyle::Type));
  children.push_back(std::move(path));
  return bound;
}

bool peek_bound(const ParseStream& input) {
  if (input.peek_lifetime() || input.peek_group(Delimiter::Parenthesis)) return true;
  if (input.peek_punct("?") || input.peek_punct("~")) return true;
  if (input.peek_ident("for") || input.peek_ident("use") || input.peek_ident("const")) return true;
  return generics_peek_path_start(input);
}

Status parse_bounds(ParseStream& input, std::vector<Node>& into) {
  MOORAGE_TRY_ASSIGN(Node first, parse_bound(input));
  into.push_back(std::move(first));
  while (input.eat_punct("+", into)) {
    if (!peek_bound(input)) break;
    MOORAGE_TRY_ASSIGN(Node bound, parse_bound(input));
    into.push_back(std::move(bound));
  }
  return token::Ok{};
}

Result<Node> parse_bound_lifetimes(ParseStream& input) {
  Node binder(NodeKind::BoundLifetimes);
  std::vector<Node>& children = binder.children();
  MOORAGE_TRY(input.expect_keyword("for", children));
  MOORAGE_TRY(input.expect_punct("<", children));
  while (!input.peek_punct(">")) {
    std::vector<Node> attrs;
    MOORAGE_TRY(parse_outer_attributes(input, attrs));
    MOORAGE_TRY_ASSIGN(Node param, generics_parse_lifetime_param(input, std::move(attrs)));
    children.push_back(std::move(param));
    if (input.peek_punct(">")) break;
    if (!input.eat_punct(",", children)) return generics_expected_comma_or_close(input);
  }
  children.push_back(input.leaf());
  return binder;
}

}  // namespace moorage::syntax

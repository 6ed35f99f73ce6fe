// Generic parameters and where clauses.
#include "syntax/parse.h"
#include "token/keywords.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenTree;

namespace {

// Whether bounds follow: after `T:` they may be left out.
bool generics_peek_bounds(const ParseStream& input) {
  const TokenTree* tree = input.peek();
  if (tree == nullptr) return false;
  if (tree->is_punct(',') || tree->is_punct('>') || tree->is_punct(';') ||
      tree->is_ident(kw::where)) {
    return false;
  }
  // A lone `=` starts a default, as in `T: = u8`, so the bounds before it are empty. This test
  // sees one tree only, and `=>` begins with the same `=`, so that case is ruled out separately.
  if (tree->is_punct('=') && !input.peek_punct("=>")) return false;
  // A brace group is the body after a where clause, as in `where T: {}`, and not a bound.
  return !tree->is_group(Delimiter::Brace);
}

// `:` and the bounds after it, which may be none.
Status generics_parse_colon_bounds(ParseStream& input, Vec<Node>& into) {
  // A missing colon consumes nothing and still succeeds, so `T` and `T:` both pass; the second
  // leaves just the `:` in `into`. A caller that requires the colon has to check for it first.
  if (!input.eat_punct(":", into)) return token::Ok{};
  if (!generics_peek_bounds(input)) return token::Ok{};
  MOORAGE_TRY_ASSIGN(Node bounds, input.grammar().bounds(input));
  // The full grammar hands back its bounds and `+`s as one Verbatim node.
  if (bounds.is(NodeKind::Verbatim)) {
    // Unwrapped so that the parts become siblings of the `:` in `into`, with no extra level
    // between them.
    for (Node& part : bounds.children())
      into.push_back(moorage::move(part));
  } else {
    into.push_back(moorage::move(bounds));
  }
  return token::Ok{};
}

// Lifetime (`+` Lifetime)* `+`?, possibly none: the bounds of a lifetime.
Status generics_parse_lifetime_bounds(ParseStream& input, Vec<Node>& into) {
  // The `+` is kept as a child even when it is the last token: `'a + 'b +` gives two lifetimes and
  // two `+`s, and then the loop finds no further lifetime and ends.
  while (input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    into.push_back(moorage::move(lifetime));
    if (!input.eat_punct("+", into)) break;
  }
  return token::Ok{};
}

// Attributes are read before the kind of parameter is known, so they wait in `parts` and then
// become the first children of whichever node is built. The next token decides: a lifetime,
// `const`, or otherwise a type parameter.
Result<Node> generics_parse_param(ParseStream& input) {
  Vec<Node> parts;
  MOORAGE_TRY(parse_outer_attributes(input, parts));
  if (input.peek_lifetime()) {
    Node param(NodeKind::LifetimeParam);
    param.children() = moorage::move(parts);
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    param.children().push_back(moorage::move(lifetime));
    // `'a:` with nothing after it is accepted, since the helper adds no lifetimes and still
    // succeeds.
    if (input.eat_punct(":", param.children())) {
      MOORAGE_TRY(generics_parse_lifetime_bounds(input, param.children()));
    }
    return param;
  }
  if (input.peek_ident(kw::const_)) {
    Node param(NodeKind::ConstParam);
    Vec<Node>& children = param.children();
    children = moorage::move(parts);
    children.push_back(input.leaf());  // `const`
    MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
    children.push_back(moorage::move(name));
    // Unlike the bounds of a type parameter, the colon and the type are mandatory here: `const N`
    // alone is an error.
    MOORAGE_TRY(input.expect_punct(":", children));
    MOORAGE_TRY_ASSIGN(Node ty, input.grammar().type(input));
    children.push_back(moorage::move(ty));
    if (input.eat_punct("=", children)) {
      // The default is read as a generic argument, not through `expr`: in `<const N: usize = 3>` a
      // general expression could take the closing `>` for a comparison.
      MOORAGE_TRY_ASSIGN(Node value, input.grammar().const_arg(input));
      children.push_back(moorage::move(value));
    }
    return param;
  }
  Node param(NodeKind::TypeParam);
  Vec<Node>& children = param.children();
  children = moorage::move(parts);
  MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
  children.push_back(moorage::move(name));
  MOORAGE_TRY(generics_parse_colon_bounds(input, children));
  // The default follows the bounds, so `T: Copy = u8` yields the name, `:`, the bounds, `=` and
  // the type as children in source order.
  if (input.eat_punct("=", children)) {
    MOORAGE_TRY_ASSIGN(Node ty, input.grammar().type(input));
    children.push_back(moorage::move(ty));
  }
  return param;
}

Error generics_expected_comma_or_close(const ParseStream& input) {
  // The results of the peeks are dropped on purpose; they tell the lookahead which tokens its
  // error should name.
  Lookahead lookahead(input);
  lookahead.peek_punct(",");
  lookahead.peek_punct(">");
  return lookahead.error();
}

// The next token can start a where predicate. What ends a where clause
// (`{`, `;`, `=`, the end) cannot.
bool generics_peek_predicate(const ParseStream& input) {
  const TokenTree* tree = input.peek();
  if (tree == nullptr) return false;
  if (tree->is_group(Delimiter::Brace) || tree->is_punct(';')) return false;
  return !(tree->is_punct('=') && !input.peek_punct("=="));
}

}  // namespace

Result<Node> parse_generics(ParseStream& input) {
  Node generics(NodeKind::Generics);
  // Without a `<` nothing is consumed and an empty Generics node comes back as a success, so
  // callers can push the result without asking whether a list was there.
  if (!input.peek_punct("<")) return generics;
  MOORAGE_DEPTH_GUARD(input);
  Vec<Node>& children = generics.children();
  children.push_back(input.leaf());
  // `>` is tested before a parameter and again after it, which admits `<>`, `<T>` and `<T,>`
  // alike; a trailing comma stays among the children.
  while (!input.peek_punct(">")) {
    MOORAGE_TRY_ASSIGN(Node param, generics_parse_param(input));
    children.push_back(moorage::move(param));
    if (input.peek_punct(">")) break;
    if (!input.eat_punct(",", children)) return generics_expected_comma_or_close(input);
  }
  children.push_back(input.leaf());
  return generics;
}

Result<Node> parse_where_clause(ParseStream& input) {
  Node clause(NodeKind::WhereClause);
  Vec<Node>& children = clause.children();
  // Like parse_generics, this yields an empty node when the clause is absent. `where {` is valid
  // too and gives a clause that holds only the keyword.
  if (!input.eat_keyword(kw::where, children)) return clause;
  while (generics_peek_predicate(input)) {
    MOORAGE_TRY_ASSIGN(Node predicate, parse_where_predicate(input));
    children.push_back(moorage::move(predicate));
    // A predicate with no comma after it is the last one. Whatever follows is left unread for the
    // caller to accept or reject.
    if (!input.eat_punct(",", children)) break;
  }
  return clause;
}

Result<Node> parse_where_predicate(ParseStream& input) {
  Node predicate(NodeKind::WherePredicate);
  Vec<Node>& children = predicate.children();
  if (input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    children.push_back(moorage::move(lifetime));
    MOORAGE_TRY(input.expect_punct(":", children));
    MOORAGE_TRY(generics_parse_lifetime_bounds(input, children));
    return predicate;
  }
  // A grammar may leave `binder` null. A leading `for` then stays in the input and is handed to
  // the type parser.
  const ParseFn binder = input.grammar().binder;
  if (binder != nullptr && input.peek_ident(kw::for_)) {
    MOORAGE_TRY_ASSIGN(Node lifetimes, binder(input));
    children.push_back(moorage::move(lifetimes));
  }
  MOORAGE_TRY_ASSIGN(Node ty, input.grammar().type(input));
  children.push_back(moorage::move(ty));
  // The colon has to be checked here because generics_parse_colon_bounds takes its absence as
  // success and would let `where T` through. `::` also begins with `:`, hence the second test.
  if (!input.peek_punct(":") || input.peek_punct("::")) return input.error_expected("`:`");
  MOORAGE_TRY(generics_parse_colon_bounds(input, children));
  return predicate;
}

}  // namespace moorage::syntax

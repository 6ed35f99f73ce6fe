// Patterns.
//
// A pattern is decided by its first token or two: a lone name binds
// (`x`, `ref mut x`, `x @ 1..=5`), a name followed by `::`, `(`, `{` or `!`
// is a path heading a tuple struct, struct or macro, and a literal or path
// followed by `..=`, `...` or `..` starts a range. Alternatives `a | b` are
// only read at the top of parse_pat and inside delimiters, so that closure
// parameters can end at their `|`. Every pattern without alternatives
// counts one level of nesting.
#include "syntax/full/internal.h"
#include "syntax/full/parse_full.h"
#include "token/keywords.h"

namespace moorage::syntax {

namespace {

using token::Delimiter;
using token::TokenTree;

Node pat_node(NodeKind kind, Vec<Node> children) {
  Node node(kind);
  node.children() = moorage::move(children);
  return node;
}

bool pat_peek_outer_attr(const ParseStream& input) {
  return input.peek_punct("#") && input.peek_group(Delimiter::Bracket, 1);
}

// The n-th token can start a path: a name that is no keyword (raw names and
// `$crate` are fine), a path keyword, `::`, or the `<` of a qualified path.
bool pat_peek_path_start(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  if (tree == nullptr) return false;
  if (tree->is_punct()) return tree->is_punct('<') || input.peek_punct("::", n);
  if (!tree->is_ident() || tree->is_ident(kw::underscore)) return false;
  return tree->is_raw() || !is_keyword(tree->text()) || is_path_keyword(tree->text());
}

bool pat_peek_literal(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  return tree != nullptr &&
         (tree->is_literal() || tree->is_ident(kw::true_) || tree->is_ident(kw::false_));
}

// `..`, `..=` or the old `...`.
bool pat_peek_range_op(const ParseStream& input) {
  return input.peek_punct("..");
}

// Whether a range bound follows: a literal, a negative one, or a path.
bool pat_peek_range_bound(const ParseStream& input) {
  return pat_peek_literal(input, 0) || (input.peek_punct("-") && pat_peek_literal(input, 1)) ||
         pat_peek_path_start(input, 0);
}

// `!` and a delimited group at the n-th token: a macro call after a path.
bool pat_peek_macro_bang(const ParseStream& input, std::size_t n) {
  return input.peek_punct("!", n) && !input.peek_punct("!=", n) && input.peek(n + 1) != nullptr &&
         input.peek(n + 1)->is_group();
}

// `1`, `-1`, `'a'`, `b"x"`, `true`.
Node pat_parse_lit(ParseStream& input) {
  Node lit(NodeKind::PatLit);
  if (input.peek_punct("-")) lit.children().push_back(input.leaf());
  lit.children().push_back(input.leaf());
  return lit;
}

Result<Node> pat_parse_list_element(ParseStream& input) {
  return parse_pat(input);
}

Result<Node> pat_parse_range_bound(ParseStream& input) {
  if (pat_peek_literal(input, 0) || (input.peek_punct("-") && pat_peek_literal(input, 1))) {
    return pat_parse_lit(input);
  }
  if (!pat_peek_path_start(input, 0)) return input.error_expected("pattern");
  Vec<Node> parts;
  MOORAGE_TRY(parse_qpath(input, PathStyle::Expr, parts));
  return pat_node(NodeKind::PatPath, moorage::move(parts));
}

// The range operator at the cursor and the bound after it; `parts` holds
// the start, if there is one. Only `..` may go without an end (`5..`).
Result<Node> pat_parse_range(ParseStream& input, Vec<Node> parts) {
  const bool closed = input.peek_punct("..=") || input.peek_punct("...");
  parts.push_back(input.leaf());
  parts.push_back(input.leaf());
  if (closed) parts.push_back(input.leaf());
  if (closed || pat_peek_range_bound(input)) {
    MOORAGE_TRY_ASSIGN(Node end, pat_parse_range_bound(input));
    parts.push_back(moorage::move(end));
  }
  return pat_node(NodeKind::PatRange, moorage::move(parts));
}

// `node` as the start of a range if a range operator follows it.
Result<Node> pat_maybe_range(ParseStream& input, Node node) {
  if (!pat_peek_range_op(input)) return node;
  Vec<Node> parts;
  parts.push_back(moorage::move(node));
  return pat_parse_range(input, moorage::move(parts));
}

// `(..)`, `(a)`, `(a,)`, `(a, b)`.
Result<Node> pat_parse_paren(ParseStream& input) {
  MOORAGE_TRY_ASSIGN(Node group, parse_comma_group(input, pat_parse_list_element));
  // One pattern with no comma is parenthesized; `(..)` is still a tuple.
  const Vec<Node>& inner = group.children();
  const bool paren = inner.size() == 1 && !inner[0].is(NodeKind::PatRest);
  Vec<Node> parts;
  parts.push_back(moorage::move(group));
  return pat_node(paren ? NodeKind::PatParen : NodeKind::PatTuple, moorage::move(parts));
}

Result<Node> pat_parse_slice(ParseStream& input) {
  MOORAGE_TRY_ASSIGN(Node group, parse_comma_group(input, pat_parse_list_element));
  Vec<Node> parts;
  parts.push_back(moorage::move(group));
  return pat_node(NodeKind::PatSlice, moorage::move(parts));
}

// `x`, `x: p`, `0: p`, `ref mut x`, `box x` inside a struct pattern; the
// attributes are already in `field`.
Result<Node> pat_parse_field(ParseStream& input, Node field) {
  Vec<Node>& children = field.children();
  bool shorthand = input.eat_keyword(kw::box, children);
  shorthand = input.eat_keyword(kw::ref, children) || shorthand;
  shorthand = input.eat_keyword(kw::mut, children) || shorthand;
  const TokenTree* member = input.peek();
  const bool numbered = !shorthand && member != nullptr && member->is_literal();
  if (numbered) {
    children.push_back(input.leaf());
  } else {
    MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
    children.push_back(moorage::move(name));
  }
  if (shorthand) return field;
  if (input.peek_punct(":") && !input.peek_punct("::")) {
    children.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node pat, parse_pat(input));
    children.push_back(moorage::move(pat));
  } else if (numbered) {
    return input.error_expected("`:`");
  }
  return field;
}

// The braces of a struct pattern after its path (already in `parts`).
Result<Node> pat_parse_struct(ParseStream& input, Vec<Node> parts) {
  const TokenTree& group = *input.peek();
  ParseStream content = input.enter();
  Vec<Node> fields;
  while (!content.empty()) {
    Node field(NodeKind::FieldPat);
    if (pat_peek_outer_attr(content)) {
      MOORAGE_TRY(parse_outer_attributes(content, field.children()));
    }
    if (content.peek_punct("..")) {
      // The rest marker keeps its attributes beside it, in the braces.
      for (Node& attr : field.children())
        fields.push_back(moorage::move(attr));
      fields.push_back(content.leaf());
      fields.push_back(content.leaf());
      MOORAGE_TRY(content.expect_end());
      break;
    }
    MOORAGE_TRY_ASSIGN(field, pat_parse_field(content, moorage::move(field)));
    fields.push_back(moorage::move(field));
    if (content.empty()) break;
    MOORAGE_TRY(content.expect_punct(",", fields));
  }
  parts.push_back(Node::group(group, moorage::move(fields)));
  return pat_node(NodeKind::PatStruct, moorage::move(parts));
}

// A path and what it heads: a macro call, a tuple struct, a struct, a
// range, or the path itself.
Result<Node> pat_parse_path(ParseStream& input) {
  Vec<Node> parts;
  MOORAGE_TRY(parse_qpath(input, PathStyle::Expr, parts));
  const bool qualified = parts.front().is(NodeKind::QSelf);
  if (!qualified && pat_peek_macro_bang(input, 0)) {
    Node mac(NodeKind::Macro);
    mac.children().push_back(moorage::move(parts.back()));
    mac.children().push_back(input.leaf());
    mac.children().push_back(input.leaf());
    parts.back() = moorage::move(mac);
    return pat_node(NodeKind::PatMacro, moorage::move(parts));
  }
  if (input.peek_group(Delimiter::Parenthesis)) {
    MOORAGE_TRY_ASSIGN(Node group, parse_comma_group(input, pat_parse_list_element));
    parts.push_back(moorage::move(group));
    return pat_node(NodeKind::PatTupleStruct, moorage::move(parts));
  }
  if (input.peek_group(Delimiter::Brace)) return pat_parse_struct(input, moorage::move(parts));
  return pat_maybe_range(input, pat_node(NodeKind::PatPath, moorage::move(parts)));
}

// `ref`? `mut`? name (`@` pattern)?
Result<Node> pat_parse_ident(ParseStream& input) {
  Vec<Node> parts;
  input.eat_keyword(kw::ref, parts);
  input.eat_keyword(kw::mut, parts);
  if (input.peek_ident(kw::self_value)) {
    parts.push_back(input.leaf());
  } else {
    MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
    parts.push_back(moorage::move(name));
  }
  if (input.eat_punct("@", parts)) {
    MOORAGE_TRY_ASSIGN(Node sub, parse_pat_no_top_alt(input));
    parts.push_back(moorage::move(sub));
  }
  return pat_node(NodeKind::PatIdent, moorage::move(parts));
}

// A pattern starting with a name: a binding unless a path's punctuation
// (or a range) follows, or the name is one only a path can start with.
Result<Node> pat_parse_word(ParseStream& input) {
  const TokenTree& word = *input.peek();
  const bool path =
      input.peek_punct("::", 1) || input.peek_group(Delimiter::Parenthesis, 1) ||
      input.peek_group(Delimiter::Brace, 1) || pat_peek_macro_bang(input, 1) ||
      (!word.is_raw() && !word.is_ident(kw::self_value) && is_path_keyword(word.text()));
  if (path) return pat_parse_path(input);
  ParseStream after = input.fork();
  after.advance();
  if (pat_peek_range_op(after)) return pat_parse_path(input);
  return pat_parse_ident(input);
}

// A `$p:pat` fragment, which groups like parentheses; but a group that a
// range, a tuple struct's or a struct's fields follow is read through (a
// `$l:literal` before `..=`, a `$p:path` before `(`).
bool pat_peek_group(const ParseStream& input) {
  if (input.peek_invisible() == nullptr) return false;
  ParseStream after = input.fork();
  after.enter_invisible();
  return !(pat_peek_range_op(after) || after.peek_group(Delimiter::Parenthesis) ||
           after.peek_group(Delimiter::Brace) || pat_peek_macro_bang(after, 0));
}

[[gnu::noinline]] Error pat_expected(const ParseStream& input) {
  return input.error_expected("pattern");
}

// `&p`, `&mut p`; `&&p` arrives as two joint `&`: each takes one reference.
Result<Node> pat_parse_reference(ParseStream& input) {
  Vec<Node> parts;
  parts.push_back(input.leaf());
  input.eat_keyword(kw::mut, parts);
  MOORAGE_TRY_ASSIGN(Node inner, parse_pat_no_top_alt(input));
  parts.push_back(moorage::move(inner));
  return pat_node(NodeKind::PatReference, moorage::move(parts));
}

// `..=5` and `..5` have no start; a bare `..` is the rest.
Result<Node> pat_parse_dots(ParseStream& input) {
  const bool open = input.peek_punct("..=") || input.peek_punct("...");
  ParseStream after = input.fork();
  after.advance();
  after.advance();
  if (open || pat_peek_range_bound(after)) return pat_parse_range(input, Vec<Node>());
  Vec<Node> parts;
  parts.push_back(input.leaf());
  parts.push_back(input.leaf());
  return pat_node(NodeKind::PatRest, moorage::move(parts));
}

Result<Node> pat_parse_single(ParseStream& input, NodeKind kind) {
  Vec<Node> parts;
  parts.push_back(input.leaf());
  return pat_node(kind, moorage::move(parts));
}

Result<Node> pat_parse_box(ParseStream& input) {
  Vec<Node> parts;
  parts.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node inner, parse_pat_no_top_alt(input));
  parts.push_back(moorage::move(inner));
  return pat_node(NodeKind::PatBox, moorage::move(parts));
}

Result<Node> pat_parse_literal(ParseStream& input) {
  return pat_maybe_range(input, pat_parse_lit(input));
}

// Every form but a whole invisible group: one level of nesting.
Result<Node> pat_parse_through(ParseStream& input) {
  MOORAGE_DEPTH_GUARD(input);
  const TokenTree* tree = input.peek();
  if (tree == nullptr) return pat_expected(input);
  switch (tree->kind()) {
    case TokenTree::Kind::Group:
      if (tree->is_group(Delimiter::Parenthesis)) return pat_parse_paren(input);
      if (tree->is_group(Delimiter::Bracket)) return pat_parse_slice(input);
      break;
    case TokenTree::Kind::Literal:
      return pat_parse_literal(input);
    case TokenTree::Kind::Punct:
      if (input.peek_punct("-") && pat_peek_literal(input, 1)) return pat_parse_literal(input);
      if (tree->is_punct('&')) return pat_parse_reference(input);
      if (pat_peek_range_op(input)) return pat_parse_dots(input);
      if (pat_peek_path_start(input, 0)) return pat_parse_path(input);
      break;
    case TokenTree::Kind::Ident:
      if (tree->is_ident(kw::underscore)) return pat_parse_single(input, NodeKind::PatWild);
      if (tree->is_ident(kw::true_) || tree->is_ident(kw::false_)) return pat_parse_literal(input);
      if (tree->is_ident(kw::ref) || tree->is_ident(kw::mut)) return pat_parse_ident(input);
      if (tree->is_ident(kw::box)) return pat_parse_box(input);
      if (pat_peek_path_start(input, 0)) return pat_parse_word(input);
      break;
    case TokenTree::Kind::TextRun:
      break;
  }
  return pat_expected(input);
}

Result<Node> pat_parse_group(ParseStream& input) {
  Result<Node> group = parse_invisible(input, parse_pat, GroupAs::Pat);
  if (!group.ok()) {
    if (group.error().kind() == Error::Kind::TooDeep) return group;
    return pat_parse_through(input);
  }
  Vec<Node> parts;
  parts.push_back(*moorage::move(group));
  return pat_node(NodeKind::PatGroup, moorage::move(parts));
}

// The alternatives after the first one, `first` among them.
Result<Node> pat_parse_alternatives(ParseStream& input, Vec<Node> parts) {
  while (input.peek_punct("|") && !input.peek_punct("||") && !input.peek_punct("|=")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node next, parse_pat_no_top_alt(input));
    parts.push_back(moorage::move(next));
  }
  return pat_node(NodeKind::PatOr, moorage::move(parts));
}

}  // namespace

Result<Node> parse_pat(ParseStream& input) {
  Vec<Node> parts;
  // A `|` that opens the pattern; `||` and `|=` never separate alternatives.
  const bool leading = input.peek_punct("|") && !input.peek_punct("||");
  if (leading) parts.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node first, parse_pat_no_top_alt(input));
  const bool more = input.peek_punct("|") && !input.peek_punct("||") && !input.peek_punct("|=");
  if (!leading && !more) return first;
  parts.push_back(moorage::move(first));
  return pat_parse_alternatives(input, moorage::move(parts));
}

Result<Node> parse_pat_no_top_alt(ParseStream& input) {
  if (pat_peek_group(input)) return pat_parse_group(input);
  return pat_parse_through(input);
}

}  // namespace moorage::syntax

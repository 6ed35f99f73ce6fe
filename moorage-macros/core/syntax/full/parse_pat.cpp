// Patterns.
//
// A pattern is decided by its first token or two: a lone name binds
// (`x`, `ref mut x`, `x @ 1..=5`), a name followed by `::`, `(`, `{` or `!`
// is a path heading a tuple struct, struct or macro, and a literal or path
// followed by `..=`, `...` or `..` starts a range. Alternatives `a | b` are
// only read at the top of parse_pat and inside delimiters, so that closure
// parameters can end at their `|`.
#include <utility>
#include <vector>

#include "syntax/parse.h"

namespace moorage::syntax {

namespace {

using token::Delimiter;
using token::TokenTree;

bool pat_is_depth_error(const Error& error, const ParseStream& input) {
  return error.text() == DepthGuard::error(input).text();
}

Node pat_node(NodeKind kind, std::vector<Node> children) {
  Node node(kind);
  node.children() = std::move(children);
  return node;
}

bool pat_peek_outer_attr(const ParseStream& input) {
  return input.peek_punct("#") && input.peek_group(Delimiter::Bracket, 1);
}

bool pat_is_path_keyword(std::string_view word) {
  return word == "self" || word == "Self" || word == "super" || word == "crate";
}

// The n-th token can start a path: a name that is no keyword (raw names and
// `$crate` are fine), a path keyword, `::`, or the `<` of a qualified path.
bool pat_peek_path_start(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  if (tree == nullptr) return false;
  if (tree->is_punct()) return tree->is_punct('<') || input.peek_punct("::", n);
  if (!tree->is_ident() || tree->is_ident("_")) return false;
  return tree->is_raw() || !is_keyword(tree->text()) || pat_is_path_keyword(tree->text());
}

bool pat_peek_literal(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  return tree != nullptr &&
         (tree->is_literal() || tree->is_ident("true") || tree->is_ident("false"));
}

// `..`, `..=` or the old `...`.
bool pat_peek_range_op(const ParseStream& input) {
  return input.peek_punct("..");
}

// Whether a range bound follows: a literal, a negative one, a path, or a
// fragment.
bool pat_peek_range_bound(const ParseStream& input) {
  return pat_peek_literal(input, 0) || (input.peek_punct("-") && pat_peek_literal(input, 1)) ||
         pat_peek_path_start(input, 0) || input.peek_group(Delimiter::None);
}

// `!` and a delimited group at the n-th token: a macro call after a path.
bool pat_peek_macro_bang(const ParseStream& input, std::size_t n) {
  const TokenTree* group = input.peek(n + 1);
  return input.peek_punct("!", n) && !input.peek_punct("!=", n) && group != nullptr &&
         group->is_group() && group->delimiter() != Delimiter::None;
}

// `1`, `-1`, `'a'`, `b"x"`, `true`.
Node pat_parse_lit(ParseStream& input) {
  Node lit(NodeKind::PatLit);
  if (input.peek_punct("-")) lit.children().push_back(input.leaf());
  lit.children().push_back(input.leaf());
  return lit;
}

// Patterns separated by commas, a trailing one allowed, up to the end of
// `input` (the content of a group).
Status pat_parse_comma_list(ParseStream& input, std::vector<Node>& into) {
  while (!input.empty()) {
    MOORAGE_TRY_ASSIGN(Node pat, parse_pat(input));
    into.push_back(std::move(pat));
    if (input.empty()) break;
    MOORAGE_TRY(input.expect_punct(",", into));
  }
  return token::Ok{};
}

// A `$p:pat` fragment.
Result<Node> pat_parse_invisible(ParseStream& input) {
  const TokenTree& group = *input.peek();
  ParseStream inner = input.enter(group);
  Result<Node> content = parse_pat(inner);
  // Too deep stays too deep; any other misfit is the fragment's.
  if (!content.ok() && pat_is_depth_error(content.error(), inner))
    return std::move(content).error();
  if (!content.ok() || !inner.empty()) return input.error_expected("pattern");
  std::vector<Node> children;
  children.push_back(std::move(*content));
  std::vector<Node> parts;
  parts.push_back(Node::group(input.advance(), std::move(children)));
  return pat_node(NodeKind::PatGroup, std::move(parts));
}

Result<Node> pat_parse_range_bound(ParseStream& input) {
  if (pat_peek_literal(input, 0) || (input.peek_punct("-") && pat_peek_literal(input, 1))) {
    return pat_parse_lit(input);
  }
  if (input.peek_group(Delimiter::None)) return pat_parse_invisible(input);
  if (!pat_peek_path_start(input, 0)) return input.error_expected("pattern");
  std::vector<Node> parts;
  MOORAGE_TRY(parse_qpath(input, PathStyle::Expr, parts));
  return pat_node(NodeKind::PatPath, std::move(parts));
}

// The range operator at the cursor and the bound after it; `parts` holds
// the start, if there is one. Only `..` may go without an end (`5..`).
Result<Node> pat_parse_range(ParseStream& input, std::vector<Node> parts) {
  const bool closed = input.peek_punct("..=") || input.peek_punct("...");
  parts.push_back(input.leaf());
  parts.push_back(input.leaf());
  if (closed) parts.push_back(input.leaf());
  if (closed || pat_peek_range_bound(input)) {
    MOORAGE_TRY_ASSIGN(Node end, pat_parse_range_bound(input));
    parts.push_back(std::move(end));
  }
  return pat_node(NodeKind::PatRange, std::move(parts));
}

// `node` as the start of a range if a range operator follows it.
Result<Node> pat_maybe_range(ParseStream& input, Node node) {
  if (!pat_peek_range_op(input)) return node;
  std::vector<Node> parts;
  parts.push_back(std::move(node));
  return pat_parse_range(input, std::move(parts));
}

// `(..)`, `(a)`, `(a,)`, `(a, b)`.
Result<Node> pat_parse_paren(ParseStream& input) {
  const TokenTree& group = input.advance();
  ParseStream content = input.enter(group);
  std::vector<Node> inner;
  MOORAGE_TRY(pat_parse_comma_list(content, inner));
  // One pattern with no comma is parenthesized; `(..)` is still a tuple.
  const bool paren = inner.size() == 1 && !inner[0].is(NodeKind::PatRest);
  std::vector<Node> parts;
  parts.push_back(Node::group(group, std::move(inner)));
  return pat_node(paren ? NodeKind::PatParen : NodeKind::PatTuple, std::move(parts));
}

Result<Node> pat_parse_slice(ParseStream& input) {
  const TokenTree& group = input.advance();
  ParseStream content = input.enter(group);
  std::vector<Node> inner;
  MOORAGE_TRY(pat_parse_comma_list(content, inner));
  std::vector<Node> parts;
  parts.push_back(Node::group(group, std::move(inner)));
  return pat_node(NodeKind::PatSlice, std::move(parts));
}

// `x`, `x: p`, `0: p`, `ref mut x`, `box x` inside a struct pattern; the
// attributes are already in `field`.
Result<Node> pat_parse_field(ParseStream& input, Node field) {
  std::vector<Node>& children = field.children();
  bool shorthand = input.eat_keyword("box", children);
  shorthand = input.eat_keyword("ref", children) || shorthand;
  shorthand = input.eat_keyword("mut", children) || shorthand;
  const TokenTree* member = input.peek();
  const bool numbered = !shorthand && member != nullptr && member->is_literal();
  if (numbered) {
    children.push_back(input.leaf());
  } else {
    MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
    children.push_back(std::move(name));
  }
  if (shorthand) return field;
  if (input.peek_punct(":") && !input.peek_punct("::")) {
    children.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node pat, parse_pat(input));
    children.push_back(std::move(pat));
  } else if (numbered) {
    return input.error_expected("`:`");
  }
  return field;
}

// The braces of a struct pattern after its path (already in `parts`).
Result<Node> pat_parse_struct(ParseStream& input, std::vector<Node> parts) {
  const TokenTree& group = input.advance();
  ParseStream content = input.enter(group);
  std::vector<Node> fields;
  while (!content.empty()) {
    Node field(NodeKind::FieldPat);
    if (pat_peek_outer_attr(content)) {
      MOORAGE_TRY(parse_outer_attributes(content, field.children()));
    }
    if (content.peek_punct("..")) {
      // The rest marker keeps its attributes beside it, in the braces.
      for (Node& attr : field.children())
        fields.push_back(std::move(attr));
      fields.push_back(content.leaf());
      fields.push_back(content.leaf());
      MOORAGE_TRY(content.expect_end());
      break;
    }
    MOORAGE_TRY_ASSIGN(field, pat_parse_field(content, std::move(field)));
    fields.push_back(std::move(field));
    if (content.empty()) break;
    MOORAGE_TRY(content.expect_punct(",", fields));
  }
  parts.push_back(Node::group(group, std::move(fields)));
  return pat_node(NodeKind::PatStruct, std::move(parts));
}

// A path and what it heads: a macro call, a tuple struct, a struct, a
// range, or the path itself.
Result<Node> pat_parse_path(ParseStream& input) {
  std::vector<Node> parts;
  MOORAGE_TRY(parse_qpath(input, PathStyle::Expr, parts));
  const bool qualified = parts.front().is(NodeKind::QSelf);
  if (!qualified && pat_peek_macro_bang(input, 0)) {
    Node mac(NodeKind::Macro);
    mac.children().push_back(std::move(parts.back()));
    mac.children().push_back(input.leaf());
    mac.children().push_back(input.leaf());
    parts.back() = std::move(mac);
    return pat_node(NodeKind::PatMacro, std::move(parts));
  }
  if (input.peek_group(Delimiter::Parenthesis)) {
    const TokenTree& group = input.advance();
    ParseStream content = input.enter(group);
    std::vector<Node> inner;
    MOORAGE_TRY(pat_parse_comma_list(content, inner));
    parts.push_back(Node::group(group, std::move(inner)));
    return pat_node(NodeKind::PatTupleStruct, std::move(parts));
  }
  if (input.peek_group(Delimiter::Brace)) return pat_parse_struct(input, std::move(parts));
  return pat_maybe_range(input, pat_node(NodeKind::PatPath, std::move(parts)));
}

// `ref`? `mut`? name (`@` pattern)?
Result<Node> pat_parse_ident(ParseStream& input) {
  std::vector<Node> parts;
  input.eat_keyword("ref", parts);
  input.eat_keyword("mut", parts);
  if (input.peek_ident("self")) {
    parts.push_back(input.leaf());
  } else {
    MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
    parts.push_back(std::move(name));
  }
  if (input.eat_punct("@", parts)) {
    MOORAGE_TRY_ASSIGN(Node sub, parse_pat_no_top_alt(input));
    parts.push_back(std::move(sub));
  }
  return pat_node(NodeKind::PatIdent, std::move(parts));
}

// A pattern starting with a name: a binding unless a path's punctuation
// (or a range) follows, or the name is one only a path can start with.
Result<Node> pat_parse_word(ParseStream& input) {
  const TokenTree& word = *input.peek();
  const bool path = input.peek_punct("::", 1) || input.peek_group(Delimiter::Parenthesis, 1) ||
                    input.peek_group(Delimiter::Brace, 1) || pat_peek_macro_bang(input, 1) ||
                    (word.is_ident() && !word.is_raw() && word.text() != "self" &&
                     pat_is_path_keyword(word.text()));
  if (path) return pat_parse_path(input);
  ParseStream after = input.fork();
  after.advance();
  if (pat_peek_range_op(after)) return pat_parse_path(input);
  return pat_parse_ident(input);
}

// `box p`: no node kind of its own, so its tokens stay as they are.
Result<Node> pat_parse_box(ParseStream& input) {
  Node boxed(NodeKind::Verbatim);
  boxed.children().push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node inner, parse_pat_no_top_alt(input));
  for (const TokenTree& tree : to_tokens(inner))
    boxed.children().push_back(Node::leaf(tree));
  return boxed;
}

}  // namespace

Result<Node> parse_pat(ParseStream& input) {
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  std::vector<Node> parts;
  // A `|` that opens the pattern; `||` and `|=` never separate alternatives.
  const bool leading = input.peek_punct("|") && !input.peek_punct("||");
  if (leading) parts.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node first, parse_pat_no_top_alt(input));
  parts.push_back(std::move(first));
  while (input.peek_punct("|") && !input.peek_punct("||") && !input.peek_punct("|=")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node next, parse_pat_no_top_alt(input));
    parts.push_back(std::move(next));
  }
  if (parts.size() == 1) return std::move(parts[0]);
  return pat_node(NodeKind::PatOr, std::move(parts));
}

Result<Node> parse_pat_no_top_alt(ParseStream& input) {
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  const TokenTree* tree = input.peek();
  if (tree == nullptr) return input.error_expected("pattern");
  switch (tree->kind()) {
    case TokenTree::Kind::Group:
      switch (tree->delimiter()) {
        case Delimiter::None: {
          MOORAGE_TRY_ASSIGN(Node group, pat_parse_invisible(input));
          return pat_maybe_range(input, std::move(group));
        }
        case Delimiter::Parenthesis:
          return pat_parse_paren(input);
        case Delimiter::Bracket:
          return pat_parse_slice(input);
        case Delimiter::Brace:
          break;
      }
      break;
    case TokenTree::Kind::Literal:
      return pat_maybe_range(input, pat_parse_lit(input));
    case TokenTree::Kind::Punct: {
      if (input.peek_punct("-") && pat_peek_literal(input, 1)) {
        return pat_maybe_range(input, pat_parse_lit(input));
      }
      if (tree->is_punct('&')) {
        // `&&p` arrives as two joint `&`: each takes one reference.
        std::vector<Node> parts;
        parts.push_back(input.leaf());
        input.eat_keyword("mut", parts);
        MOORAGE_TRY_ASSIGN(Node inner, parse_pat_no_top_alt(input));
        parts.push_back(std::move(inner));
        return pat_node(NodeKind::PatReference, std::move(parts));
      }
      if (pat_peek_range_op(input)) {
        // `..=5` and `..5` have no start; a bare `..` is the rest.
        const bool open = input.peek_punct("..=") || input.peek_punct("...");
        ParseStream after = input.fork();
        after.advance();
        after.advance();
        if (open || pat_peek_range_bound(after)) return pat_parse_range(input, {});
        std::vector<Node> parts;
        parts.push_back(input.leaf());
        parts.push_back(input.leaf());
        return pat_node(NodeKind::PatRest, std::move(parts));
      }
      if (pat_peek_path_start(input, 0)) return pat_parse_path(input);
      break;
    }
    case TokenTree::Kind::Ident: {
      if (tree->is_ident("_")) {
        std::vector<Node> parts;
        parts.push_back(input.leaf());
        return pat_node(NodeKind::PatWild, std::move(parts));
      }
      if (tree->is_ident("true") || tree->is_ident("false")) {
        return pat_maybe_range(input, pat_parse_lit(input));
      }
      if (tree->is_ident("ref") || tree->is_ident("mut")) return pat_parse_ident(input);
      if (tree->is_ident("box")) return pat_parse_box(input);
      if (pat_peek_path_start(input, 0)) return pat_parse_word(input);
      break;
    }
  }
  return input.error_expected("pattern");
}

}  // namespace moorage::syntax

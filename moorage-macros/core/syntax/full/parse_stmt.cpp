// Blocks and statements.
//
// A statement is told apart by its first tokens after the outer attributes:
// an item keyword (or the weak and combined ones: `union S`, `auto trait`,
// `unsafe fn`, `const fn`, `async fn`, but not `const {`, `unsafe {` or
// `async move {}`), `let`, a macro call that stands alone, or else an
// expression. Expression statements are where the block-like rule bites:
// `if a {} -1` is two statements, while `match x {}.len()` is one.
//
// A block counts one level of nesting, unless it is the body of an
// expression, which counts for it.
#include "syntax/full/internal.h"
#include "syntax/full/parse_full.h"
#include "token/keywords.h"

namespace moorage::syntax {

namespace {

using token::Delimiter;
using token::TokenTree;

bool stmt_peek_outer_attr(const ParseStream& input, std::size_t n) {
  return input.peek_punct("#", n) && input.peek_group(Delimiter::Bracket, n + 1);
}

bool stmt_peek_inner_attr(const ParseStream& input) {
  return input.peek_punct("#") && input.peek_punct("!", 1) &&
         input.peek_group(Delimiter::Bracket, 2);
}

// The index of the first token after the outer attributes.
std::size_t stmt_skip_outer_attrs(const ParseStream& input) {
  std::size_t n = 0;
  while (stmt_peek_outer_attr(input, n))
    n += 2;
  return n;
}

template <std::size_t count>
bool stmt_peek_any(const ParseStream& input, std::size_t n, const Str (&words)[count]) {
  for (const Str word : words) {
    if (input.peek_ident(word, n)) return true;
  }
  return false;
}

// Whether an item starts at the n-th token.
bool stmt_starts_item(const ParseStream& input, std::size_t n) {
  const TokenTree* tree = input.peek(n);
  if (tree == nullptr || !tree->is_ident() || tree->is_raw()) return false;
  static constexpr Str always[] = {kw::fn,  kw::struct_, kw::enum_, kw::impl, kw::trait, kw::mod,
                                   kw::use, kw::extern_, kw::type,  kw::pub,  kw::macro};
  if (stmt_peek_any(input, n, always)) return true;
  // `static ||` and `const ||` are closures, `const {}` a const block.
  if (input.peek_ident(kw::static_, n) || input.peek_ident(kw::const_, n)) {
    static constexpr Str closure[] = {kw::move, kw::static_};
    if (input.peek_punct("|", n + 1) || input.peek_group(Delimiter::Brace, n + 1) ||
        stmt_peek_any(input, n + 1, closure)) {
      return false;
    }
    if (input.peek_ident(kw::async, n + 1)) {
      return !(input.peek_punct("|", n + 2) || input.peek_ident(kw::move, n + 2));
    }
    return true;
  }
  if (input.peek_ident(kw::unsafe, n)) {
    static constexpr Str items[] = {kw::fn, kw::impl, kw::trait, kw::extern_, kw::mod, kw::auto_};
    return stmt_peek_any(input, n + 1, items);
  }
  // `async` qualifies a function; before `move`, a block or a closure it
  // makes an expression, and anywhere else it is a 2015 name.
  if (input.peek_ident(kw::async, n)) {
    static constexpr Str items[] = {kw::fn, kw::unsafe, kw::extern_};
    return stmt_peek_any(input, n + 1, items);
  }
  if (input.peek_ident(kw::union_, n)) return input.peek_plain_ident(n + 1);
  if (input.peek_ident(kw::auto_, n)) return input.peek_ident(kw::trait, n + 1);
  if (input.peek_ident(kw::default_, n)) {
    static constexpr Str items[] = {kw::impl, kw::fn, kw::unsafe, kw::async, kw::const_, kw::type};
    return stmt_peek_any(input, n + 1, items);
  }
  if (input.peek_ident(kw::macro_rules, n)) {
    return input.peek_punct("!", n + 1) && input.peek_plain_ident(n + 2);
  }
  return false;
}

// The index of the group of a macro call `path! (...)` starting at the n-th
// token, or 0 when none starts there.
std::size_t stmt_macro_group(const ParseStream& input, std::size_t n) {
  if (input.peek_punct("::", n)) n += 2;
  for (;;) {
    // `return !(x)` is no macro call: keywords name none, but `self::`,
    // `super::` and `crate::` may lead to one.
    const TokenTree* name = input.peek(n);
    if (name == nullptr || !name->is_ident()) return 0;
    if (!name->is_raw() && is_keyword(name->text()) && !name->is_ident(kw::self_value) &&
        !name->is_ident(kw::super) && !name->is_ident(kw::crate)) {
      return 0;
    }
    ++n;
    if (!input.peek_punct("::", n)) break;
    n += 2;
  }
  if (!input.peek_punct("!", n) || input.peek_punct("!=", n)) return 0;
  const TokenTree* group = input.peek(n + 1);
  if (group == nullptr || !group->is_group()) return 0;
  return n + 1;
}

// A macro call stands as a statement unless it goes on as an expression:
// after braces only `.` and `?` continue it (`m! {} - 1` is two
// statements), after parentheses or brackets anything but `;` does.
bool stmt_macro_stands_alone(const ParseStream& input, std::size_t group) {
  if (input.peek_group(Delimiter::Brace, group)) {
    return !(input.peek_punct("?", group + 1) ||
             (input.peek_punct(".", group + 1) && !input.peek_punct("..", group + 1)));
  }
  return input.peek(group + 1) == nullptr || input.peek_punct(";", group + 1);
}

Status stmt_parse_attrs(ParseStream& input, Vec<Node>& into) {
  if (!stmt_peek_outer_attr(input, 0)) return token::Ok{};
  return parse_outer_attributes(input, into);
}

// `let pat (: type)? (= expr (else block)?)? ;`
Result<Node> stmt_parse_local(ParseStream& input) {
  Node local(NodeKind::StmtLocal);
  Vec<Node>& children = local.children();
  MOORAGE_TRY(stmt_parse_attrs(input, children));
  children.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node pat, parse_pat(input));
  children.push_back(moorage::move(pat));
  if (input.peek_punct(":") && !input.peek_punct("::")) {
    children.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node type, parse_type(input));
    children.push_back(moorage::move(type));
  }
  if (input.peek_punct("=") && !input.peek_punct("==") && !input.peek_punct("=>")) {
    children.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node init, parse_expr(input));
    children.push_back(moorage::move(init));
    if (input.eat_keyword(kw::else_, children)) {
      MOORAGE_TRY_ASSIGN(Node diverge, parse_expr_block(input));
      children.push_back(moorage::move(diverge));
    }
  }
  MOORAGE_TRY(input.expect_punct(";", children));
  return local;
}

Result<Node> stmt_parse_macro(ParseStream& input) {
  Node stmt(NodeKind::StmtMacro);
  Vec<Node>& children = stmt.children();
  MOORAGE_TRY(stmt_parse_attrs(input, children));
  Node mac(NodeKind::Macro);
  MOORAGE_TRY_ASSIGN(Node path, parse_path(input, PathStyle::Mod));
  mac.children().push_back(moorage::move(path));
  MOORAGE_TRY(input.expect_punct("!", mac.children()));
  mac.children().push_back(input.leaf());
  children.push_back(moorage::move(mac));
  input.eat_punct(";", children);
  return stmt;
}

Result<Node> stmt_parse_block(ParseStream& input) {
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  const TokenTree& group = *input.peek();
  ParseStream content = input.enter();
  Vec<Node> stmts;
  if (stmt_peek_inner_attr(content)) MOORAGE_TRY(parse_inner_attributes(content, stmts));
  MOORAGE_TRY(parse_stmts(content, stmts));
  Node block(NodeKind::Block);
  block.children().push_back(Node::group(group, moorage::move(stmts)));
  return block;
}

}  // namespace

Result<Node> parse_block(ParseStream& input) {
  MOORAGE_DEPTH_GUARD(input);
  return stmt_parse_block(input);
}

Result<Node> parse_expr_block(ParseStream& input) {
  return stmt_parse_block(input);
}

Status parse_stmts(ParseStream& input, Vec<Node>& into) {
  while (!input.empty()) {
    MOORAGE_TRY_ASSIGN(Node stmt, parse_stmt(input));
    into.push_back(moorage::move(stmt));
  }
  return token::Ok{};
}

namespace {

Result<Node> stmt_parse_item(ParseStream& input) {
  Node stmt(NodeKind::StmtItem);
  MOORAGE_TRY_ASSIGN(Node item, parse_item(input));
  stmt.children().push_back(moorage::move(item));
  return stmt;
}

Result<Node> stmt_parse_expr(ParseStream& input) {
  bool complete = false;
  Node stmt(NodeKind::StmtExpr);
  MOORAGE_TRY_ASSIGN(Node expr, parse_expr_statement(input, complete));
  stmt.children().push_back(moorage::move(expr));
  // Only the last statement of a block, or a block-like one, goes without `;`.
  if (!input.eat_punct(";", stmt.children()) && !complete && !input.empty()) {
    return input.error_expected("`;`");
  }
  return stmt;
}

}  // namespace

Result<Node> parse_stmt(ParseStream& input) {
  if (input.peek_punct(";")) {
    Node empty(NodeKind::StmtEmpty);
    empty.children().push_back(input.leaf());
    return empty;
  }
  const std::size_t start = stmt_skip_outer_attrs(input);
  if (stmt_starts_item(input, start)) return stmt_parse_item(input);
  if (input.peek_ident(kw::let, start)) return stmt_parse_local(input);
  // A fragment that starts the statement with a macro call is a `$e:expr`
  // one: an expression statement.
  const std::size_t group = stmt_macro_group(input, start);
  if (group != 0 && !(start == 0 && input.peek_invisible() != nullptr) &&
      stmt_macro_stands_alone(input, group)) {
    return stmt_parse_macro(input);
  }
  return stmt_parse_expr(input);
}

}  // namespace moorage::syntax

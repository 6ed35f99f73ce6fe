// The tools' full Rust grammar: paths with generic arguments, types,
// bounds, expressions with their precedence, patterns, statements and
// blocks, every item, and whole files.
//
// It is built on the macro's item grammar (syntax/parse.h): structs, enums,
// unions, impls, signatures, fields, generics, where clauses, attributes and
// visibility are that code, run with full_grammar() as the stream's Grammar
// so that the types, expressions, patterns and blocks in them become nodes
// instead of runs of tokens. This file adds what the macro never reads:
// module-level items, trait bodies, and the constructs below an item.
//
// The cursor looks through the invisible groups of macro_rules! fragments.
// Where a whole type, expression or pattern is one such group, the tree
// keeps it (TypeGroup, ExprGroup, PatGroup): the group decides how the
// compiler reads what surrounds it, as parentheses would. Everywhere else
// the group's tokens stand in the tree as if it were not there, so a tree
// prints without those groups.
//
// `async`, `await`, `dyn`, `try` and `gen` are names in 2015 code, and the
// compiler has judged the input by its own edition, so each is read as a
// keyword only where the keyword reading is possible: `dyn` before a bound,
// `async` before `fn`, `move`, a block or a closure, `.await` not called
// as a method, `try` before a block.
//
// Nesting counts one level per construct inside another (a type in a type,
// an expression in an expression, a pattern, a block, a list of generic
// arguments), against the limit of syntax/cursor.h.
#pragma once

#include "base/vec.h"
#include "syntax/cursor.h"
#include "syntax/node.h"
#include "syntax/parse.h"
#include "token/token_tree.h"

namespace moorage::syntax {

// Every hook filled with this grammar's parsers; `bounds` hands back one
// Verbatim node holding the Bound nodes and `+` leaves, which the item
// grammar splices into its own node. A whole parse is parse_all with this
// grammar.
const Grammar& full_grammar();

// ---- paths and bounds (parse_path.cpp) ---------------------------------------
// Where a path stands decides how `<` reads: in a type it opens generic
// arguments, in an expression or pattern only `::<` does; a module path (in
// `use`, a macro's name) takes none.
enum class PathStyle { Type, Expr, Mod };
Result<Node> parse_path(ParseStream& input, PathStyle style);
// An optional qualified self `<T as Tr>` and the path after it, appended to
// `into` (the children of TypePath, ExprPath, PatPath, ExprStruct, ...).
Status parse_qpath(ParseStream& input, PathStyle style, Vec<Node>& into);
// `<...>` or `::<...>`.
Result<Node> parse_angle_bracketed_args(ParseStream& input);
Result<Node> parse_bound(ParseStream& input);
// Bound (`+` Bound)* with an optional trailing `+`, appended to `into`.
Status parse_bounds(ParseStream& input, Vec<Node>& into);
// Whether the next token can start a bound. Bounds after `:` may be left out
// (`T:`), and a list of them may end in `+`, so callers ask before parsing.
bool peek_bound(const ParseStream& input, std::size_t n = 0);
// `for<'a, 'b>`.
Result<Node> parse_bound_lifetimes(ParseStream& input);

// ---- types (parse_type.cpp) ------------------------------------------------------
Result<Node> parse_type(ParseStream& input);
// A type without a top-level `+`, as after `&` or `*const`, and in `as`.
Result<Node> parse_type_no_bounds(ParseStream& input);

// ---- expressions (parse_expr.cpp) -------------------------------------------------
Result<Node> parse_expr(ParseStream& input);
// An expression where a struct literal may not stand unparenthesized: the
// condition of `if` and `while`, the scrutinee of `match`, the iterator of
// `for`.
Result<Node> parse_expr_no_struct(ParseStream& input);
// An expression at the start of a statement or as a match arm's body,
// where a block-like expression (`if`, `match`, a block, ...) ends the
// statement unless `.` or `?` follows; `complete` tells whether it did.
Result<Node> parse_expr_statement(ParseStream& input, bool& complete);

// ---- patterns (parse_pat.cpp) ------------------------------------------------------
// A pattern, alternatives `a | b` included.
Result<Node> parse_pat(ParseStream& input);
// A pattern without top-level alternatives: function and closure
// parameters.
Result<Node> parse_pat_no_top_alt(ParseStream& input);

// ---- blocks and statements (parse_stmt.cpp) ------------------------------------------
// `{ statements }`.
Result<Node> parse_block(ParseStream& input);
// The statements of a block, up to the end of the input.
Status parse_stmts(ParseStream& input, Vec<Node>& into);
Result<Node> parse_stmt(ParseStream& input);

// ---- items (parse_items.cpp) ------------------------------------------------------------
// Any item, with its outer attributes. The constructs the macro reads get
// their own nodes; the rest (`use`, `extern crate`, type aliases, extern
// blocks, trait aliases, `macro` items, and anything written where it cannot
// stand, such as `pub impl`) is ItemVerbatim, whose extent still comes from
// its own grammar.
Result<Node> parse_item(ParseStream& input);
// A whole source file: inner attributes, then items (NodeKind::File).
Result<Node> parse_file(ParseStream& input);

}  // namespace moorage::syntax

// The Rust parser: one function per construct, each reading from a
// ParseStream and returning the node of syntax/node.h, or the error at the
// first token that does not fit. Rust 2015 to 2024 syntax.
//
// Shared conventions:
//   - A function parses one construct and leaves the stream after it; the
//     caller decides whether anything may follow (parse_all requires the
//     input to be used up).
//   - Invisible groups from `macro_rules!` fragments are looked through: a
//     `$t:ty` where a type goes parses as TypeGroup, a `$e:expr` as
//     ExprGroup, a `$p:pat` as PatGroup, a `$vis:vis` (even an empty one) as
//     a Visibility holding the group, a `$l:lifetime` as a Lifetime holding
//     it. `$i:item`, `$b:block`, `$path:path` and `$m:meta` likewise, as the
//     construct expected there with the group inside.
//   - Recursive constructs hold a DepthGuard, so deep input is an error and
//     never a stack overflow.
//   - Optional constructs that are absent come back as empty nodes of their
//     kind (Visibility, Generics, WhereClause, ReturnType).
#pragma once

#include <vector>

#include "syntax/node.h"
#include "syntax/parse_stream.h"

namespace moorage::syntax {

// ---- attributes and visibility (parse_attr.cpp) -----------------------------
// Outer attributes `#[...]`, zero or more, appended to `into`.
Status parse_outer_attributes(ParseStream& input, std::vector<Node>& into);
// Inner attributes `#![...]`, zero or more, appended to `into`.
Status parse_inner_attributes(ParseStream& input, std::vector<Node>& into);
// One attribute, outer or inner.
Result<Node> parse_attribute(ParseStream& input);
// `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`, or nothing.
Result<Node> parse_visibility(ParseStream& input);
// A comma-separated list of meta items, as inside `repr(...)`: MetaList.
Result<Node> parse_meta_list(ParseStream& input);
Result<Node> parse_meta(ParseStream& input);

// ---- paths (parse_path.cpp) --------------------------------------------------
// Where a path stands decides how `<` reads: in a type it opens generic
// arguments, in an expression or pattern only `::<` does; a module path (in
// `pub(in ...)`, `use`) takes none.
enum class PathStyle { Type, Expr, Mod };
Result<Node> parse_path(ParseStream& input, PathStyle style);
// An optional qualified self `<T as Tr>` and the path after it, appended to
// `into` (the children of TypePath, ExprPath, PatPath, ExprStruct, ...).
Status parse_qpath(ParseStream& input, PathStyle style, std::vector<Node>& into);
Result<Node> parse_lifetime(ParseStream& input);
// `<...>` or `::<...>`.
Result<Node> parse_angle_bracketed_args(ParseStream& input);

// ---- generics (parse_generics.cpp) ---------------------------------------------
Result<Node> parse_generics(ParseStream& input);
Result<Node> parse_where_clause(ParseStream& input);
Result<Node> parse_where_predicate(ParseStream& input);
Result<Node> parse_bound(ParseStream& input);
// Bound (`+` Bound)* with an optional trailing `+`, appended to `into`.
Status parse_bounds(ParseStream& input, std::vector<Node>& into);
// Whether the next token can start a bound. Bounds after `:` may be left out
// (`T:`), and a list of them may end in `+`, so callers ask before parsing.
bool peek_bound(const ParseStream& input);
// `for<'a, 'b>`.
Result<Node> parse_bound_lifetimes(ParseStream& input);

// ---- types (parse_type.cpp) ------------------------------------------------------
Result<Node> parse_type(ParseStream& input);
// A type without a top-level `+`, as after `&` or `*const`, and in `as`.
Result<Node> parse_type_no_bounds(ParseStream& input);
// `-> Type`, or an empty ReturnType.
Result<Node> parse_return_type(ParseStream& input);

// ---- expressions, patterns, statements (parse_expr.cpp, parse_pat.cpp, parse_stmt.cpp)
Result<Node> parse_expr(ParseStream& input);
// An expression where a struct literal may not stand unparenthesized: the
// condition of `if` and `while`, the scrutinee of `match`, the iterator of
// `for`.
Result<Node> parse_expr_no_struct(ParseStream& input);
// An expression at the start of a statement or as a match arm's body,
// where a block-like expression (`if`, `match`, a block, ...) ends the
// statement unless `.` or `?` follows; `complete` tells whether it did.
Result<Node> parse_expr_statement(ParseStream& input, bool& complete);
// A pattern, alternatives `a | b` included.
Result<Node> parse_pat(ParseStream& input);
// A pattern without top-level alternatives (closure parameters, `let`
// in older editions' function parameters).
Result<Node> parse_pat_no_top_alt(ParseStream& input);
// `{ statements }`.
Result<Node> parse_block(ParseStream& input);
// The statements of a block, up to the end of the input.
Status parse_stmts(ParseStream& input, std::vector<Node>& into);
Result<Node> parse_stmt(ParseStream& input);

// ---- items (parse_item.cpp) -------------------------------------------------------
// Any item, with its outer attributes.
Result<Node> parse_item(ParseStream& input);
// A struct, enum or union with its outer attributes: what a derive receives.
Result<Node> parse_derive_input(ParseStream& input);
// An implementation block with its outer attributes.
Result<Node> parse_item_impl(ParseStream& input);
// A whole source file: inner attributes, then items (NodeKind::File).
Result<Node> parse_file(ParseStream& input);
// The name an item, field or variant declares. The keywords that only 2018
// made keywords (`async`, `await`, `dyn`, `try`) name things in 2015 code
// (`mod try;`, `fn async()`), and the compiler has already judged the input
// by its own edition.
Result<Node> parse_item_name(ParseStream& input);
// `extern` and the ABI string after it, if any: Abi, as in `extern "C" fn`
// and `extern { ... }`. The caller has seen the `extern`.
Node parse_abi(ParseStream& input);

}  // namespace moorage::syntax

// The Rust grammar: one function per construct, each reading from a
// ParseStream and returning the node of syntax/node.h, or the error at the
// first token that does not fit. Rust 2015 to 2024 syntax.
//
// This header is the grammar the macro itself needs: attributes,
// visibility, generics and where clauses, structs, enums and unions, and
// implementation blocks with their items. Where it meets a type, bounds,
// an expression, a pattern or a block it asks the stream's Grammar, so the
// same item grammar runs with the macro's runs of tokens and with the
// tools' full grammar (syntax/full/parse_full.h).
//
// Shared conventions:
//   - A function parses one construct and leaves the stream after it; the
//     caller decides whether anything may follow (parse_all requires the
//     input to be used up).
//   - Recursive constructs hold a DepthGuard, so deep input is an error and
//     never a stack overflow.
//   - Optional constructs that are absent come back as empty nodes of their
//     kind (Visibility, Generics, WhereClause, ReturnType).
#pragma once

#include "base/vec.h"
#include "syntax/cursor.h"
#include "syntax/node.h"

namespace moorage::syntax {

// ---- comma lists (comma.cpp) ------------------------------------------------
// `element` between commas, a trailing one allowed, up to the end of
// `input`; elements and commas appended to `into`.
Status parse_comma_separated(ParseStream& input, ParseFn element, Vec<Node>& into);
// The next tree, a delimited group, its content read that way: parameters,
// fields, variants, arguments.
Result<Node> parse_comma_group(ParseStream& input, ParseFn element);

// ---- attributes and visibility (parse_attr.cpp) -----------------------------
// Outer attributes `#[...]`, zero or more, appended to `into`.
Status parse_outer_attributes(ParseStream& input, Vec<Node>& into);
// Inner attributes `#![...]`, zero or more, appended to `into`.
Status parse_inner_attributes(ParseStream& input, Vec<Node>& into);
// One attribute, outer or inner.
Result<Node> parse_attribute(ParseStream& input);
// `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`, or nothing.
Result<Node> parse_visibility(ParseStream& input);
// A comma-separated list of meta items, as inside `repr(...)`: MetaList.
Result<Node> parse_meta_list(ParseStream& input);
Result<Node> parse_meta(ParseStream& input);
// A path without generic arguments, as attributes and `pub(in ...)` write
// them: `::`-separated identifiers, where a keyword is as good as any name
// (`#[unsafe(no_mangle)]`).
Result<Node> parse_simple_path(ParseStream& input);
Result<Node> parse_lifetime(ParseStream& input);

// ---- generics (parse_generics.cpp) -----------------------------------------------
Result<Node> parse_generics(ParseStream& input);
Result<Node> parse_where_clause(ParseStream& input);
Result<Node> parse_where_predicate(ParseStream& input);

// ---- items (parse_item.cpp) ---------------------------------------------------------
// A struct, enum or union with its outer attributes: what a derive receives.
Result<Node> parse_derive_input(ParseStream& input);
// An implementation block with its outer attributes.
Result<Node> parse_item_impl(ParseStream& input);
// From `impl` on, the attributes and qualifiers already in `parts`.
// `negative_inherent` tells of `impl !Type {}`: it parses, but no ItemImpl
// can hold it.
Status parse_impl_rest(ParseStream& input, Vec<Node>& parts, bool& negative_inherent);
// One item of an implementation or trait body, with its attributes; `trait`
// tells which.
Result<Node> parse_assoc_item(ParseStream& input, bool in_trait);
// The name an item, field or variant declares.
Result<Node> parse_item_name(ParseStream& input);
// `extern` and the ABI string after it, if any: Abi, as in `extern "C" fn`
// and `extern { ... }`. The caller has seen the `extern`.
Node parse_abi(ParseStream& input);
// `-> Type`, or an empty ReturnType.
Result<Node> parse_return_type(ParseStream& input);
// Whether a macro call starts here: a path that can name a macro (`m`,
// `a::m`, `::m`, `$crate::m`, `macro_rules`), then `!`.
bool peek_macro_call(const ParseStream& input);
// Whether a function signature starts `n` trees ahead:
// `const`? `async`? `unsafe`? `safe`? (`extern` "abi"?)? `fn`.
bool peek_fn(const ParseStream& input, std::size_t n = 0);
// An item node of `kind` that starts with `attrs` and `vis`.
Node item_node(NodeKind kind, Vec<Node> attrs, Node vis);
// How many trees the ABI `n` trees ahead takes, as parse_abi reads it: 2
// for `extern "C"`, 1 for a bare `extern`, 0 when no `extern` is there.
std::size_t peek_abi(const ParseStream& input, std::size_t n);
Result<Node> parse_signature(ParseStream& input);

// ---- runs of tokens (skim.cpp) ----------------------------------------------------
// The macro's Grammar: a type, bounds, an expression, a pattern or a block
// taken as the run of tokens up to what ends it (TypeTokens and the other
// kinds of node_kinds.def); only its extent is looked at.
Result<Node> skim_type(ParseStream& input);
// A trait path in `impl`: a type that also ends at `for`.
Result<Node> skim_trait_path(ParseStream& input);
Result<Node> skim_bounds(ParseStream& input);
Result<Node> skim_expr(ParseStream& input);
Result<Node> skim_pat(ParseStream& input);
Result<Node> skim_block(ParseStream& input);
Result<Node> skim_const_arg(ParseStream& input);

}  // namespace moorage::syntax

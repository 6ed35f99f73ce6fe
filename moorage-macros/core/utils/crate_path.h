// The `crate = path` argument that both attributes take: where generated
// code finds the runtime crate when it goes by another name (a renamed
// dependency, a facade that re-exports it).
//
// The path is trusted for nothing the generated code's soundness rests on:
// every such item is the core library's, or a runtime item that code can
// only forge with `unsafe` of its own (an `unsafe` trait the generated code
// itself implements, which a safe impostor refuses with E0199).
#pragma once

#include "syntax/cursor.h"
#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::utils {

// `::moorage`, the runtime crate's path when no argument names another.
token::TokenStream default_crate_path();

// Reads `= path` or `= "path"` after the `crate` keyword, which `input` has
// just consumed (`keyword`). A path's tokens are the user's own, never
// respanned (a `$crate` means what it means only at its own span); a
// string's path is made at the string's span.
token::Result<token::TokenStream> read_crate_path(syntax::ParseStream& input,
                                                  const token::TokenTree& keyword);

// The path of the `crate = path` argument among `args`, the tokens of an
// attribute's arguments, or `::moorage` when there is none. Only the
// `crate` argument is read; every other argument is skipped up to its
// comma, for the derive to read. A `crate` argument not followed by a
// comma or the end is refused ("expected `,`"), as a second one is.
token::Result<token::TokenStream> find_crate_path(const token::TokenStream& args,
                                                  token::SpanId end);

}  // namespace moorage::utils

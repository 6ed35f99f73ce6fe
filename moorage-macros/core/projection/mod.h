// The projection macro's two operations: the `#[moorage]` attribute and the
// internal derive it attaches.
#pragma once

#include "token/token_tree.h"

namespace moorage::projection {

// `#[moorage(args)]` on `input`: the item to emit in its place, or the
// rendering of the error that rejects it.
token::TokenStream attribute(const token::TokenStream& args, const token::TokenStream& input);

// The internal derive on `input`: the generated items, or the rendering of
// the error.
token::TokenStream derive(const token::TokenStream& input);

}  // namespace moorage::projection

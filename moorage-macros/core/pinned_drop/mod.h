// The drop-hook attribute `#[pinned_drop]`.
#pragma once

#include "token/token_tree.h"

namespace moorage::pinned_drop {

// `#[pinned_drop(args)]` on `input`: the block to emit in its place, or the
// rendering of the error that rejects it.
token::TokenStream attribute(token::TokenStream args, token::TokenStream input);

}  // namespace moorage::pinned_drop

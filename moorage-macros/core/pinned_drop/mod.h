// The drop-hook attribute `#[pinned_drop]`.
#pragma once

#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::pinned_drop {

// `#[pinned_drop(args)]` on `input`: parses the implementation block and
// hands it to `attribute`; when `input` is no implementation block, only the
// parser's error, and the item is dropped.
token::TokenStream entry(const token::TokenStream& args, const token::TokenStream& input);

// The rewritten block, or the rendering of the first error (followed by an
// empty hook when the self type is a path, so that the compiler adds no
// message of its own). `args` may name the runtime crate, `crate = path`,
// and nothing else.
token::TokenStream attribute(const token::TokenStream& args, syntax::Node block);

}  // namespace moorage::pinned_drop

// The rewrite of a valid drop hook into what the generated `Drop` calls.
#pragma once

#include "syntax/node.h"
#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::pinned_drop {

// Rewrites `block` (a block that passed validate_impl) into the runtime's
// `{krate}::__private::PinnedDrop` for the same type, whose `unsafe fn drop`
// only calls the user's method. That method stays as the user wrote it,
// body and all, as the one method of a trait local to `drop`, implemented
// for the block's type with the block's generics and where clause: `self`
// and `Self` mean there what they mean in any method, no `unsafe` reaches
// the body, and the user's code cannot call `drop` again. Fails only on
// code nested deeper than the parser takes.
token::Result<token::TokenStream> expand_impl(syntax::Node& block, const token::TokenStream& krate);

}  // namespace moorage::pinned_drop

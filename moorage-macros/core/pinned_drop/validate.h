// What makes an `impl PinnedDrop for T` block a drop hook.
#pragma once

#include "syntax/node.h"
#include "token/error.h"

namespace moorage::pinned_drop {

// Checks the block (ItemImpl) in a fixed order and returns the first
// problem: a second `#[pinned_drop]`, an inherent or other trait's block,
// `unsafe impl`, no items, a self type that is no path, items other than one
// valid `drop`.
token::Status validate_impl(syntax::Node& block);

// Checks one method (ItemFn): named `drop`, returning nothing, taking only
// `self: Pin<&mut Self>`, not `unsafe`.
token::Status validate_sig(syntax::Node& method);

// Whether a type (a run of tokens, or a type node) is a path type,
// qualified or not: what a drop hook may be implemented for.
bool is_path_type(const syntax::Node& ty);

}  // namespace moorage::pinned_drop

// How the user's type is destroyed.
#pragma once

#include "moorage/derive/context.h"
#include "token/token_tree.h"

namespace moorage::projection {

// With `PinnedDrop`: a `Drop` that pins `self` in place and calls the user's
// `PinnedDrop::drop`. Without: a private trait implemented for every `Drop`
// type and for the user's type, so that a user `Drop` makes the two overlap,
// and an empty `PinnedDrop` that a stray user one overlaps with.
token::TokenStream make_drop_impl(const Context& cx);

}  // namespace moorage::projection

// How the user's type is destroyed.
#pragma once

#include "projection/derive/context.h"
#include "token/token_tree.h"

namespace moorage::projection {

// With `PinnedDrop`: a `Drop` that pins `self` in place and calls the user's
// hook, and the runtime trait a hook requires of its type. Without: a
// private trait implemented for every `Drop` type and for the user's type,
// so that a user `Drop` makes the two overlap. A hook for a type without the
// argument is refused by that requirement.
token::TokenStream make_drop_impl(const Context& cx);

}  // namespace moorage::projection

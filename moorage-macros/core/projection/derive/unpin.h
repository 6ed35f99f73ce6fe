// When the user's type implements `Unpin`.
#pragma once

#include "projection/derive/context.h"
#include "token/token_tree.h"

namespace moorage::projection {

// Conditional: `Unpin` bounded on the pinned fields' types, and an
// `UnsafeUnpin` with the same bound so that a user's own conflicts. Unsafe:
// `Unpin` exactly when the user's `UnsafeUnpin` applies. Negative: `Unpin`
// and `UnsafeUnpin` under a bound that never holds. The bounds name only
// the core library's items and the user's types.
token::TokenStream make_unpin_impl(const Context& cx);

}  // namespace moorage::projection

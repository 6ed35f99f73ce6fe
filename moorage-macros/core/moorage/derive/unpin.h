// When the user's type implements `Unpin`.
#pragma once

#include "moorage/derive/context.h"
#include "token/token_tree.h"

namespace moorage::projection {

// Conditional: a witness struct mirroring the pinned fields, `Unpin` bounded
// on it, and an `UnsafeUnpin` with the same bound so that a user's own
// conflicts. Unsafe: `Unpin` exactly when the user's `UnsafeUnpin` applies.
// Negative: `Unpin` and `UnsafeUnpin` under a bound that never holds.
//
// Every bound goes through the runtime's `Wrapper`. The compiler's overlap
// check can reason about the `Unpin` of a local type (the witness) and the
// impls of a local trait, and would then accept a hand-written `impl Unpin
// for Foo<X>` for an `X` it proves the generated impl does not cover; it
// cannot reason through a foreign type, so every hand-written impl
// conflicts.
token::TokenStream make_unpin_impl(const Context& cx);

}  // namespace moorage::projection

// The rewrite of a valid drop hook into what the generated `Drop` calls.
#pragma once

#include "syntax/node.h"
#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::pinned_drop {

// Rewrites `block` (a block that passed validate_impl) in place: the trait
// becomes `{krate}::__private::PinnedDrop`, `drop` becomes `unsafe` and
// only calls `__drop_inner(self)`, a function nested in it that holds the
// user's body with `Self` spelled out and `self` renamed to `__self`. Moving
// the body into a plain function keeps the user's code from calling
// `drop` again or seeing the method's own `unsafe`. Fails only on code
// nested deeper than the rewrite of `Self` takes.
token::Status expand_impl(syntax::Node& block, const token::TokenStream& krate);

}  // namespace moorage::pinned_drop

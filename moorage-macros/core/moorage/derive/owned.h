// The owned projection: what `project_replace` returns.
#pragma once

#include <vector>

#include "moorage/derive/context.h"
#include "token/token_tree.h"

namespace moorage::projection {

// The statements that build the owned projection of one struct or variant
// and then drop its pinned fields in place:
//   let __result = {own_path} {initialisers};
//   { let __guard = ...::UnsafeDropInPlaceGuard::new(last); ... first }
//   __result
// The guards are made from the last pinned field to the first, so the
// fields drop in declaration order, and each field still drops when an
// earlier one's drop unwinds. `variant` is nullptr for a struct;
// `initialisers` is empty for a unit variant.
token::TokenStream proj_own_body(const Context& cx, const token::TokenTree* variant,
                                 const token::TokenStream& initialisers,
                                 const std::vector<token::TokenTree>& pinned);

}  // namespace moorage::projection

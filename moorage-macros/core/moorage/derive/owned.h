// The owned projection: what `project_replace` returns.
#pragma once

#include "base/vec.h"
#include "moorage/derive/context.h"
#include "syntax/node.h"
#include "token/error.h"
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
                                 const Vec<token::TokenTree>& pinned);

// `project_replace` moves a whole value of the type, so the type must be
// `Sized`: refused, at the argument, when the struct's last field may be
// unsized (a slice, `str`, a trait object, or a type parameter that is
// `?Sized`). A type that is unsized for another reason is reported by the
// compiler, at the argument too.
token::Status check_replace_sized(const Context& cx, const syntax::Node& fields);

}  // namespace moorage::projection

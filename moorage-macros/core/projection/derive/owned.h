// The owned projection: what `project_replace` returns.
#pragma once

#include "base/vec.h"
#include "projection/derive/context.h"
#include "token/token_tree.h"

namespace moorage::projection {

// The statements that build the owned projection of one struct or variant
// and then drop its pinned fields in place:
//   let {result} = {own_path} {initialisers};
//   { let {guard} = {drop_in_place}(last); ... first }
//   {result}
// The guards are made from the last pinned field to the first, so the
// fields drop in declaration order, and each field still drops when an
// earlier one's drop unwinds. `variant` is nullptr for a struct;
// `initialisers` is empty for a unit variant; `pinned` holds a place
// expression (a `&mut` to the field) for each pinned field.
token::TokenStream proj_own_body(const Context& cx, const token::TokenTree* variant,
                                 const token::TokenStream& initialisers,
                                 const Vec<token::TokenStream>& pinned);

// The local types `project_replace` keeps its promises with, declared in
// its own body: one writes the replacement into the place when it drops,
// one drops a pinned field in place. Local, so that no path the user
// controls decides what they do.
token::TokenStream proj_own_guards(const Context& cx);

}  // namespace moorage::projection

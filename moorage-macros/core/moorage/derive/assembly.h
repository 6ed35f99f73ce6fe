// Output assembly: the wrapper constant around everything the user does not
// name, and the lint allowances of generated items.
#pragma once

#include "moorage/derive/context.h"
#include "token/token_tree.h"

namespace moorage::projection {

// Ten allowances that keep the user's lint settings off generated code.
token::TokenStream global_allowed_lints();

// The allowances of the mutable, shared and owned projection types. A type
// the user named stands outside the wrapper constant and so carries the
// global list itself.
struct ProjLints {
  token::TokenStream mut_lints;
  token::TokenStream ref_lints;
  token::TokenStream own_lints;
};
ProjLints proj_allowed_lints(const Context& cx);

}  // namespace moorage::projection

// The implementation block with the projection methods.
#pragma once

#include "projection/derive/context.h"
#include "token/token_tree.h"

namespace moorage::projection {

// `impl ... { project, project_ref, project_replace }` around the three
// bodies. `project_replace` exists only when asked for; on an enum each
// method exists only when its projection type was named (there is no
// projection enum otherwise).
token::TokenStream make_proj_impl(const Context& cx, const token::TokenStream& mut_body,
                                  const token::TokenStream& ref_body,
                                  const token::TokenStream& own_body);

}  // namespace moorage::projection

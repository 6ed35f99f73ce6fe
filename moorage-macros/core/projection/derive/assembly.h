// Output assembly: the wrapper constant around everything the user does not
// name, and the lint allowances of generated code.
#pragma once

#include "projection/derive/context.h"
#include "token/token_tree.h"

namespace moorage::projection {

// One attribute that keeps the user's lint settings off generated code: on
// the wrapper constant, which passes it to everything inside, and on each
// projection type the user named, which stands outside.
token::TokenStream allowed_lints();

}  // namespace moorage::projection

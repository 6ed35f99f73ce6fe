// Projections of enums. A projection enum exists only when the user named
// it, and then stands before the wrapper constant where the user's code can
// match on it.
#pragma once

#include "moorage/derive/context.h"
#include "syntax/node.h"
#include "token/error.h"

namespace moorage::projection {

// Everything an enum generates, into `generate`; `item` is the ItemEnum.
token::Status parse_enum(Context& cx, syntax::Node& item, GenerateTokens& generate);

// No variants, discriminants, `#[pin]` on a variant, no fields at all.
token::Status validate_enum(syntax::Node& item);

}  // namespace moorage::projection

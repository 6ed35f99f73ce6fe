// Everything an enum generates. A projection enum exists only when the user
// named it, and then stands before the wrapper constant where the user's
// code can match on it.
#pragma once

#include "projection/derive/context.h"
#include "syntax/node.h"

namespace moorage::projection {

// The projection enums and the implementation block of an enum that passed
// check_enum, into `generate`; `item` is the ItemEnum.
void generate_enum(const Context& cx, syntax::Node& item, GenerateTokens& generate);

}  // namespace moorage::projection

// Packed layouts are refused: a field of a packed struct may not be aligned,
// so it cannot be pinned in place, nor even referenced.
#pragma once

#include "moorage/derive/context.h"
#include "syntax/node.h"
#include "token/error.h"

namespace moorage::projection {

// Rejects a `repr(...)` with a `packed` item. For a struct (`fields` holds
// its FieldsNamed or FieldsUnnamed, or nullptr when it is a unit struct)
// returns a function that takes a reference to every field under `forbid`s
// of the compiler's lints about references into packed structs; for an enum
// (`is_enum`) nothing.
token::Result<token::TokenStream> ensure_not_packed(const Context& cx, const syntax::Node* fields,
                                                    bool is_enum);

}  // namespace moorage::projection

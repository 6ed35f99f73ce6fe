// The check against packed layouts that holds beyond what the attribute can
// see: a `repr(packed)` written by a macro or under `cfg_attr` reaches the
// compiler, not the derive (check.h refuses the ones the derive sees).
#pragma once

#include "projection/derive/context.h"
#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::projection {

// A function that takes a reference to every field of the struct under a
// `forbid` of the compiler's lint about references into packed structs:
// on a packed layout it cannot compile. `fields` is the struct's
// FieldsNamed or FieldsUnnamed.
token::TokenStream make_packed_check(const Context& cx, const syntax::Node* fields);

}  // namespace moorage::projection

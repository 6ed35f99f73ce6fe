// The checks of a struct or enum, before anything is generated. They are
// the only part of the generator that rejects input; the first failure ends
// the derive, in the order below. On success they have recorded which
// fields are pinned (`cx.pinned`, `cx.pinned_fields`), for the generators.
#pragma once

#include "projection/derive/context.h"
#include "syntax/node.h"
#include "token/error.h"

namespace moorage::projection {

// A `repr(packed)`, zero fields, `project_replace` on a type that may be
// unsized, then the `#[pin]` markers field by field. `fields` is the
// struct's FieldsNamed or FieldsUnnamed, or nullptr for a unit struct.
token::Status check_struct(Context& cx, const syntax::Node* fields);

// A bare `project_replace`, a `repr(packed)`, no variants, a discriminant
// or a `#[pin]` on a variant, no fields at all, then the `#[pin]` markers
// variant by variant. `item` is the ItemEnum.
token::Status check_enum(Context& cx, syntax::Node& item);

}  // namespace moorage::projection

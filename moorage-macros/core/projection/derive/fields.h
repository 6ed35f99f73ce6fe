// The walk over the fields of a struct or of one enum variant, which both
// shapes share: every field's pieces of the projection types, of the
// projection values and of the owned projection.
#pragma once

#include <cstddef>

#include "projection/derive/context.h"
#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::projection {

// What the walk produces. Every member but `own_body` is one group with the
// fields' delimiter (nothing at all for a unit variant).
struct ProjectedFields {
  token::TokenStream mut_fields;  // the mutable projection type's fields
  token::TokenStream ref_fields;  // the shared projection type's fields
  token::TokenStream own_fields;  // the owned projection type's fields
  token::TokenStream mut_inits;   // the mutable projection value's fields
  token::TokenStream ref_inits;   // the shared projection value's fields
  // An enum variant's pattern, which binds every field by position; a
  // struct's fields are reached through the value itself and bind nothing,
  // so that no user constant or unit struct can turn a binding into a
  // pattern.
  token::TokenStream pattern;
  // The owned projection's statements (owned.h).
  token::TokenStream own_body;
};

// Walks `fields` (FieldsNamed or FieldsUnnamed) of the struct, or of the
// enum variant `variant`; `next` is the position of its first field in
// `cx.pinned`, and is moved past its last.
ProjectedFields visit_fields(const Context& cx, const token::TokenTree* variant,
                             const syntax::Node& fields, std::size_t& next);

}  // namespace moorage::projection

// Projections of structs, and the walk over the fields of a struct or an
// enum variant that both shapes share.
#pragma once

#include "moorage/derive/context.h"
#include "syntax/node.h"
#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::projection {

// What the walk over one struct's or variant's fields produces. Every member
// but `own_body` is one group with the fields' delimiter.
struct ProjectedFields {
  token::TokenStream pattern;      // `{ a: __0, b: __1, }`: the bindings
  token::TokenStream field_inits;  // the mutable and shared projection's initialisers
  token::TokenStream own_body;     // the owned projection's statements
  token::TokenStream mut_fields;   // the mutable projection type's fields
  token::TokenStream ref_fields;   // the shared projection type's fields
  token::TokenStream own_fields;   // the owned projection type's fields
};

// Everything a struct generates, into `generate`; `fields` is its
// FieldsNamed or FieldsUnnamed, or nullptr for a unit struct.
token::Status parse_struct(Context& cx, const syntax::Node* fields, GenerateTokens& generate);

// "#[moorage] attribute may not be used on structs with zero fields".
token::Status validate_struct(const token::TokenTree& ident, const syntax::Node* fields);

// Walks the fields in order, recording the pinned ones' types in
// `cx.pinned_fields`. `variant` is the enum variant's name, or nullptr.
//
// A field binds to `__0`, `__1`, ... by its position, never to its own
// name: a constant or a unit struct of the user's with that name would turn
// the binding into a pattern, and a pinned field named like one of the
// generated locals would be shadowed by it.
token::Result<ProjectedFields> visit_fields(Context& cx, const token::TokenTree* variant,
                                            const syntax::Node& fields, token::Delimiter delimiter);

// One group with `delimiter` around `tokens`, at the call site.
token::TokenStream surround(token::Delimiter delimiter, token::TokenStream tokens);

// The projection types of a struct or enum, into `generate`: `bodies` holds
// the fields group (struct) or the variants (enum) of the mutable, shared
// and owned types, in that order.
enum class ProjectionShape { NamedStruct, TupleStruct, Enum };
void emit_projection_types(const Context& cx, GenerateTokens& generate, ProjectionShape shape,
                           const token::TokenStream bodies[3]);

}  // namespace moorage::projection

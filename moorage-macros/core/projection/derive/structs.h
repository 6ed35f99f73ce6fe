// Everything a struct generates.
#pragma once

#include "projection/derive/context.h"
#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::projection {

// The projection types, the implementation block with the methods and the
// packed-layout check of a struct that passed check_struct, into
// `generate`; `fields` is its FieldsNamed or FieldsUnnamed.
void generate_struct(const Context& cx, const syntax::Node* fields, GenerateTokens& generate);

// The projection types of a struct or enum, into `generate`: `bodies` holds
// the fields group (struct) or the variants (enum) of the mutable, shared
// and owned types, in that order.
enum class ProjectionShape { NamedStruct, TupleStruct, Enum };
void emit_projection_types(const Context& cx, GenerateTokens& generate, ProjectionShape shape,
                           const token::TokenStream bodies[3]);

}  // namespace moorage::projection

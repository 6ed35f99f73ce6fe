#include "projection/derive/structs.h"

#include "projection/derive/assembly.h"
#include "projection/derive/fields.h"
#include "projection/derive/methods.h"
#include "projection/derive/packed.h"
#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::Node;
using syntax::NodeKind;
using token::TokenStream;
using token::TokenTree;

void emit_projection_types(const Context& cx, GenerateTokens& generate, ProjectionShape shape,
                           const TokenStream bodies[3]) {
  const ProjectedType& projected = cx.projected;
  const bool is_enum = shape == ProjectionShape::Enum;
  const ProjReplace::Kind replace = cx.project_replace.kind();
  struct Kind {
    bool emit;
    bool expose;
    const TokenTree* name;
    bool owned;
  };
  // An enum's projection exists only when the user named it, since only a
  // name lets code match on it; a struct's always does (the owned one when
  // asked for), inside the wrapper unless named.
  const Kind kinds[3] = {
      {!is_enum || cx.has_project, is_enum || cx.has_project, &projected.mut_name, false},
      {!is_enum || cx.has_project_ref, is_enum || cx.has_project_ref, &projected.ref_name, false},
      {is_enum ? replace == ProjReplace::Named : replace != ProjReplace::Absent,
       replace == ProjReplace::Named, &projected.own_name, true},
  };
  const TokenStream lints = allowed_lints();
  const TokenStream none;
  const TokenStream proj_generics = syntax::decl_generics(projected.generics);
  const TokenStream own_generics = syntax::decl_generics(*cx.user_type.generics);
  const TokenStream own_where = syntax::where_tokens(*cx.user_type.where_clause);
  for (std::size_t i = 0; i < 3; ++i) {
    const Kind& kind = kinds[i];
    if (!kind.emit) continue;
    // A type outside the wrapper constant carries the allowances itself.
    const std::initializer_list<quote::Arg> args = {
        {"lints", kind.expose ? lints : none},
        {"vis", projected.vis},
        {"name", *kind.name},
        {"generics", kind.owned ? own_generics : proj_generics},
        {"where", kind.owned ? own_where : projected.where_clause},
        {"body", bodies[i]},
    };
    // A named struct's where clause comes before its fields, a tuple
    // struct's after them.
    switch (shape) {
      case ProjectionShape::NamedStruct:
        generate.extend(kind.expose,
                        quote::quote("#lints #vis struct #name #generics #where #body", args));
        break;
      case ProjectionShape::TupleStruct:
        generate.extend(kind.expose,
                        quote::quote("#lints #vis struct #name #generics #body #where;", args));
        break;
      case ProjectionShape::Enum:
        generate.extend(kind.expose,
                        quote::quote("#lints #vis enum #name #generics #where { #body }", args));
        break;
    }
  }
}

void generate_struct(const Context& cx, const Node* fields, GenerateTokens& generate) {
  std::size_t next = 0;
  const ProjectedFields f = visit_fields(cx, nullptr, *fields, next);
  const bool named = fields->is(NodeKind::FieldsNamed);
  const TokenStream bodies[3] = {f.mut_fields, f.ref_fields, f.own_fields};
  emit_projection_types(
      cx, generate, named ? ProjectionShape::NamedStruct : ProjectionShape::TupleStruct, bodies);

  // The fields are reached through the value itself: no binding a user's
  // constant could turn into a pattern.
  const std::initializer_list<quote::Arg> args = {
      {"this", cx.names.this_},
      {"mut_inits", f.mut_inits},
      {"ref_inits", f.ref_inits},
      {"mut_name", cx.projected.mut_name},
      {"ref_name", cx.projected.ref_name},
  };
  const TokenStream mut_body = quote::quote(
      "let #this = ::core::pin::Pin::get_unchecked_mut(self); #mut_name #mut_inits", args);
  const TokenStream ref_body =
      quote::quote("let #this = ::core::pin::Pin::get_ref(self); #ref_name #ref_inits", args);
  generate.extend(false, make_proj_impl(cx, mut_body, ref_body, f.own_body));
  generate.extend(false, make_packed_check(cx, fields));
}

}  // namespace moorage::projection

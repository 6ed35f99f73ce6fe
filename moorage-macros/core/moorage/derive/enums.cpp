/*
 * Generates the projections of an enum. `parse_enum` rejects unsupported input first, then
 * `visit_variants` turns each variant into a declaration and a match arm for the mutable, shared
 * and owned forms. The declarations become the projection types, and the arms become the bodies of
 * the projection methods. Field handling is shared with structs through `visit_fields`.
 */
#include "moorage/derive/enums.h"

#include "moorage/derive/methods.h"
#include "moorage/derive/owned.h"
#include "moorage/derive/packed.h"
#include "moorage/derive/structs.h"
#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::DeriveInputView;
using syntax::Node;
using syntax::NodeKind;
using syntax::VariantView;
using token::Delimiter;
using token::Error;
using token::TokenStream;
using token::TokenTree;

namespace {

// Six streams that grow together, one entry per variant in source order, so each form's arms line
// up with its declarations.
struct EnumPieces {
  TokenStream mut_variants, ref_variants, own_variants, mut_arms, ref_arms, own_arms;
};

// Expects an enum that `validate_enum` has accepted. Takes the context as mutable because it is
// handed on to `visit_fields`.
token::Result<EnumPieces> visit_variants(Context& cx, Node& item) {
  EnumPieces pieces;
  for (const Node* node : DeriveInputView(item).variants()) {
    const VariantView variant(*node);
    const TokenTree& ident = variant.ident();
    ProjectedFields f;
    if (const Node* fields = variant.fields()) {
      const Delimiter delimiter =
          fields->is(NodeKind::FieldsNamed) ? Delimiter::Brace : Delimiter::Parenthesis;
      MOORAGE_TRY_ASSIGN(f, visit_fields(cx, &ident, *fields, delimiter));
    } else {
      // A unit variant has no fields to visit, so its pattern, initialisers and field lists stay
      // empty and it expands to the bare name. The owned form still needs a body, built here from
      // empty lists.
      f.own_body = proj_own_body(cx, &ident, {}, {});
    }
    const std::initializer_list<quote::Arg> args = {
        {"variant", ident},
        {"pattern", f.pattern},
        {"inits", f.field_inits},
        {"own_body", f.own_body},
        {"mut_fields", f.mut_fields},
        {"ref_fields", f.ref_fields},
        {"own_fields", f.own_fields},
        {"mut_name", cx.projected.mut_name},
        {"ref_name", cx.projected.ref_name},
    };
    // A unit variant `A` of an enum `Foo` with default names adds `A,` here and the arm `Self::A
    // => __FooProjection::A,` to the mutable match. The owned pieces are collected even when
    // `project_replace` was not given.
    quote::append(pieces.mut_variants, "#variant #mut_fields,", args);
    quote::append(pieces.ref_variants, "#variant #ref_fields,", args);
    quote::append(pieces.own_variants, "#variant #own_fields,", args);
    quote::append(pieces.mut_arms, "Self::#variant #pattern => #mut_name::#variant #inits,", args);
    quote::append(pieces.ref_arms, "Self::#variant #pattern => #ref_name::#variant #inits,", args);
    // The arm's body is a block, so no comma is needed after it.
    quote::append(pieces.own_arms, "Self::#variant #pattern => { #own_body }", args);
  }
  return pieces;
}

}  // namespace

// Stops at the first problem, going through the variants in source order; within a variant the
// discriminant is checked before the attributes.
token::Status validate_enum(Node& item) {
  const DeriveInputView view(item);
  const Node& braces = view.variants_group();
  const Vec<const Node*> variants = view.variants();
  if (variants.empty()) {
    return Error::at(braces.token().span(),
                     "#[moorage] attribute may not be used on enums without variants");
  }
  bool has_field = false;
  for (const Node* node : variants) {
    const VariantView variant(*node);
    if (const Node* discriminant = variant.discriminant()) {
      return syntax::error_at(*discriminant,
                              "#[moorage] attribute may not be used on enums with discriminants");
    }
    if (const Node* pin = utils::find(variant.attrs(), "pin")) {
      return syntax::error_at(*pin, pin_not_on_a_field);
    }
    // An empty list such as `B()` or `B {}` does not count, so `enum E { A, B() }` is rejected,
    // while a single field in one variant is enough for the whole enum.
    if (const Node* fields = variant.fields(); fields && !syntax::fields_of(*fields).empty()) {
      has_field = true;
    }
  }
  if (!has_field) {
    // From the first variant to the last token between the braces, a
    // trailing comma included.
    TokenStream content;
    for (const Node& child : braces.children())
      syntax::print(child, content);
    return Error::spanning(content,
                           "#[moorage] attribute may not be used on enums with zero fields");
  }
  return token::Ok{};
}

token::Status parse_enum(Context& cx, Node& item, GenerateTokens& generate) {
  // An owned projection of an enum has to be matched on by its name, so the form without a name is
  // refused. The span is present for this kind, which makes the dereference valid.
  if (cx.project_replace.kind() == ProjReplace::Unnamed) {
    return Error::at(*cx.project_replace.span(),
                     "`project_replace` argument requires a value when used on enums");
  }
  MOORAGE_TRY(ensure_not_packed(cx, nullptr, true));
  MOORAGE_TRY(validate_enum(item));
  MOORAGE_TRY_ASSIGN(EnumPieces pieces, visit_variants(cx, item));

  // The order is mutable, shared, owned, the same as that of the method bodies passed on below.
  const TokenStream bodies[3] = {pieces.mut_variants, pieces.ref_variants, pieces.own_variants};
  emit_projection_types(cx, generate, ProjectionShape::Enum, bodies);

  const std::initializer_list<quote::Arg> args = {
      {"mut_arms", pieces.mut_arms},
      {"ref_arms", pieces.ref_arms},
      {"own_arms", pieces.own_arms},
      {"krate", cx.krate},
  };
  const TokenStream mut_body =
      quote::quote("match #krate::__private::Pin::get_unchecked_mut(self) { #mut_arms }", args);
  const TokenStream ref_body =
      quote::quote("match #krate::__private::Pin::get_ref(self) { #ref_arms }", args);
  // Relies on a `__self_ptr` that this body does not declare, so the code placed around it has to.
  // Matching through a reborrow leaves the value in place instead of moving it out.
  const TokenStream own_body = quote::quote("match &mut *__self_ptr { #own_arms }", args);
  // `false` puts the methods inside the wrapper constant, since the user never refers to the impl
  // itself by name.
  generate.extend(false, make_proj_impl(cx, mut_body, ref_body, own_body));
  return token::Ok{};
}

}  // namespace moorage::projection

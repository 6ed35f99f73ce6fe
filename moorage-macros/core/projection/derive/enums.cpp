/*
 * Builds the projection enums and projection methods of an enum as token streams. One pass over
 * the variants fills parallel streams of variant declarations and match arms for the mutable,
 * shared and owned forms. The declarations go to emit_projection_types; the arms are wrapped in
 * match expressions and handed to make_proj_impl. Pieces are built for all three forms, and those
 * two functions leave out the ones that were not asked for.
 */
#include "projection/derive/enums.h"

#include "projection/derive/fields.h"
#include "projection/derive/methods.h"
#include "projection/derive/owned.h"
#include "projection/derive/structs.h"
#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::DeriveInputView;
using syntax::Node;
using syntax::VariantView;
using token::TokenStream;
using token::TokenTree;

namespace {

struct EnumPieces {
  TokenStream mut_variants, ref_variants, own_variants, mut_arms, ref_arms, own_arms;
};

EnumPieces enums_visit_variants(const Context& cx, Node& item) {
  EnumPieces pieces;
  // One index runs through the whole enum, because cx.pinned is a flat list. For `A(x, y), B,
  // C(z)` it is 2 after A, stays 2 over B, and z reads cx.pinned[2]; restarting per variant would
  // give z the pinning of x.
  std::size_t next = 0;
  for (const Node* node : DeriveInputView(item).variants()) {
    const VariantView variant(*node);
    const TokenTree& ident = variant.ident();
    ProjectedFields f;
    if (const Node* fields = variant.fields()) {
      f = visit_fields(cx, &ident, *fields, next);
    } else {
      // A unit variant still needs an owned body, here just its bare path; its other pieces stay
      // empty.
      f.own_body = proj_own_body(cx, &ident, {}, {});
    }
    const std::initializer_list<quote::Arg> args = {
        {"variant", ident},
        {"pattern", f.pattern},
        {"mut_inits", f.mut_inits},
        {"ref_inits", f.ref_inits},
        {"own_body", f.own_body},
        {"mut_fields", f.mut_fields},
        {"ref_fields", f.ref_fields},
        {"own_fields", f.own_fields},
        {"mut_name", cx.projected.mut_name},
        {"ref_name", cx.projected.ref_name},
    };
    quote::append(pieces.mut_variants, "#variant #mut_fields,", args);
    quote::append(pieces.ref_variants, "#variant #ref_fields,", args);
    quote::append(pieces.own_variants, "#variant #own_fields,", args);
    quote::append(pieces.mut_arms, "Self::#variant #pattern => #mut_name::#variant #mut_inits,",
                  args);
    quote::append(pieces.ref_arms, "Self::#variant #pattern => #ref_name::#variant #ref_inits,",
                  args);
    quote::append(pieces.own_arms, "Self::#variant #pattern => { #own_body }", args);
  }
  return pieces;
}

}  // namespace

void generate_enum(const Context& cx, Node& item, GenerateTokens& generate) {
  const EnumPieces pieces = enums_visit_variants(cx, item);
  const TokenStream bodies[3] = {pieces.mut_variants, pieces.ref_variants, pieces.own_variants};
  emit_projection_types(cx, generate, ProjectionShape::Enum, bodies);

  const std::initializer_list<quote::Arg> args = {
      {"mut_arms", pieces.mut_arms},
      {"ref_arms", pieces.ref_arms},
      {"own_arms", pieces.own_arms},
      {"this", cx.names.this_},
  };
  const TokenStream mut_body =
      quote::quote("match ::core::pin::Pin::get_unchecked_mut(self) { #mut_arms }", args);
  const TokenStream ref_body =
      quote::quote("match ::core::pin::Pin::get_ref(self) { #ref_arms }", args);
  // `this` is the raw pointer that project_replace declares. Matching through a reborrow binds
  // references to the fields, so nothing is moved before the owned body reads it.
  const TokenStream own_body = quote::quote("match &mut *#this { #own_arms }", args);
  generate.extend(false, make_proj_impl(cx, mut_body, ref_body, own_body));
}

}  // namespace moorage::projection

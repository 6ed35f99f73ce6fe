#include "moorage/derive/enums.h"

#include <vector>

#include "moorage/derive/assembly.h"
#include "moorage/derive/methods.h"
#include "moorage/derive/owned.h"
#include "moorage/derive/packed.h"
#include "moorage/derive/structs.h"
#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::Node;
using syntax::NodeKind;
using syntax::VariantView;
using token::Delimiter;
using token::Error;
using token::TokenStream;
using token::TokenTree;

namespace {

std::vector<const Node*> enum_variants(const Node& item) {
  std::vector<const Node*> out;
  for (const Node& child : item.children().back().children()) {
    if (child.is(NodeKind::Variant)) out.push_back(&child);
  }
  return out;
}

struct EnumPieces {
  TokenStream mut_variants, ref_variants, own_variants, mut_arms, ref_arms, own_arms;
};

token::Result<EnumPieces> visit_variants(Context& cx, const Node& item) {
  EnumPieces pieces;
  for (const Node* node : enum_variants(item)) {
    const VariantView variant(*node);
    const TokenTree& ident = variant.ident();
    ProjectedFields f;
    if (const Node* fields = variant.fields()) {
      const Delimiter delimiter =
          fields->is(NodeKind::FieldsNamed) ? Delimiter::Brace : Delimiter::Parenthesis;
      MOORAGE_TRY_ASSIGN(f, visit_fields(cx, &ident, *fields, delimiter));
    } else {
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
    quote::append(pieces.mut_variants, "#variant #mut_fields,", args);
    quote::append(pieces.ref_variants, "#variant #ref_fields,", args);
    quote::append(pieces.own_variants, "#variant #own_fields,", args);
    quote::append(pieces.mut_arms, "Self::#variant #pattern => #mut_name::#variant #inits,", args);
    quote::append(pieces.ref_arms, "Self::#variant #pattern => #ref_name::#variant #inits,", args);
    quote::append(pieces.own_arms, "Self::#variant #pattern => { #own_body }", args);
  }
  return pieces;
}

}  // namespace

token::Status validate_enum(const Node& item) {
  const Node& braces = item.children().back();
  const auto variants = enum_variants(item);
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
      return syntax::error_at(*pin,
                              "#[pin] attribute may only be used on fields of structs or variants");
    }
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

token::Status parse_enum(Context& cx, const Node& item, GenerateTokens& generate) {
  if (cx.project_replace.kind() == ProjReplace::Unnamed) {
    return Error::at(*cx.project_replace.span(),
                     "`project_replace` argument requires a value when used on enums");
  }
  MOORAGE_TRY(ensure_not_packed(cx.user_type, std::nullopt));
  MOORAGE_TRY(validate_enum(item));
  MOORAGE_TRY_ASSIGN(EnumPieces pieces, visit_variants(cx, item));

  const UserType& user = cx.user_type;
  const ProjectedType& projected = cx.projected;
  const ProjLints lints = proj_allowed_lints(cx);
  const char* const shape = "#lints #vis enum #name #generics #where { #variants }";
  const TokenStream proj_generics = syntax::decl_generics(projected.generics);
  const TokenStream proj_where = syntax::where_tokens(projected.where_clause);
  if (cx.has_project) {
    generate.extend(true, quote::quote(shape, {{"lints", lints.mut_lints},
                                               {"vis", projected.vis},
                                               {"name", projected.mut_name},
                                               {"generics", proj_generics},
                                               {"where", proj_where},
                                               {"variants", pieces.mut_variants}}));
  }
  if (cx.has_project_ref) {
    generate.extend(true, quote::quote(shape, {{"lints", lints.ref_lints},
                                               {"vis", projected.vis},
                                               {"name", projected.ref_name},
                                               {"generics", proj_generics},
                                               {"where", proj_where},
                                               {"variants", pieces.ref_variants}}));
  }
  if (cx.project_replace.kind() == ProjReplace::Named) {
    generate.extend(true, quote::quote(shape, {{"lints", lints.own_lints},
                                               {"vis", projected.vis},
                                               {"name", projected.own_name},
                                               {"generics", syntax::decl_generics(*user.generics)},
                                               {"where", syntax::where_tokens(*user.where_clause)},
                                               {"variants", pieces.own_variants}}));
  }

  const TokenStream mut_body =
      quote::quote("match self.get_unchecked_mut() { #arms }", {{"arms", pieces.mut_arms}});
  const TokenStream ref_body =
      quote::quote("match self.get_ref() { #arms }", {{"arms", pieces.ref_arms}});
  const TokenStream own_body =
      quote::quote("match &mut *__self_ptr { #arms }", {{"arms", pieces.own_arms}});
  generate.extend(false, make_proj_impl(cx, mut_body, ref_body, own_body));
  return token::Ok{};
}

}  // namespace moorage::projection

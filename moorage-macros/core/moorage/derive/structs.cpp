#include "moorage/derive/structs.h"

#include <utility>
#include <vector>

#include "moorage/derive/assembly.h"
#include "moorage/derive/methods.h"
#include "moorage/derive/owned.h"
#include "moorage/derive/packed.h"
#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::FieldView;
using syntax::Node;
using syntax::NodeKind;
using token::Delimiter;
using token::Error;
using token::TokenStream;
using token::TokenTree;

TokenStream surround(Delimiter delimiter, TokenStream tokens) {
  return TokenStream{TokenTree::group(delimiter, std::move(tokens), token::call_site)};
}

token::Status validate_struct(const TokenTree& ident, const Node* fields) {
  if (fields == nullptr) {
    return Error::at(ident.span(),
                     "#[moorage] attribute may not be used on structs with zero fields");
  }
  if (syntax::fields_of(*fields).empty()) {
    return Error::at(syntax::fields_group(*fields).token().span(),
                     "#[moorage] attribute may not be used on structs with zero fields");
  }
  return token::Ok{};
}

token::Result<ProjectedFields> visit_fields(Context& cx, const TokenTree* variant,
                                            const Node& fields, Delimiter delimiter) {
  TokenStream pattern, field_inits, mut_fields, ref_fields, own_fields, own_inits;
  const auto list = syntax::fields_of(fields);
  std::vector<TokenTree> pinned;
  pinned.reserve(list.size());
  const TokenStream& lifetime = cx.projected.lifetime;

  for (std::size_t i = 0; i < list.size(); ++i) {
    const FieldView field(*list[i]);
    const TokenTree binding =
        field.ident() != nullptr ? field.ident()->token() : quote::format_ident("_{}", i);
    quote::append(pattern, "#binding,", {{"binding", binding}});

    MOORAGE_TRY_ASSIGN(auto position, utils::position_exact(field.attrs(), "pin"));
    TokenStream field_name;
    if (field.ident() != nullptr) {
      field_name = TokenStream{field.ident()->token(), field.colon()->token()};
    }
    const Node& ty = field.ty();
    const std::initializer_list<quote::Arg> pieces = {
        {"field_vis", field.vis()}, {"field_name", field_name}, {"ty", ty},
        {"binding", binding},       {"lifetime", lifetime},
    };
    if (position) {
      quote::append(mut_fields,
                    "#field_vis #field_name ::moorage::__private::Pin<&#lifetime mut (#ty)>,",
                    pieces);
      quote::append(ref_fields,
                    "#field_vis #field_name ::moorage::__private::Pin<&#lifetime (#ty)>,", pieces);
      quote::append(own_fields, "#field_vis #field_name ::moorage::__private::PhantomData<#ty>,",
                    pieces);
      quote::append(field_inits, "#field_name _moorage::__private::Pin::new_unchecked(#binding),",
                    pieces);
      quote::append(own_inits, "#field_name _moorage::__private::PhantomData,", pieces);
      cx.pinned_fields.push_back(&ty);
      pinned.push_back(binding);
    } else {
      quote::append(mut_fields, "#field_vis #field_name &#lifetime mut (#ty),", pieces);
      quote::append(ref_fields, "#field_vis #field_name &#lifetime (#ty),", pieces);
      quote::append(own_fields, "#field_vis #field_name #ty,", pieces);
      quote::append(field_inits, "#binding,", pieces);
      quote::append(own_inits, "#field_name _moorage::__private::ptr::read(#binding),", pieces);
    }
  }

  ProjectedFields out;
  out.pattern = surround(delimiter, std::move(pattern));
  out.field_inits = surround(delimiter, std::move(field_inits));
  out.mut_fields = surround(delimiter, std::move(mut_fields));
  out.ref_fields = surround(delimiter, std::move(ref_fields));
  out.own_fields = surround(delimiter, std::move(own_fields));
  out.own_body = proj_own_body(cx, variant, surround(delimiter, std::move(own_inits)), pinned);
  return out;
}

token::Status parse_struct(Context& cx, const Node* fields, GenerateTokens& generate) {
  MOORAGE_TRY_ASSIGN(TokenStream packed_check, ensure_not_packed(cx.user_type, fields));
  MOORAGE_TRY(validate_struct(cx.user_type.ident, fields));
  const bool named = fields->is(NodeKind::FieldsNamed);
  MOORAGE_TRY_ASSIGN(
      ProjectedFields projected_fields,
      visit_fields(cx, nullptr, *fields, named ? Delimiter::Brace : Delimiter::Parenthesis));
  const ProjectedFields& f = projected_fields;
  const UserType& user = cx.user_type;
  const ProjectedType& projected = cx.projected;
  const ProjLints lints = proj_allowed_lints(cx);

  // A named struct's where clause comes before its fields, a tuple struct's
  // after them.
  const char* const named_type = "#lints #vis struct #name #generics #where #fields";
  const char* const tuple_type = "#lints #vis struct #name #generics #fields #where;";
  const char* const shape = named ? named_type : tuple_type;
  const TokenStream proj_generics = syntax::decl_generics(projected.generics);
  const TokenStream proj_where = syntax::where_tokens(projected.where_clause);

  generate.extend(cx.has_project, quote::quote(shape, {{"lints", lints.mut_lints},
                                                       {"vis", projected.vis},
                                                       {"name", projected.mut_name},
                                                       {"generics", proj_generics},
                                                       {"where", proj_where},
                                                       {"fields", f.mut_fields}}));
  generate.extend(cx.has_project_ref, quote::quote(shape, {{"lints", lints.ref_lints},
                                                           {"vis", projected.vis},
                                                           {"name", projected.ref_name},
                                                           {"generics", proj_generics},
                                                           {"where", proj_where},
                                                           {"fields", f.ref_fields}}));
  if (cx.project_replace.kind() != ProjReplace::Absent) {
    generate.extend(cx.project_replace.kind() == ProjReplace::Named,
                    quote::quote(shape, {{"lints", lints.own_lints},
                                         {"vis", projected.vis},
                                         {"name", projected.own_name},
                                         {"generics", syntax::decl_generics(*user.generics)},
                                         {"where", syntax::where_tokens(*user.where_clause)},
                                         {"fields", f.own_fields}}));
  }

  const TokenStream mut_body = quote::quote(
      "let Self #pattern = self.get_unchecked_mut(); #name #inits",
      {{"pattern", f.pattern}, {"name", projected.mut_name}, {"inits", f.field_inits}});
  const TokenStream ref_body = quote::quote(
      "let Self #pattern = self.get_ref(); #name #inits",
      {{"pattern", f.pattern}, {"name", projected.ref_name}, {"inits", f.field_inits}});
  const TokenStream own_body = quote::quote("let Self #pattern = &mut *__self_ptr; #own_body",
                                            {{"pattern", f.pattern}, {"own_body", f.own_body}});
  generate.extend(false, make_proj_impl(cx, mut_body, ref_body, own_body));
  generate.extend(false, packed_check);
  return token::Ok{};
}

}  // namespace moorage::projection

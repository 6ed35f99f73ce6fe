/*
 * Assembles the impl block that carries the projection methods around bodies its callers have
 * already built. Each method is appended to one stream only if its projection type is emitted, and
 * the stream is then wrapped in an impl with the user's own generics and where clause. The bodies
 * rely on names set up here: `self` for the borrowed projections, and the `this` pointer for the
 * owned one.
 */
#include "projection/derive/methods.h"

#include "projection/derive/owned.h"
#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using token::TokenStream;

TokenStream make_proj_impl(const Context& cx, const TokenStream& mut_body,
                           const TokenStream& ref_body, const TokenStream& own_body) {
  const UserType& user = cx.user_type;
  const ProjectedType& projected = cx.projected;
  const GeneratedNames& names = cx.names;
  const TokenStream ty_generics = syntax::type_generics(*user.generics);
  // The borrowed projections take the projected generics, while the owned type holds values and
  // takes the user's generics unchanged.
  const TokenStream proj_ty_generics = syntax::type_generics(projected.generics);
  const bool is_enum = cx.kind == TypeKind::Enum;
  // The list refers to its arguments, which all outlive it.
  const std::initializer_list<quote::Arg> args = {
      {"vis", projected.vis},
      {"lifetime", projected.lifetime},
      {"mut_name", projected.mut_name},
      {"ref_name", projected.ref_name},
      {"own_name", projected.own_name},
      {"proj_ty_generics", proj_ty_generics},
      {"ty_generics", ty_generics},
      {"mut_body", mut_body},
      {"ref_body", ref_body},
      {"own_body", own_body},
      {"this", names.this_},
      {"replacement", names.replacement},
      {"guard", names.guard},
      {"overwrite", names.overwrite},
  };

  TokenStream methods;
  // A struct gets both borrowing methods unconditionally. The conditions here must agree with
  // those in emit_projection_types, or a signature would name a type that was never declared.
  if (!is_enum || cx.has_project) {
    // The lifetime belongs to the method, not the impl, and ties the returned projection to the
    // pinned borrow. The unsafe block covers the unchecked Pin calls inside the body.
    quote::append(methods,
                  "#[inline]"
                  "#vis fn project<#lifetime>(self: ::core::pin::Pin<&#lifetime mut Self>)"
                  "  -> #mut_name #proj_ty_generics {"
                  "  unsafe { #mut_body }"
                  "}",
                  args);
  }
  if (!is_enum || cx.has_project_ref) {
    quote::append(methods,
                  "#[inline]"
                  "#vis fn project_ref<#lifetime>(self: ::core::pin::Pin<&#lifetime Self>)"
                  "  -> #ref_name #proj_ty_generics {"
                  "  unsafe { #ref_body }"
                  "}",
                  args);
  }
  const ProjReplace& replace = cx.project_replace;
  // A kind that is neither Absent nor Named gives a struct the method but an enum none.
  if (replace.kind() != ProjReplace::Absent && (!is_enum || replace.kind() == ProjReplace::Named)) {
    // The signature stands at the argument, so that the compiler's complaints
    // about it point there; the body is the call site's.
    quote::append_spanned(methods,
                          "#[inline]"
                          "#vis fn project_replace(self: ::core::pin::Pin<&mut Self>, "
                          "#replacement: Self) -> #own_name #ty_generics",
                          *replace.span(), args);
    const TokenStream guards = proj_own_guards(cx);
    // The order matters. The overwrite guard is made before the owned body runs, so the
    // replacement is written even if dropping a pinned field unwinds. On the normal path the guard
    // drops at the end of the unsafe block, after the result has been computed from the old value.
    // It writes without dropping that old value, whose fields have by then been read out or
    // dropped in place.
    quote::append(
        methods,
        "{"
        "  #guards"
        "  unsafe {"
        "    let #this: *mut Self = ::core::pin::Pin::get_unchecked_mut(self);"
        "    let #guard = #overwrite(#this, ::core::mem::ManuallyDrop::new(#replacement));"
        "    #own_body"
        "  }"
        "}",
        {{"guards", guards},
         {"this", names.this_},
         {"guard", names.guard},
         {"overwrite", names.overwrite},
         {"replacement", names.replacement},
         {"own_body", own_body}});
  }

  return quote::quote("impl #impl_generics #ident #ty_generics #where_clause { #methods }",
                      {{"impl_generics", syntax::impl_generics(*user.generics)},
                       {"ident", user.ident},
                       {"ty_generics", ty_generics},
                       {"where_clause", syntax::where_tokens(*user.where_clause)},
                       {"methods", methods}});
}

}  // namespace moorage::projection

/*
 * Assembles one `impl` block from three bodies written elsewhere. Each method is appended to a
 * single token list under its own condition, and the templates draw on one shared argument list.
 * The bodies are placed inside `unsafe` blocks opened here and rely on the names these templates
 * introduce: `self` for the two borrowing projections and `__self_ptr` for the replacing one.
 */
#include "moorage/derive/methods.h"

#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using token::TokenStream;

TokenStream make_proj_impl(const Context& cx, const TokenStream& mut_body,
                           const TokenStream& ref_body, const TokenStream& own_body) {
  const UserType& user = cx.user_type;
  const ProjectedType& projected = cx.projected;
  const TokenStream ty_generics = syntax::type_generics(*user.generics);
  const TokenStream attrs = quote::quote("#[allow(dead_code)]");
  const TokenStream proj_ty_generics = syntax::type_generics(projected.generics);
  const bool is_enum = cx.kind == TypeKind::Enum;
  // The list refers to its arguments, which all outlive it.
  const std::initializer_list<quote::Arg> args = {
      {"attrs", attrs},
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
      {"krate", cx.krate},
  };

  TokenStream methods;
  if (!is_enum || cx.has_project) {
    quote::append(methods,
                  "#attrs"
                  "#[inline]"
                  "#vis fn project<#lifetime>(self: #krate::__private::Pin<&#lifetime mut Self>,)"
                  "  -> #mut_name #proj_ty_generics {"
                  "  unsafe { #mut_body }"
                  "}",
                  args);
  }
  if (!is_enum || cx.has_project_ref) {
    quote::append(methods,
                  "#attrs"
                  "#[allow(clippy::missing_const_for_fn)]"
                  "#[inline]"
                  "#vis fn project_ref<#lifetime>(self: #krate::__private::Pin<&#lifetime Self>,)"
                  "  -> #ref_name #proj_ty_generics {"
                  "  unsafe { #ref_body }"
                  "}",
                  args);
  }
  const ProjReplace& replace = cx.project_replace;
  if (replace.kind() != ProjReplace::Absent && (!is_enum || replace.kind() == ProjReplace::Named)) {
    // The signature stands at the argument, so that the compiler's complaints
    // about it point there; the body is the call site's.
    methods.append(attrs);
    // The owned projection holds values rather than borrows, so its return type takes the user's
    // own generics, while the two methods above use the projected ones.
    quote::append_spanned(
        methods,
        "#[inline]"
        "#vis fn project_replace(self: #krate::__private::Pin<&mut Self>, __replacement: Self,)"
        "  -> #own_name #ty_generics",
        *replace.span(), args);
    // `__guard` is a local of the outer block, so it lives until `#own_body` has finished,
    // including the inner block in which that body drops its own guards. Creating it after the
    // body would reverse that order. The raw pointer lets the guard and the body both reach the
    // value.
    quote::append(
        methods,
        "{ unsafe {"
        "  let __self_ptr: *mut Self = #krate::__private::Pin::get_unchecked_mut(self);"
        "  let __guard = #krate::__private::UnsafeOverwriteGuard::new(__self_ptr, __replacement,);"
        "  #own_body"
        "} }",
        args);
  }

  // An enum that named no projection leaves `methods` empty; the result is then an empty `impl`
  // block, which is still valid Rust.
  return quote::quote("impl #impl_generics #ident #ty_generics #where_clause { #methods }",
                      {{"impl_generics", syntax::impl_generics(*user.generics)},
                       {"ident", user.ident},
                       {"ty_generics", ty_generics},
                       {"where_clause", syntax::where_tokens(*user.where_clause)},
                       {"methods", methods}});
}

}  // namespace moorage::projection

#include "moorage/derive/unpin.h"

#include <utility>

#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::Node;
using syntax::NodeKind;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

namespace {

// A copy of `where_clause` with `predicate` (tokens) appended.
Node unpin_where_with(const Node& where_clause, const TokenStream& predicate) {
  Node copy = where_clause;
  syntax::push_predicate(copy, syntax::parse_generated(predicate, syntax::parse_where_predicate));
  return copy;
}

TokenStream unpin_conditional(const Context& cx) {
  const UserType& user = cx.user_type;
  const TokenTree witness = quote::format_ident("__{}", user.ident);
  const TokenStream proj_ty_generics = syntax::type_generics(cx.projected.generics);
  const Node full_where = unpin_where_with(
      *user.where_clause,
      quote::quote("#witness #proj_ty_generics: _moorage::__private::Unpin",
                   {{"witness", witness}, {"proj_ty_generics", proj_ty_generics}}));

  TokenStream phantoms;
  TokenStream lifetime_members;
  std::size_t lifetimes = 0;
  for (const Node* param : syntax::generic_params(*user.generics)) {
    const TokenStream name = syntax::param_name(*param);
    if (param->is(NodeKind::TypeParam)) {
      if (!phantoms.empty()) quote::append(phantoms, ",");
      quote::append(phantoms, "_moorage::__private::PhantomData<#t>", {{"t", name}});
    } else if (param->is(NodeKind::LifetimeParam)) {
      quote::append(lifetime_members, "#member: &#lt (),",
                    {{"member", quote::format_ident("__lifetime{}", lifetimes++)}, {"lt", name}});
    }
  }
  TokenStream field_members;
  for (std::size_t i = 0; i < cx.pinned_fields.size(); ++i) {
    quote::append(field_members, "#member: #ty,",
                  {{"member", quote::format_ident("__field{}", i)}, {"ty", *cx.pinned_fields[i]}});
  }

  return quote::quote(
      "#[allow(missing_debug_implementations)]"
      "#user_vis struct #witness #proj_generics #where_clause {"
      "  __moorage_use_generics: _moorage::__private::AlwaysUnpin<#lifetime, (#phantoms)>,"
      "  #field_members #lifetime_members"
      "}"
      "impl #proj_impl_generics _moorage::__private::Unpin for #ident #ty_generics #full_where {}"
      "#[doc(hidden)]"
      "unsafe impl #proj_impl_generics _moorage::UnsafeUnpin for #ident #ty_generics #full_where "
      "{}",
      {{"user_vis", *user.vis},
       {"witness", witness},
       {"proj_generics", syntax::decl_generics(cx.projected.generics)},
       {"where_clause", syntax::where_tokens(*user.where_clause)},
       {"lifetime", cx.projected.lifetime},
       {"phantoms", phantoms},
       {"field_members", field_members},
       {"lifetime_members", lifetime_members},
       {"proj_impl_generics", syntax::impl_generics(cx.projected.generics)},
       {"ident", user.ident},
       {"ty_generics", syntax::type_generics(*user.generics)},
       {"full_where", full_where}});
}

// The one or two implementations of the other modes, under `predicate`
// added to the user's where clause; fixed tokens at `span`.
TokenStream unpin_bounded(const Context& cx, SpanId span, const TokenStream& predicate,
                          bool negative) {
  const UserType& user = cx.user_type;
  const Node unpin_where = unpin_where_with(*user.where_clause, predicate);
  const TokenStream impl_generics = syntax::impl_generics(cx.projected.generics);
  const TokenStream ty_generics = syntax::type_generics(*user.generics);
  if (!negative) {
    return quote::quote_spanned(
        span,
        "impl #unpin_impl_generics _moorage::__private::Unpin for #ident #ty_generics "
        "#unpin_where {}",
        {{"unpin_impl_generics", impl_generics},
         {"ident", user.ident},
         {"ty_generics", ty_generics},
         {"unpin_where", unpin_where}});
  }
  return quote::quote_spanned(
      span,
      "#[doc(hidden)]"
      "impl #unpin_impl_generics _moorage::__private::Unpin for #ident #ty_generics #unpin_where {}"
      "#[doc(hidden)]"
      "#unsafe impl #unpin_impl_generics _moorage::UnsafeUnpin for #ident #ty_generics "
      "#unpin_where {}",
      {{"unpin_impl_generics", impl_generics},
       {"ident", user.ident},
       {"ty_generics", ty_generics},
       {"unpin_where", unpin_where},
       {"unsafe", quote::quote("unsafe")}});
}

}  // namespace

TokenStream make_unpin_impl(const Context& cx) {
  const UnpinMode& mode = cx.unpin_mode;
  switch (mode.kind) {
    case UnpinMode::Conditional:
      return unpin_conditional(cx);
    case UnpinMode::Unsafe:
      return unpin_bounded(
          cx, mode.span,
          quote::quote_spanned(
              mode.span, "_moorage::__private::Wrapper<#lifetime, Self>: _moorage::UnsafeUnpin",
              {{"lifetime", cx.projected.lifetime}}),
          false);
    case UnpinMode::Negative:
      return unpin_bounded(cx, mode.span,
                           quote::quote("_moorage::__private::Wrapper<#lifetime, "
                                        "_moorage::__private::PhantomPinned>: "
                                        "_moorage::__private::Unpin",
                                        {{"lifetime", cx.projected.lifetime}}),
                           true);
  }
  return {};
}

}  // namespace moorage::projection

#include "projection/derive/unpin.h"

#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::Node;
using syntax::NodeKind;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

namespace {

// What every implementation of the runtime's `UnsafeUnpin` that the
// generated code writes holds: the trait's hidden constant, which only the
// runtime's trait declares. An `unsafe` trait of another crate's (`Send`)
// named through `crate = path` has none, and a safe impostor refuses the
// `unsafe impl` (E0199).
constexpr const char* unpin_genuine = "{ const __MOORAGE_GENUINE: () = (); }";

TokenStream unpin_conditional(const Context& cx) {
  const UserType& user = cx.user_type;
  const TokenTree& witness = cx.names.witness;
  const TokenStream proj_ty_generics = syntax::type_generics(cx.projected.generics);
  // Through `PhantomData`: the compiler's overlap check can reason about
  // the `Unpin` of a local type (the witness) and would then accept a
  // hand-written `impl Unpin for Foo<X>` for an `X` it proves the generated
  // impl does not cover; it cannot reason through a foreign type, so every
  // hand-written impl conflicts.
  const TokenStream full_where = syntax::where_with(
      *user.where_clause,
      quote::quote("::core::marker::PhantomData<#witness #proj_ty_generics>: "
                   "::core::marker::Unpin",
                   {{"witness", witness}, {"proj_ty_generics", proj_ty_generics}}));

  // Every type parameter behind a raw pointer, which is always `Unpin`:
  // the witness must use them all, and only the pinned fields may decide.
  TokenStream phantoms;
  TokenStream lifetime_members;
  std::size_t lifetimes = 0;
  for (const Node* param : syntax::generic_params(*user.generics)) {
    const TokenStream name = syntax::param_name(*param);
    if (param->is(NodeKind::TypeParam)) {
      quote::append(phantoms, ", *const #t", {{"t", name}});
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

  // The pinned fields come last: the last one may be unsized. The witness
  // has the user's visibility: a bound of a public impl may not name a
  // private type on older compilers.
  return quote::quote(
      "#user_vis struct #witness #proj_generics #where_clause {"
      "  __moorage_use_generics: ::core::marker::PhantomData<(&#lifetime () #phantoms)>,"
      "  #lifetime_members #field_members"
      "}"
      "impl #proj_impl_generics ::core::marker::Unpin for #ident #ty_generics #full_where {}"
      "#[doc(hidden)]"
      "unsafe impl #proj_impl_generics #krate::UnsafeUnpin for #ident #ty_generics #full_where "
      "#genuine",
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
       {"full_where", full_where},
       {"krate", cx.krate},
       {"genuine", quote::quote(unpin_genuine)}});
}

}  // namespace

TokenStream make_unpin_impl(const Context& cx) {
  const UserType& user = cx.user_type;
  const UnpinMode& mode = cx.unpin_mode;
  if (mode.kind == UnpinMode::Conditional) return unpin_conditional(cx);
  const SpanId span = mode.span;
  const bool negative = mode.kind == UnpinMode::Negative;
  // `PhantomData` and the projection lifetime keep the bound from being
  // judged on its own: a bound that names no parameter and does not hold
  // would be an error, not an impl that never applies.
  const TokenStream predicate =
      negative ? quote::quote(
                     "::core::marker::PhantomData<(&#lifetime (), ::core::marker::PhantomPinned)>: "
                     "::core::marker::Unpin",
                     {{"lifetime", cx.projected.lifetime}})
               : quote::quote_spanned(
                     "::core::marker::PhantomData<(&#lifetime (), Self)>: #krate::UnsafeUnpin",
                     span, {{"krate", cx.krate}, {"lifetime", cx.projected.lifetime}});
  const TokenStream impl_generics = syntax::impl_generics(cx.projected.generics);
  const TokenStream ty_generics = syntax::type_generics(*user.generics);
  const TokenStream unpin_where = syntax::where_with(*user.where_clause, predicate);
  const TokenStream unsafe_keyword = quote::quote("unsafe");
  const TokenStream genuine = quote::quote(unpin_genuine);
  // The list refers to its arguments, which all outlive it.
  const std::initializer_list<quote::Arg> args = {
      {"unpin_impl_generics", impl_generics},
      {"ident", user.ident},
      {"ty_generics", ty_generics},
      {"unpin_where", unpin_where},
      {"unsafe", unsafe_keyword},
      {"krate", cx.krate},
      {"witness", cx.names.witness},
      {"genuine", genuine},
  };
  if (!negative) {
    // The user writes the `UnsafeUnpin` impl. The one for a local type
    // beside it proves the trait is the runtime's: a safe impostor would
    // let a plain `impl` make the type `Unpin`.
    return quote::quote_spanned(
        "impl #unpin_impl_generics ::core::marker::Unpin for #ident #ty_generics "
        "#unpin_where {}"
        "struct #witness;"
        "#unsafe impl #krate::UnsafeUnpin for #witness #genuine",
        span, args);
  }
  return quote::quote_spanned(
      "#[doc(hidden)]"
      "impl #unpin_impl_generics ::core::marker::Unpin for #ident #ty_generics #unpin_where {}"
      "#[doc(hidden)]"
      "#unsafe impl #unpin_impl_generics #krate::UnsafeUnpin for #ident #ty_generics "
      "#unpin_where #genuine",
      span, args);
}

}  // namespace moorage::projection

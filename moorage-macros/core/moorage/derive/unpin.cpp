/*
 * Generates the `Unpin` and `UnsafeUnpin` implementations, each under a where clause that decides
 * when it applies. The mode selects the bound: the conditional one is built around a witness
 * struct, the other two need only a single predicate. The witness is made from `cx.pinned_fields`,
 * so the field walk must be complete by then; a type missing from that list would place no
 * condition on `Unpin`.
 */
#include "moorage/derive/unpin.h"

#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::Node;
using syntax::NodeKind;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

namespace {

TokenStream unpin_conditional(const Context& cx) {
  const UserType& user = cx.user_type;
  const TokenTree witness = quote::format_ident("__{}", user.ident);
  const TokenStream proj_ty_generics = syntax::type_generics(cx.projected.generics);
  // Only the implementations carry this extended clause. The witness is declared with the user's
  // clause alone, since the added bound is about the witness itself.
  const TokenStream full_where = syntax::where_with(
      *user.where_clause,
      quote::quote("#krate::__private::Wrapper<#lifetime, #witness #proj_ty_generics>: "
                   "#krate::__private::Unpin",
                   {{"krate", cx.krate},
                    {"lifetime", cx.projected.lifetime},
                    {"witness", witness},
                    {"proj_ty_generics", proj_ty_generics}}));

  // Rust rejects a struct with an unused type or lifetime parameter, so each is mentioned even if
  // no pinned field uses it; const parameters are exempt. `<'a, T, U>` gives `__lifetime0: &'a
  // (),` and `PhantomData<T>, PhantomData<U>`. A bare `PhantomData<T>` is `Unpin` only when `T`
  // is, hence the `AlwaysUnpin` around them; a shared reference is `Unpin` whatever it points to.
  TokenStream phantoms;
  TokenStream lifetime_members;
  std::size_t lifetimes = 0;
  for (const Node* param : syntax::generic_params(*user.generics)) {
    const TokenStream name = syntax::param_name(*param);
    if (param->is(NodeKind::TypeParam)) {
      if (!phantoms.empty()) quote::append(phantoms, ",");
      quote::append(phantoms, "#krate::__private::PhantomData<#t>",
                    {{"t", name}, {"krate", cx.krate}});
    } else if (param->is(NodeKind::LifetimeParam)) {
      quote::append(lifetime_members, "#member: &#lt (),",
                    {{"member", quote::format_ident("__lifetime{}", lifetimes++)}, {"lt", name}});
    }
  }
  // The number is the place in `pinned_fields`, not in the struct: pinned fields 1 and 3 become
  // `__field0` and `__field1`. Unpinned fields are absent and so have no influence on the bound.
  TokenStream field_members;
  for (std::size_t i = 0; i < cx.pinned_fields.size(); ++i) {
    quote::append(field_members, "#member: #ty,",
                  {{"member", quote::format_ident("__field{}", i)}, {"ty", *cx.pinned_fields[i]}});
  }

  // The pinned fields come last: the last one may be unsized.
  return quote::quote(
      "#[allow(missing_debug_implementations)]"
      "#user_vis struct #witness #proj_generics #where_clause {"
      "  __moorage_use_generics: #krate::__private::AlwaysUnpin<#lifetime, (#phantoms)>,"
      "  #lifetime_members #field_members"
      "}"
      "impl #proj_impl_generics #krate::__private::Unpin for #ident #ty_generics #full_where {}"
      "#[doc(hidden)]"
      "unsafe impl #proj_impl_generics #krate::UnsafeUnpin for #ident #ty_generics #full_where "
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
       {"full_where", full_where},
       {"krate", cx.krate}});
}

}  // namespace

TokenStream make_unpin_impl(const Context& cx) {
  const UserType& user = cx.user_type;
  const UnpinMode& mode = cx.unpin_mode;
  if (mode.kind == UnpinMode::Conditional) return unpin_conditional(cx);
  const SpanId span = mode.span;
  const bool negative = mode.kind == UnpinMode::Negative;
  // `PhantomPinned` is never `Unpin`, but Rust refuses a false bound that depends on no parameter,
  // so the lifetime is what makes this one acceptable. The other predicate takes the argument's
  // span, so that an unmet bound is reported there.
  const TokenStream predicate =
      negative
          ? quote::quote(
                "#krate::__private::Wrapper<#lifetime, #krate::__private::PhantomPinned>: "
                "#krate::__private::Unpin",
                {{"krate", cx.krate}, {"lifetime", cx.projected.lifetime}})
          : quote::quote_spanned("#krate::__private::Wrapper<#lifetime, Self>: #krate::UnsafeUnpin",
                                 span, {{"krate", cx.krate}, {"lifetime", cx.projected.lifetime}});
  // The predicate uses the projected lifetime, so the implementation must declare it, while the
  // type itself is written with the user's generics, which lack it.
  const TokenStream impl_generics = syntax::impl_generics(cx.projected.generics);
  const TokenStream ty_generics = syntax::type_generics(*user.generics);
  const TokenStream unpin_where = syntax::where_with(*user.where_clause, predicate);
  // Quoted without `span`, so this one token keeps its own span when it is inserted into the
  // spanned template.
  const TokenStream unsafe_keyword = quote::quote("unsafe");
  // The list refers to its arguments, which all outlive it.
  const std::initializer_list<quote::Arg> args = {
      {"unpin_impl_generics", impl_generics},
      {"ident", user.ident},
      {"ty_generics", ty_generics},
      {"unpin_where", unpin_where},
      {"unsafe", unsafe_keyword},
      {"krate", cx.krate},
  };
  // `UnsafeUnpin` is left to the user in this mode; a generated one would conflict with theirs.
  if (!negative) {
    return quote::quote_spanned(
        "impl #unpin_impl_generics #krate::__private::Unpin for #ident #ty_generics "
        "#unpin_where {}",
        span, args);
  }
  // Both implementations carry the same unmet bound. They grant nothing, but they occupy the place
  // where a hand-written one would go.
  return quote::quote_spanned(
      "#[doc(hidden)]"
      "impl #unpin_impl_generics #krate::__private::Unpin for #ident #ty_generics #unpin_where {}"
      "#[doc(hidden)]"
      "#unsafe impl #unpin_impl_generics #krate::UnsafeUnpin for #ident #ty_generics "
      "#unpin_where {}",
      span, args);
}

}  // namespace moorage::projection

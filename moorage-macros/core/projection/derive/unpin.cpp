#include "projection/derive/unpin.h"

#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::Node;
using token::SpanId;
using token::TokenStream;

namespace {

// What every implementation of the runtime's `UnsafeUnpin` that the
// generated code writes holds: the trait's hidden constant, which only the
// runtime's trait declares. An `unsafe` trait of another crate's (`Send`)
// named through `crate = path` has none, and a safe impostor refuses the
// `unsafe impl` (E0199).
constexpr const char* unpin_genuine = "{ const __MOORAGE_GENUINE: () = (); }";

// `Unpin` when every pinned field is, said of the fields' own types in the
// impl's where clause. The types are the user's tokens, resolved where the
// impl stands; it stands in a block that declares nothing (assembly.cpp),
// so they mean there what they mean in the user's item, and `Self` is the
// user's type in both. Bounds that name private types are accepted in a
// trait impl by every supported compiler. Through `PhantomData`, a foreign
// type: the compiler's overlap check cannot reason about its `Unpin`, so
// every hand-written `impl Unpin for Foo<X>` conflicts. The projection
// lifetime keeps the bound from being judged on its own: one that names no
// parameter and fails would be an error, not an impl that never applies.
// The pinned fields come in order, so an unsized last field is last.
TokenStream unpin_conditional(const Context& cx) {
  const UserType& user = cx.user_type;
  TokenStream field_types;
  for (const Node* ty : cx.pinned_fields)
    quote::append(field_types, ", #ty", {{"ty", *ty}});
  const TokenStream full_where = syntax::where_with(
      *user.where_clause,
      quote::quote("::core::marker::PhantomData<(&#lifetime () #field_types)>: "
                   "::core::marker::Unpin",
                   {{"lifetime", cx.projected.lifetime}, {"field_types", field_types}}));
  return quote::quote(
      "impl #proj_impl_generics ::core::marker::Unpin for #ident #ty_generics #full_where {}"
      "#[doc(hidden)]"
      "unsafe impl #proj_impl_generics #krate::UnsafeUnpin for #ident #ty_generics #full_where "
      "#genuine",
      {{"proj_impl_generics", syntax::impl_generics(cx.projected.generics)},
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
    // It stands in a block of its own: the impl beside it repeats the
    // user's bounds, which must not be able to name it (assembly.cpp).
    return quote::quote_spanned(
        "impl #unpin_impl_generics ::core::marker::Unpin for #ident #ty_generics "
        "#unpin_where {}"
        "const _: () = {"
        "  struct #witness;"
        "  #unsafe impl #krate::UnsafeUnpin for #witness #genuine"
        "};",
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

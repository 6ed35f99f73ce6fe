/*
 * Generates the code that decides how the user's type may be dropped, choosing between two forms
 * by whether `PinnedDrop` was given. Both name the runtime through `cx.krate` and repeat the
 * user's generics and where clause, so the impls cover the same instances as the type.
 */
#include "moorage/derive/drop.h"

#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using token::TokenStream;

TokenStream make_drop_impl(const Context& cx) {
  const UserType& user = cx.user_type;
  const TokenStream impl_generics = syntax::impl_generics(*user.generics);
  const TokenStream ty_generics = syntax::type_generics(*user.generics);
  const TokenStream where_clause = syntax::where_tokens(*user.where_clause);
  // Made apart from the templates so that the keyword has the call-site span, not the span of
  // `PinnedDrop`.
  const TokenStream unsafe_keyword = quote::quote("unsafe");
  const token::TokenTree ban = quote::format_ident("{}MustNotImplDrop", user.ident);
  // The list refers to its arguments, which all outlive it.
  const std::initializer_list<quote::Arg> args = {
      {"impl_generics", impl_generics},
      {"ident", user.ident},
      {"ty_generics", ty_generics},
      {"where_clause", where_clause},
      {"unsafe", unsafe_keyword},
      {"ban", ban},
      {"krate", cx.krate},
  };
  // The generated impl takes the span of the `PinnedDrop` argument, so compiler errors about it
  // point there. A `Drop` written by the user as well would be a second, conflicting impl.
  if (cx.pinned_drop) {
    return quote::quote_spanned(
        "impl #impl_generics #krate::__private::Drop for #ident #ty_generics #where_clause {"
        "  #[allow(clippy::missing_inline_in_public_items)]"
        "  fn drop(&mut self) {"
        "    #unsafe {"
        "      let __pinned_self = #krate::__private::Pin::new_unchecked(self);"
        "      #krate::__private::PinnedDrop::drop(__pinned_self);"
        "    }"
        "  }"
        "}",
        *cx.pinned_drop, args);
  }
  // For `Foo` the trait is `FooMustNotImplDrop`. The two impls coexist only while `Foo` has no
  // `Drop`.
  return quote::quote(
      "trait #ban {}"
      "#[allow(clippy::drop_bounds, drop_bounds)]"
      "impl<T: #krate::__private::Drop> #ban for T {}"
      "impl #impl_generics #ban for #ident #ty_generics #where_clause {}"
      "#[doc(hidden)]"
      "impl #impl_generics #krate::__private::PinnedDrop for #ident #ty_generics #where_clause {"
      "  unsafe fn drop(self: #krate::__private::Pin<&mut Self>) {}"
      "}",
      args);
}

}  // namespace moorage::projection

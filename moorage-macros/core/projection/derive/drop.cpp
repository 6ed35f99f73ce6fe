#include "projection/derive/drop.h"

#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using token::TokenStream;

TokenStream make_drop_impl(const Context& cx) {
  const UserType& user = cx.user_type;
  const TokenStream impl_generics = syntax::impl_generics(*user.generics);
  const TokenStream ty_generics = syntax::type_generics(*user.generics);
  const TokenStream where_clause = syntax::where_tokens(*user.where_clause);
  const TokenStream unsafe_keyword = quote::quote("unsafe");
  // The list refers to its arguments, which all outlive it.
  const std::initializer_list<quote::Arg> args = {
      {"impl_generics", impl_generics},
      {"ident", user.ident},
      {"ty_generics", ty_generics},
      {"where_clause", where_clause},
      {"unsafe", unsafe_keyword},
      {"ban", cx.names.ban},
      {"krate", cx.krate},
  };
  if (cx.pinned_drop) {
    // The hook is called through the runtime's `DeclaredWithPinnedDrop`,
    // whose hidden constant the impl defines: a trait of another crate
    // named through `crate = path` has none, and one declared to stand in
    // for it needs an `unsafe fn` of its own. The user's hook implements
    // `PinnedDrop`, which requires this impl: a hook for a type declared
    // without the argument would never run, and does not compile.
    return quote::quote_spanned(
        "impl #impl_generics #krate::__private::DeclaredWithPinnedDrop for #ident #ty_generics "
        "#where_clause { const __MOORAGE_GENUINE: () = (); }"
        "impl #impl_generics ::core::ops::Drop for #ident #ty_generics #where_clause {"
        "  fn drop(&mut self) {"
        "    #unsafe {"
        "      <Self as #krate::__private::DeclaredWithPinnedDrop>::__drop("
        "        ::core::pin::Pin::new_unchecked(self));"
        "    }"
        "  }"
        "}",
        *cx.pinned_drop, args);
  }
  // A user `Drop` makes the two impls of the ban overlap; the blanket impl
  // covers unsized types too, which may implement `Drop` as well. The
  // impls stand in a block of their own (assembly.cpp), where the user's
  // bounds they repeat can name only the trait. So no type may be made of
  // it (`dyn`, about which the overlap check could prove a bound false):
  // the supertrait that names `Self` sees to that, and holds for every
  // type. Nor has it an item a bound could read a value from.
  return quote::quote(
      "const _: () = {"
      "  trait #ban: ::core::borrow::Borrow<Self> {}"
      "  impl<T: ?::core::marker::Sized + ::core::ops::Drop> #ban for T {}"
      "  impl #impl_generics #ban for #ident #ty_generics #where_clause {}"
      "};",
      args);
}

}  // namespace moorage::projection

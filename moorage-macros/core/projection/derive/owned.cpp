/*
 * Generates the statements and local guard types that take the old value apart inside
 * project_replace. proj_own_body refers to the drop guard that proj_own_guards declares, so those
 * declarations must stand earlier in the same method.
 */
#include "projection/derive/owned.h"

#include "quote/quote.h"

namespace moorage::projection {

using token::TokenStream;
using token::TokenTree;

TokenStream proj_own_body(const Context& cx, const TokenTree* variant,
                          const TokenStream& initialisers, const Vec<TokenStream>& pinned) {
  const TokenStream own_path =
      variant == nullptr ? TokenStream{cx.projected.own_name}
                         : quote::quote("#own_name::#variant", {{"own_name", cx.projected.own_name},
                                                                {"variant", *variant}});
  TokenStream guards;
  // For pinned a, b, c this writes guards for c, b, a. They share one name, but shadowing does not
  // drop the earlier ones; they all live to the end of the block and then drop as a, b, c.
  for (std::size_t i = pinned.size(); i-- > 0;) {
    quote::append(guards, "let #guard = #drop_in_place(#place);",
                  {{"guard", cx.names.guard},
                   {"drop_in_place", cx.names.drop_in_place},
                   {"place", pinned[i]}});
  }
  // The result is built first, so the unpinned fields are already moved out if a pinned field's
  // drop unwinds. The inner block ends the guards before the result is returned.
  return quote::quote("let #result = #own_path #initialisers; { #guards } #result",
                      {{"result", cx.names.result},
                       {"own_path", own_path},
                       {"initialisers", initialisers},
                       {"guards", guards}});
}

TokenStream proj_own_guards(const Context& cx) {
  // ManuallyDrop keeps the replacement from being dropped again after `take` has moved it into the
  // place.
  return quote::quote(
      "struct #overwrite<T>(*mut T, ::core::mem::ManuallyDrop<T>);"
      "impl<T> ::core::ops::Drop for #overwrite<T> {"
      "  fn drop(&mut self) {"
      "    unsafe { ::core::ptr::write(self.0, ::core::mem::ManuallyDrop::take(&mut self.1)); }"
      "  }"
      "}"
      "struct #drop_in_place<T: ?::core::marker::Sized>(*mut T);"
      "impl<T: ?::core::marker::Sized> ::core::ops::Drop for #drop_in_place<T> {"
      "  fn drop(&mut self) { unsafe { ::core::ptr::drop_in_place(self.0); } }"
      "}",
      {{"overwrite", cx.names.overwrite}, {"drop_in_place", cx.names.drop_in_place}});
}

}  // namespace moorage::projection

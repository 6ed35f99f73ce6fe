#include "moorage/derive/owned.h"

#include "quote/quote.h"

namespace moorage::projection {

using token::TokenStream;
using token::TokenTree;

TokenStream proj_own_body(const Context& cx, const TokenTree* variant,
                          const TokenStream& initialisers, const std::vector<TokenTree>& pinned) {
  const TokenStream own_path =
      variant == nullptr ? TokenStream{cx.projected.own_name}
                         : quote::quote("#own_name::#variant", {{"own_name", cx.projected.own_name},
                                                                {"variant", *variant}});
  TokenStream guards;
  for (auto it = pinned.rbegin(); it != pinned.rend(); ++it) {
    quote::append(guards,
                  "let __guard = _moorage::__private::UnsafeDropInPlaceGuard::new(#binding);",
                  {{"binding", *it}});
  }
  return quote::quote("let __result = #own_path #initialisers; { #guards } __result",
                      {{"own_path", own_path}, {"initialisers", initialisers}, {"guards", guards}});
}

}  // namespace moorage::projection

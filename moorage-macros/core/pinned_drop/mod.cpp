#include "pinned_drop/mod.h"

#include <cstddef>

#include "token/error.h"

namespace moorage::pinned_drop {

using token::Delimiter;
using token::Error;
using token::TokenStream;

// Until the implementation-block parser is in, the item is checked only as
// far as its `impl` keyword: outer attributes, an optional `unsafe`, then
// `impl`. Anything else gets the parser's message at the token that does not
// fit, and the item is dropped; an implementation block is handed back.
TokenStream attribute(TokenStream /*args*/, TokenStream input) {
  std::size_t pos = 0;
  while (pos + 1 < input.size() && input[pos].is_punct('#') &&
         input[pos + 1].is_group(Delimiter::Bracket)) {
    pos += 2;
  }
  if (pos < input.size() && input[pos].is_ident("unsafe")) ++pos;
  if (pos == input.size()) {
    return Error::at(token::call_site, "unexpected end of input, expected `impl`")
        .to_compile_error();
  }
  if (!input[pos].is_ident("impl")) {
    return Error::at(input[pos].span(), "expected `impl`").to_compile_error();
  }
  return input;
}

}  // namespace moorage::pinned_drop

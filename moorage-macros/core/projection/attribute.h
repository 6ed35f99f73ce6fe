// The front end of `#[moorage(...)]`: checks that a struct or enum follows,
// and hands the item back with the internal derive attached and the
// arguments, unread, in a private `pin` attribute for the derive to parse.
#pragma once

#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::projection {

// The item with "#[derive(::moorage::__private::__MoorageInternalDerive)]"
// (the runtime crate as `crate = path` names it) and
// "#[pin(__private({args}))]" after its own attributes; or the error that
// rejects it: not a struct or enum, a `#[pin]` on the item, a second
// `#[moorage]`, a malformed `crate = path`.
token::Result<token::TokenStream> parse_attribute(const token::TokenStream& args,
                                                  const token::TokenStream& input);

}  // namespace moorage::projection

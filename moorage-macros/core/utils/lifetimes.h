// The projection lifetime and the visibility of generated items.
#pragma once

#include "base/string.h"
#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::utils {

// Lengthens `name` (a lifetime such as "'pin") with underscores until no
// lifetime written anywhere in `tokens` starts with it: declared or used,
// in the generics, in a `for<...>` binder, in a field's type. A prefix
// test: 'pinned makes 'pin into 'pin_.
void determine_lifetime_name(String& name, const token::TokenStream& tokens);

// Makes `lifetime` (its `'` and identifier) the first parameter of
// `generics`, without bounds.
void insert_lifetime(syntax::Node& generics, const token::TokenStream& lifetime);

// insert_lifetime, then the predicate "{ident}{type_generics}: {lifetime}"
// that ties the user's type to the lifetime, as tokens.
token::TokenStream insert_lifetime_and_bound(syntax::Node& generics,
                                             const token::TokenStream& lifetime,
                                             const token::TokenStream& type_generics,
                                             const token::TokenTree& ident);

// The visibility of generated items: a bare `pub` becomes `pub(crate)` at the
// span of the `pub`; every other visibility is copied.
syntax::Node determine_visibility(const syntax::Node& visibility);

}  // namespace moorage::utils

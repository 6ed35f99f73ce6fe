// The projection lifetime and the visibility of generated items.
#pragma once

#include <string>

#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::utils {

// Lengthens `name` (a lifetime such as "'pin") with underscores until no
// lifetime parameter declared anywhere in the generics starts with it: the
// item's own parameters and those of every `for<...>` binder inside them or
// their where clause. A prefix test: 'pinned makes 'pin into 'pin_.
void determine_lifetime_name(std::string& name, const syntax::Node& generics,
                             const syntax::Node& where_clause);

// Makes `lifetime` (its `'` and identifier) the first parameter of
// `generics`, without bounds.
void insert_lifetime(syntax::Node& generics, const token::TokenStream& lifetime);

// insert_lifetime, then the predicate "{ident}{type_generics}: {lifetime}"
// that ties the user's type to the lifetime.
syntax::Node insert_lifetime_and_bound(syntax::Node& generics, const token::TokenStream& lifetime,
                                       const token::TokenStream& type_generics,
                                       const token::TokenTree& ident);

// The visibility of generated items: a bare `pub` becomes `pub(crate)` at the
// span of the `pub`; every other visibility is copied.
syntax::Node determine_visibility(const syntax::Node& visibility);

}  // namespace moorage::utils

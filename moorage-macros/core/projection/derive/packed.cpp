/*
 * Generates a function whose body borrows each field of a struct, so that the check is made when
 * the user's crate compiles and does not depend on the function being called. It repeats the
 * user's generics and where clause so that the struct type is well formed in its parameter.
 */
#include "projection/derive/packed.h"

#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::Node;
using token::TokenStream;
using token::TokenTree;

TokenStream make_packed_check(const Context& cx, const Node* fields) {
  const UserType& user = cx.user_type;
  const TokenTree& this_name = cx.names.this_;
  TokenStream references;
  if (fields != nullptr) {
    const Vec<const Node*> list = syntax::fields_of(*fields);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Node* name = syntax::FieldView(*list[i]).ident();
      String index;
      index.append_number(i);
      // Named fields are reached by name and tuple fields by position: the second field of a tuple
      // struct gives `let _ = &this.1;`, with `this` standing for the generated name. With null
      // `fields` the body stays empty.
      const TokenTree member =
          name != nullptr ? name->token() : TokenTree::literal(index.view(), token::call_site);
      quote::append(references, "let _ = &#this.#member;",
                    {{"this", this_name}, {"member", member}});
    }
  }
  // `unaligned_references` is a lint up to the compilers that made such a
  // reference a hard error; `forbid` keeps a crate's own `allow` from
  // turning it off.
  return quote::quote(
      "#[forbid(unaligned_references)]"
      "fn #check #impl_generics (#this: &#ident #ty_generics) #where_clause {"
      "  #references"
      "}",
      {{"check", cx.names.packed_check},
       {"impl_generics", syntax::impl_generics(*user.generics)},
       {"this", this_name},
       {"ident", user.ident},
       {"ty_generics", syntax::type_generics(*user.generics)},
       {"where_clause", syntax::where_tokens(*user.where_clause)},
       {"references", references}});
}

}  // namespace moorage::projection

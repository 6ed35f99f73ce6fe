/*
 * Refuses packed layouts in two stages. The `repr` attributes are scanned at once, and a struct
 * that passes also gets a generated function whose body the compiler checks under the forbidden
 * lints. That function need not be called for the lints to act.
 */
#include "moorage/derive/packed.h"

#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::AttributeView;
using syntax::Node;
using syntax::NodeKind;
using token::TokenStream;
using token::TokenTree;

namespace {

// Goes through each `repr` list, so `#[repr(C, packed)]` is caught as well as a separate
// `#[repr(packed)]`. The enum test comes first, so `packed = ...` on an enum gets the enum
// message. `packed(2)` has a second child that is not `=`, and ends at the last message.
token::Status packed_scan(const UserType& user, bool is_enum) {
  for (const Node* attr : user.attrs) {
    const AttributeView view(*attr);
    if (view.form() != AttributeView::Form::List || !view.has_name("repr")) continue;
    const TokenTree& list = *view.list();
    MOORAGE_TRY_ASSIGN(
        Node metas, syntax::parse_all(list.stream(), syntax::parse_meta_list, list.span_close()));
    for (const Node& meta : metas.children()) {
      if (!meta.is(NodeKind::Meta)) continue;
      if (!syntax::PathView(meta.expect(NodeKind::Path)).is_ident("packed")) continue;
      const bool name_value = meta.children().size() > 1 && meta.at(1).is_punct('=');
      if (is_enum) {
        return syntax::error_at(meta,
                                "#[repr(packed)] attribute should be applied to a struct or union");
      }
      if (name_value) {
        return syntax::error_at(meta, "#[repr(packed)] attribute should not be name-value pair");
      }
      return syntax::error_at(meta,
                              "#[moorage] attribute may not be used on #[repr(packed)] types");
    }
  }
  return token::Ok{};
}

}  // namespace

token::Result<TokenStream> ensure_not_packed(const Context& cx, const Node* fields, bool is_enum) {
  const UserType& user = cx.user_type;
  MOORAGE_TRY(packed_scan(user, is_enum));
  if (is_enum) return TokenStream{};

  TokenStream references;
  // A unit struct arrives here as nullptr, because `parse_struct` calls this before
  // `validate_struct`; its function has an empty body.
  if (fields != nullptr) {
    const Vec<const Node*> list = syntax::fields_of(*fields);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Node* name = syntax::FieldView(*list[i]).ident();
      String index;
      index.append_number(i);
      // A tuple field is reached by position: the second gives `let _ = &__this.1;`. The literal
      // is made from bare digits because a suffixed `1usize` is no valid field name.
      const TokenTree member =
          name != nullptr ? name->token() : TokenTree::literal(index.view(), token::call_site);
      // Discarding into `_` still evaluates the borrow, which is what the lints look at.
      quote::append(references, "let _ = &__this.#member;", {{"member", member}});
    }
  }
  return quote::quote(
      "#[forbid(unaligned_references, safe_packed_borrows)]"
      "fn __assert_not_repr_packed #impl_generics (__this: &#ident #ty_generics) #where_clause {"
      "  #references"
      "}",
      {{"impl_generics", syntax::impl_generics(*user.generics)},
       {"ident", user.ident},
       {"ty_generics", syntax::type_generics(*user.generics)},
       {"where_clause", syntax::where_tokens(*user.where_clause)},
       {"references", references}});
}

}  // namespace moorage::projection

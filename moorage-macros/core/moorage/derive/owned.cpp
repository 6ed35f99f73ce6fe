/*
 * Writes the closing statements of `project_replace` and decides whether a type can have that
 * method at all. The statements are put together from initialisers and bindings that the field
 * walk has already produced. The check works on the tokens of the last field's type alone, without
 * resolving names, and `parse_struct` runs it before the walk.
 */
#include "moorage/derive/owned.h"

#include "quote/quote.h"
#include "syntax/views.h"
#include "token/text.h"

namespace moorage::projection {

using syntax::Node;
using syntax::NodeKind;
using token::Error;
using token::TokenStream;
using token::TokenTree;

TokenStream proj_own_body(const Context& cx, const TokenTree* variant,
                          const TokenStream& initialisers, const Vec<TokenTree>& pinned) {
  const TokenStream own_path =
      variant == nullptr ? TokenStream{cx.projected.own_name}
                         : quote::quote("#own_name::#variant", {{"own_name", cx.projected.own_name},
                                                                {"variant", *variant}});
  TokenStream guards;
  // The test comes before the decrement, so three entries are visited as 2, 1, 0 and an empty list
  // is not entered. Pinned `__0` and `__2` give a guard for `__2` and then one for `__0`; Rust
  // drops locals in reverse, so `__0` goes first. The repeated name only shadows, it does not
  // drop.
  for (std::size_t i = pinned.size(); i-- > 0;) {
    quote::append(guards, "let __guard = #krate::__private::UnsafeDropInPlaceGuard::new(#binding);",
                  {{"binding", pinned[i]}, {"krate", cx.krate}});
  }
  // `__result` is built before the guards, so if a pinned field's drop unwinds, the values already
  // moved out are dropped with it.
  return quote::quote("let __result = #own_path #initialisers; { #guards } __result",
                      {{"own_path", own_path}, {"initialisers", initialisers}, {"guards", guards}});
}

namespace {

// Whether `name` is a type parameter declared `?Sized`, in the generics or
// the where clause.
bool owned_is_maybe_unsized_param(const Context& cx, const TokenTree& name) {
  auto maybe_unsized = [](const TokenStream& bounds) {
    // Comparing `i + 1` keeps the lookahead in range and avoids the wrap that `size() - 1` would
    // give on an empty list.
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
      if (bounds[i].is_punct('?') && bounds[i + 1].is_name("Sized")) return true;
    }
    return false;
  };
  for (const Node* param : syntax::generic_params(*cx.user_type.generics)) {
    // A parameter's attributes come first among its children, so their count is the index of its
    // name.
    if (param->is(NodeKind::TypeParam) &&
        param->at(syntax::attributes(*param).size()).token().is_name(name.unraw())) {
      if (maybe_unsized(syntax::open_invisible(syntax::to_tokens(*param)))) return true;
    }
  }
  for (const Node* predicate : syntax::where_predicates(*cx.user_type.where_clause)) {
    const TokenStream tokens = syntax::open_invisible(syntax::to_tokens(*predicate));
    // The name must open the predicate: `T: ?Sized` counts, a predicate on `Box<T>` does not.
    if (!tokens.empty() && tokens[0].is_name(name.unraw()) && maybe_unsized(tokens)) return true;
  }
  return false;
}

}  // namespace

token::Status check_replace_sized(const Context& cx, const Node& fields) {
  if (cx.project_replace.kind() == ProjReplace::Absent) return token::Ok{};
  const Vec<const Node*> list = syntax::fields_of(fields);
  // Rust allows an unsized field only in last place, so the others need no look.
  if (list.empty()) return token::Ok{};
  const syntax::FieldView last(*list.back());
  const TokenStream ty = syntax::open_invisible(syntax::to_tokens(last.ty()));
  bool unsized = false;
  if (ty.size() == 1 && ty[0].is_ident()) {
    unsized = ty[0].is_ident("str") || owned_is_maybe_unsized_param(cx, ty[0]);
  } else if (ty.size() == 1 && ty[0].is_group(token::Delimiter::Bracket)) {
    // `[u8]` stays unsized, while the `;` in `[u8; 4]` clears the flag. In `[[u8; 4]]` the `;`
    // lies inside the inner group and is not seen here, so the outer slice remains unsized.
    unsized = true;
    for (const TokenTree& tree : ty[0].stream()) {
      if (tree.is_punct(';')) unsized = false;  // an array
    }
  } else if (!ty.empty() && ty[0].is_ident("dyn")) {
    unsized = true;
  }
  if (!unsized) return token::Ok{};
  String text("`project_replace` needs a `Sized` type, but the last field");
  if (last.ident() != nullptr) {
    text += " `";
    text += last.ident()->token().text();
    text += "`";
  }
  text += " has the type `";
  text += token::to_text(syntax::to_tokens(last.ty()));
  text += "`, which may not be `Sized`";
  return Error::at(*cx.project_replace.span(), moorage::move(text));
}

}  // namespace moorage::projection

#include "pinned_drop/mod.h"

#include <utility>

#include "pinned_drop/expand.h"
#include "pinned_drop/validate.h"
#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "token/error.h"
#include "token/text.h"

namespace moorage::pinned_drop {

using syntax::Node;
using syntax::NodeKind;
using token::Error;
using token::TokenStream;

namespace {

// After an error, an empty drop hook for the type, so that the compiler
// reports only our message and not also a missing `PinnedDrop`.
TokenStream drop_placeholder(const Node& block) {
  const auto& parts = block.children();
  const Node* self_ty = nullptr;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].is(NodeKind::WhereClause)) self_ty = &parts[i - 1];
  }
  if (self_ty == nullptr || !syntax::unwrap_groups(*self_ty).is(NodeKind::TypePath)) return {};
  return quote::quote(
      "impl #impl_generics ::moorage::__private::PinnedDrop for #self_ty #where_clause {"
      "  unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {}"
      "}",
      {{"impl_generics", syntax::impl_generics(*block.child(NodeKind::Generics))},
       {"self_ty", *self_ty},
       {"where_clause", *block.child(NodeKind::WhereClause)}});
}

token::Status drop_check(const TokenStream& args, const Node& block) {
  if (!args.empty()) {
    return Error::spanning(args, "unexpected argument: `" + token::to_text(args) + "`");
  }
  return validate_impl(block);
}

}  // namespace

TokenStream attribute(TokenStream args, Node block) {
  if (auto checked = drop_check(args, block); !checked) {
    TokenStream out = checked.error().to_compile_error();
    out.append(drop_placeholder(block));
    return out;
  }
  expand_impl(block);
  syntax::append_attribute(block,
                           syntax::parse_generated(quote::quote("#[allow(unused_qualifications)]"),
                                                   syntax::parse_attribute));
  return syntax::to_tokens(block);
}

TokenStream entry(TokenStream args, TokenStream input) {
  auto block = syntax::parse_all(input, syntax::parse_item_impl);
  if (!block) return block.error().to_compile_error();
  return attribute(std::move(args), std::move(*block));
}

}  // namespace moorage::pinned_drop

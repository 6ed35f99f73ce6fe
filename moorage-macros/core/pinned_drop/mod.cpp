/*
 * Turns a drop-hook block into its rewritten form, or into a compile error in its place. `entry`
 * parses the tokens and hands the node to `attribute`, which reads the arguments, validates the
 * block and rewrites it, stopping at the first step that fails. Those three failures share one
 * tail: the rendered error, then a placeholder impl if the self type allows one. Validation must
 * precede `expand_impl`, which takes the first item and its first argument without checking that
 * they exist.
 */
#include "pinned_drop/mod.h"

#include "base/maybe.h"
#include "pinned_drop/expand.h"
#include "pinned_drop/validate.h"
#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "token/error.h"
#include "token/keywords.h"
#include "token/text.h"
#include "utils/crate_path.h"

namespace moorage::pinned_drop {

using syntax::ImplView;
using syntax::Node;
using token::Error;
using token::TokenStream;
using token::TokenTree;

namespace {

// After an error, an empty drop hook for the type, so that the compiler
// reports only our message and not also a missing `PinnedDrop`.
TokenStream drop_placeholder(Node& block, const TokenStream& krate) {
  ImplView view(block);
  if (!is_path_type(view.self_ty())) return {};
  return quote::quote(
      "impl #impl_generics #krate::__private::PinnedDrop for #self_ty #where_clause {"
      "  unsafe fn drop(self: ::core::pin::Pin<&mut Self>) {}"
      "}",
      {{"impl_generics", syntax::impl_generics(view.generics())},
       {"self_ty", view.self_ty()},
       {"where_clause", view.where_clause()},
       {"krate", krate}});
}

// The arguments: nothing, or `crate = path`, which names the runtime crate.
// Anything else is refused at the argument that it is, up to its comma.
token::Result<TokenStream> drop_read_args(const TokenStream& args) {
  syntax::Parser parser(args);
  syntax::ParseStream& input = parser.input();
  Maybe<TokenStream> krate;
  while (!input.empty()) {
    if (input.peek_ident(kw::crate)) {
      const TokenTree keyword = input.advance();
      MOORAGE_TRY_ASSIGN(TokenStream path, utils::read_crate_path(input, keyword));
      // Tested after the path is read, so a malformed second `crate` reports its own error rather
      // than the duplicate.
      if (krate) return Error::at(keyword.span(), "duplicate `crate` argument");
      krate = moorage::move(path);
    } else {
      TokenStream argument;
      while (!input.empty() && !input.peek_punct(","))
        argument.push_back(input.advance());
      String text("unexpected argument: `");
      text += token::to_text(argument);
      text += "`";
      return Error::spanning(argument, moorage::move(text));
    }
    // Leaving here makes the comma optional after the last argument; after a trailing comma the
    // loop condition ends the walk instead.
    if (input.empty()) break;
    Vec<Node> comma;
    MOORAGE_TRY(input.expect_punct(",", comma));
  }
  return krate ? *krate : utils::default_crate_path();
}

}  // namespace

TokenStream attribute(const TokenStream& args, Node block) {
  auto krate = drop_read_args(args);
  // The placeholder needs a path even when the arguments failed, so the default one stands in.
  const TokenStream path = krate.ok() ? *krate : utils::default_crate_path();
  token::Status checked = krate.ok() ? validate_impl(block) : token::Status(krate.error());
  if (checked.ok()) {
    auto expanded = expand_impl(block, path);
    if (expanded.ok()) return *moorage::move(expanded);
    checked = moorage::move(expanded).error();
  }
  TokenStream out = checked.error().to_compile_error();
  out.append(drop_placeholder(block, path));
  return out;
}

TokenStream entry(const TokenStream& args, const TokenStream& input) {
  auto block = syntax::parse_all(input, syntax::parse_item_impl);
  // Without a parsed node there is no self type or generics to build a placeholder from.
  if (!block) return block.error().to_compile_error_for(input);
  return attribute(args, *moorage::move(block));
}

}  // namespace moorage::pinned_drop

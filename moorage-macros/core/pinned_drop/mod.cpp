/*
 * Turns a drop hook's implementation block into the tokens emitted in its place. `entry` parses
 * the input and passes the node to `attribute`, which reads the arguments, validates the block,
 * rewrites it in place and prints it. Validation has to come before the rewrite, which takes the
 * first item and its receiver without testing that they exist. The first step to fail decides the
 * error, and the steps after it are skipped.
 */
#include "pinned_drop/mod.h"

#include "moorage/args.h"
#include "pinned_drop/expand.h"
#include "pinned_drop/validate.h"
#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "token/error.h"
#include "token/text.h"

namespace moorage::pinned_drop {

using syntax::ImplView;
using syntax::Node;
using syntax::NodeKind;
using token::Error;
using token::TokenStream;

namespace {

// After an error, an empty drop hook for the type, so that the compiler
// reports only our message and not also a missing `PinnedDrop`.
TokenStream drop_placeholder(Node& block, const TokenStream& krate) {
  ImplView view(block);
  if (!is_path_type(view.self_ty())) return {};
  return quote::quote(
      "impl #impl_generics #krate::__private::PinnedDrop for #self_ty #where_clause {"
      "  unsafe fn drop(self: #krate::__private::Pin<&mut Self>) {}"
      "}",
      {{"impl_generics", syntax::impl_generics(view.generics())},
       {"self_ty", view.self_ty()},
       {"where_clause", view.where_clause()},
       {"krate", krate}});
}

// The arguments: nothing, or `crate = path`, which names the runtime crate.
token::Result<TokenStream> drop_read_args(const TokenStream& args) {
  if (args.empty()) return projection::default_crate_path();
  syntax::Parser parser(args);
  syntax::ParseStream& input = parser.input();
  if (input.peek_ident("crate")) {
    const token::TokenTree keyword = input.advance();
    MOORAGE_TRY_ASSIGN(TokenStream path, projection::read_crate_path(input, keyword));
    Vec<Node> comma;
    input.eat_punct(",", comma);
    // `crate = a::b` and `crate = a::b,` both return here; if tokens are left over, control falls
    // through to the error, which covers all the arguments.
    if (input.empty()) return path;
  }
  String text("unexpected argument: `");
  text += token::to_text(args);
  text += "`";
  return Error::spanning(args, moorage::move(text));
}

}  // namespace

TokenStream attribute(TokenStream args, Node block) {
  auto krate = drop_read_args(args);
  // Bad arguments still need some crate path, because the placeholder names the runtime crate.
  const TokenStream path = krate.ok() ? *krate : projection::default_crate_path();
  token::Status checked = krate.ok() ? validate_impl(block) : token::Status(krate.error());
  if (checked.ok()) checked = expand_impl(block, path);
  if (!checked.ok()) {
    TokenStream out = checked.error().to_compile_error();
    // A failed rewrite may leave the block half changed, but the placeholder reads only its
    // generics, self type and where clause, which the rewrite does not touch.
    out.append(drop_placeholder(block, path));
    return out;
  }
  syntax::append_attribute(block,
                           *syntax::parse_all(quote::quote_trees("#[allow(unused_qualifications)]"),
                                              syntax::parse_attribute));
  return syntax::to_tokens(block);
}

TokenStream entry(TokenStream args, TokenStream input) {
  auto block = syntax::parse_all(input, syntax::parse_item_impl);
  if (!block) return block.error().to_compile_error();
  return attribute(moorage::move(args), *moorage::move(block));
}

}  // namespace moorage::pinned_drop

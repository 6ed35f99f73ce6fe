/*
 * Checks the annotated item and returns it with two attributes added for the derive to act on. The
 * item's outer attributes are parsed and reprinted, while everything after them is copied token
 * for token. Of the arguments only the crate path is read here, because the added derive must be
 * named through it.
 */
#include "moorage/attribute.h"

#include "moorage/args.h"
#include "quote/quote.h"
#include "syntax/parse.h"
#include "utils/attrs.h"

namespace moorage::projection {

using syntax::Node;
using token::Error;
using token::TokenStream;

token::Result<TokenStream> parse_attribute(const TokenStream& args, const TokenStream& input) {
  syntax::Parser parser(input);
  syntax::ParseStream& item = parser.input();
  Vec<Node> attrs;
  MOORAGE_TRY(syntax::parse_outer_attributes(item, attrs));

  // Looks past the visibility on a fork, so that `item` stays in front of it and the copy at the
  // end still includes it.
  syntax::ParseStream ahead = item.fork();
  MOORAGE_TRY(syntax::parse_visibility(ahead));
  if (!ahead.peek_ident("struct") && !ahead.peek_ident("enum")) {
    Vec<Node> rest;
    item.rest(rest);
    TokenStream tokens;
    for (const Node& leaf : rest)
      tokens.push_back(leaf.token());
    return Error::spanning(tokens, "#[moorage] attribute may only be used on structs or enums");
  }

  utils::Attributes found;
  for (const Node& attr : attrs)
    found.push_back(&attr);
  // Runs before the private `pin` is added below, so a match here can only come from the input.
  if (const Node* pin = utils::find(found, "pin")) {
    return syntax::error_at(*pin, pin_not_on_a_field);
  }
  if (const Node* again = utils::find(found, "moorage")) {
    return syntax::error_at(*again, "duplicate #[moorage] attribute");
  }
  MOORAGE_TRY_ASSIGN(TokenStream krate, find_crate_path(args, token::call_site));

  TokenStream out;
  for (const Node& attr : attrs)
    syntax::print(attr, out);
  quote::append(out,
                "#[derive(#krate::__private::__MoorageInternalDerive)] #[pin(__private(#args))]",
                {{"krate", krate}, {"args", args}});
  // The rest of the item as it came: its visibility, keyword and body.
  const std::uint32_t from = item.position();
  // Advancing to the end only moves the position, which then closes the range of leaves to copy.
  while (!item.empty())
    item.advance();
  for (const Node& leaf : item.leaves_between(from, item.position()))
    out.push_back(leaf.token());
  return out;
}

}  // namespace moorage::projection

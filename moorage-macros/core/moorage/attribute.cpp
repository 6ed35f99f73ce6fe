#include "moorage/attribute.h"

#include <vector>

#include "quote/quote.h"
#include "syntax/parse.h"
#include "utils/attrs.h"

namespace moorage::projection {

using syntax::Node;
using token::Error;
using token::TokenStream;

namespace {

// The item as the front end sees it: its outer attributes, and every token
// after them, unparsed.
struct FrontEndInput {
  std::vector<Node> attrs;
  TokenStream body;
};

token::Result<FrontEndInput> front_end_parse(const TokenStream& tokens) {
  syntax::ParseState state;
  syntax::ParseStream input(tokens, state);
  FrontEndInput parsed;
  MOORAGE_TRY(syntax::parse_outer_attributes(input, parsed.attrs));

  syntax::ParseStream ahead = input.fork();
  MOORAGE_TRY(syntax::parse_visibility(ahead));
  if (!ahead.peek_ident("struct") && !ahead.peek_ident("enum")) {
    return Error::spanning(input.rest_tokens(),
                           "#[moorage] attribute may only be used on structs or enums");
  }

  utils::Attributes attrs;
  for (const Node& attr : parsed.attrs)
    attrs.push_back(&attr);
  if (const Node* pin = utils::find(attrs, "pin")) {
    return syntax::error_at(*pin,
                            "#[pin] attribute may only be used on fields of structs or variants");
  }
  if (const Node* again = utils::find(attrs, "moorage")) {
    return syntax::error_at(*again, "duplicate #[moorage] attribute");
  }
  parsed.body = input.rest_tokens();
  return parsed;
}

}  // namespace

token::Result<TokenStream> parse_attribute(const TokenStream& args, const TokenStream& input) {
  MOORAGE_TRY_ASSIGN(FrontEndInput item, front_end_parse(input));
  TokenStream out;
  for (const Node& attr : item.attrs)
    syntax::print(attr, out);
  quote::append(out,
                "#[derive(::moorage::__private::__MoorageInternalDerive)]"
                "#[pin(__private(#args))]",
                {{"args", args}});
  out.append(item.body);
  return out;
}

}  // namespace moorage::projection

#include "projection/attribute.h"

#include "projection/args.h"
#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "token/keywords.h"
#include "utils/attrs.h"
#include "utils/crate_path.h"
#include "utils/replace_self.h"

namespace moorage::projection {

using syntax::Node;
using token::Error;
using token::TokenStream;

token::Result<TokenStream> parse_attribute(const TokenStream& args, const TokenStream& input) {
  syntax::Parser parser(input);
  syntax::ParseStream& item = parser.input();
  Vec<Node> attrs;
  MOORAGE_TRY(syntax::parse_outer_attributes(item, attrs));

  syntax::ParseStream ahead = item.fork();
  MOORAGE_TRY(syntax::parse_visibility(ahead));
  if (!ahead.peek_ident(kw::struct_) && !ahead.peek_ident(kw::enum_)) {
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
  if (const Node* pin = utils::find(found, "pin")) {
    return syntax::error_at(*pin, pin_not_on_a_field);
  }
  if (const Node* again = utils::find(found, "moorage")) {
    return syntax::error_at(*again, "duplicate #[moorage] attribute");
  }
  MOORAGE_TRY_ASSIGN(TokenStream krate, utils::find_crate_path(args, token::call_site));

  TokenStream out;
  for (const Node& attr : attrs)
    syntax::print(attr, out);
  quote::append(out,
                "#[derive(#krate::__private::__MoorageInternalDerive)] #[pin(__private(#args))]",
                {{"krate", krate}, {"args", args}});
  // The rest of the item as it came: its visibility, keyword and body.
  // Its trees go back one by one, and the compiler keeps the grouping of a
  // macro_rules! fragment only inside its own streams: so when a fragment
  // stands among them (in the generics or the where clause; fields are
  // inside their braces, which go back whole), it gets real delimiters.
  const std::uint32_t from = item.position();
  while (!item.empty())
    item.advance();
  const Vec<Node> rest = item.leaves_between(from, item.position());
  bool fragments = false;
  for (const Node& leaf : rest)
    fragments = fragments || leaf.token().is_group(token::Delimiter::None);
  auto parsed = fragments ? syntax::parse_all(input, syntax::parse_derive_input)
                          : token::Result<Node>(Error::at(token::call_site, "no fragments"));
  if (!parsed) {
    // Nothing to regroup, or an item the derive will report on.
    for (const Node& leaf : rest)
      out.push_back(leaf.token());
    return out;
  }
  Node& whole = *parsed;
  const syntax::DeriveInputView view(whole);
  const utils::ReplaceSelf regroup(nullptr);
  MOORAGE_TRY(regroup.visit(view.generics()));
  MOORAGE_TRY(regroup.visit(view.where_clause()));
  for (const Node& child : whole.children()) {
    if (!child.is(syntax::NodeKind::Attribute)) syntax::print(child, out);
  }
  return out;
}

}  // namespace moorage::projection

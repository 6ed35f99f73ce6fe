// Comma-separated lists: every list of the grammar goes through here.
#include "syntax/parse.h"

namespace moorage::syntax {

// Elements and their commas alternate in `into`, so `a, b,` gives four nodes. A trailing comma is
// fine: the loop tests for the end again after it.
Status parse_comma_separated(ParseStream& input, ParseFn element, Vec<Node>& into) {
  while (!input.empty()) {
    MOORAGE_TRY_ASSIGN(Node node, element(input));
    into.push_back(moorage::move(node));
    if (input.empty()) break;
    MOORAGE_TRY(input.expect_punct(",", into));
  }
  return token::Ok{};
}

// The caller has already seen a delimited group here; peek() must not return null.
Result<Node> parse_comma_group(ParseStream& input, ParseFn element) {
  const token::TokenTree& group = *input.peek();
  ParseStream content = input.enter();
  Vec<Node> elements;
  MOORAGE_TRY(parse_comma_separated(content, element, elements));
  return Node::group(group, moorage::move(elements));
}

}  // namespace moorage::syntax

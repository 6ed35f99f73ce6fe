#include "utils/attrs.h"

#include <string>

#include "syntax/views.h"

namespace moorage::utils {

using syntax::AttributeView;
using syntax::Node;
using token::Error;

const Node* find(const Attributes& attributes, std::string_view name) {
  for (const Node* attribute : attributes) {
    if (AttributeView(*attribute).has_name(name)) return attribute;
  }
  return nullptr;
}

token::Result<std::optional<std::size_t>> position_exact(const Attributes& attributes,
                                                         std::string_view name) {
  std::optional<std::size_t> position;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const AttributeView attribute(*attributes[i]);
    if (!attribute.has_name(name)) continue;
    if (position) {
      return syntax::error_at(*attributes[i], "duplicate #[" + std::string(name) + "] attribute");
    }
    position = i;
    switch (attribute.form()) {
      case AttributeView::Form::Bare:
        break;
      case AttributeView::Form::List:
        return Error::at(attribute.list()->span_open(), "unexpected token in attribute");
      case AttributeView::Form::NameValue:
        return Error::at(attribute.eq_token()->span(), "unexpected token in attribute");
    }
  }
  return position;
}

token::Result<syntax::ParseStream> parenthesized(syntax::ParseStream& input) {
  if (!input.peek_group(token::Delimiter::Parenthesis)) {
    return input.error_expected("parentheses");
  }
  const token::TokenTree& group = input.advance();
  return input.enter(group);
}

}  // namespace moorage::utils

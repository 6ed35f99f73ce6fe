/*
 * Looks attributes up by name in a list of borrowed nodes, so what comes back points into the
 * caller's tree and lives no longer than it does. A separate helper opens a parenthesized group in
 * a parse stream.
 */
#include "utils/attrs.h"

#include "syntax/views.h"

namespace moorage::utils {

using syntax::AttributeView;
using syntax::Node;
using token::Error;

const Node* find(const Attributes& attributes, Str name) {
  for (const Node* attribute : attributes) {
    if (AttributeView(*attribute).has_name(name)) return attribute;
  }
  return nullptr;
}

token::Result<const Node*> find_exact(const Attributes& attributes, Str name) {
  const Node* found = nullptr;
  for (const Node* node : attributes) {
    const AttributeView attribute(*node);
    if (!attribute.has_name(name)) continue;
    if (found != nullptr) {
      String text("duplicate #[");
      text += name;
      text += "] attribute";
      return syntax::error_at(*node, moorage::move(text));
    }
    // Recorded before the form is checked. A first match that is not bare returns right below, so
    // `#[pin(x)] #[pin]` reports the list and the scan does not reach the duplicate.
    found = node;
    switch (attribute.form()) {
      case AttributeView::Form::Bare:
        break;
      case AttributeView::Form::List:
        return Error::at(attribute.list()->span_open(), "unexpected token in attribute");
      case AttributeView::Form::NameValue:
        return Error::at(attribute.eq_token()->span(), "unexpected token in attribute");
    }
  }
  return found;
}

token::Result<syntax::ParseStream> parenthesized(syntax::ParseStream& input) {
  if (!input.peek_group(token::Delimiter::Parenthesis)) {
    return input.error_expected("parentheses");
  }
  return input.enter();
}

}  // namespace moorage::utils

// Attribute lookup for the system's own attributes (`#[moorage]`, `#[pin]`,
// `#[pinned_drop]`), and opening a parenthesized group while parsing.
//
// Every lookup uses the same name match: the attribute's path is the single
// plain identifier, with no leading `::` and no generic arguments, equal by
// text (`r#pin` is not `pin`). Style (outer or inner) and form (bare, list,
// name-value) play no part in matching.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "syntax/node.h"
#include "syntax/parse_stream.h"
#include "token/error.h"

namespace moorage::utils {

using Attributes = std::vector<const syntax::Node*>;

// The first attribute with this name, whatever its form, or nullptr.
const syntax::Node* find(const Attributes& attributes, std::string_view name);

// The position (in the whole list) of the one attribute with this name,
// which must be bare and not repeated; nothing when there is none.
//   - a second one: "duplicate #[name] attribute", at that attribute;
//   - a first one not bare: "unexpected token in attribute", at the list's
//     opening delimiter or the `=`.
// The duplicate test comes first, and the scan stops at the first error.
token::Result<std::optional<std::size_t>> position_exact(const Attributes& attributes,
                                                         std::string_view name);

// Steps into a parenthesized group that is next in `input`: the stream over
// its content, with `input` moved past the group. Otherwise "expected
// parentheses" at the next token ("unexpected end of input, expected
// parentheses" at the end), and `input` is left where it was.
token::Result<syntax::ParseStream> parenthesized(syntax::ParseStream& input);

}  // namespace moorage::utils

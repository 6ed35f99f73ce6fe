// Attribute lookup for the system's own attributes (`#[moorage]`, `#[pin]`,
// `#[pinned_drop]`), and opening a parenthesized group while parsing.
//
// Every lookup uses the same name match: the attribute's path is the single
// identifier, with no leading `::` and no generic arguments, and names the
// attribute as the compiler reads it (`r#pin` is `pin`). Style (outer or
// inner) and form (bare, list, name-value) play no part in matching.
#pragma once

#include <cstddef>

#include "base/str.h"
#include "base/vec.h"
#include "syntax/cursor.h"
#include "syntax/node.h"
#include "token/error.h"

namespace moorage::utils {

using Attributes = Vec<const syntax::Node*>;

// The first attribute with this name, whatever its form, or nullptr.
const syntax::Node* find(const Attributes& attributes, Str name);

// The one attribute with this name, which must be bare and not repeated; or
// nullptr when there is none.
//   - a second one: "duplicate #[name] attribute", at that attribute;
//   - a first one not bare: "unexpected token in attribute", at the list's
//     opening delimiter or the `=`.
// The duplicate test comes first, and the scan stops at the first error.
token::Result<const syntax::Node*> find_exact(const Attributes& attributes, Str name);

// Steps into a parenthesized group that is next in `input`: the stream over
// its content, with `input` moved past the group. Otherwise "expected
// parentheses" at the next token ("unexpected end of input, expected
// parentheses" at the end), and `input` is left where it was.
token::Result<syntax::ParseStream> parenthesized(syntax::ParseStream& input);

}  // namespace moorage::utils

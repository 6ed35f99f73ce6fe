// A Rust lexer that produces the token trees the compiler would hand a
// procedural macro for the same text. Tools and tests use it; inside the
// compiler the tokens come from the compiler itself.
//
// What the compiler does and this lexer copies:
//   - comments vanish; doc comments (`///`, `//!`, `/** */`, `/*! */`)
//     become `#[doc = "..."]` / `#![doc = "..."]`, every token of which
//     carries the comment's span;
//   - a lifetime `'a` is a `'` joint with the identifier `a`;
//   - a punctuation character is joint when another one follows directly;
//   - literals keep their source text (raw, byte and C strings, chars,
//     numbers with suffixes); `x.0.1` has the float literal `0.1`.
//
// What it does not: identifiers are not NFC-normalised, and any non-ASCII
// character outside a literal or comment is taken as part of an identifier
// (token/unicode.h).
#pragma once

#include "base/str.h"
#include "token/error.h"
#include "token/source_map.h"
#include "token/token_tree.h"

namespace moorage::token {

// Lexes `source`, recording every span in `spans`. A lexing error (an
// unterminated literal or comment, an unbalanced or mismatched delimiter, a
// character that is no token) is located at the offending text. The trees
// own their text: `source` may go away after the call.
Result<TokenStream> lex(Str source, SourceMap& spans);

}  // namespace moorage::token

// Token streams printed as Rust source text.
#pragma once

#include "token/token_tree.h"

namespace moorage::token {

// The stream as source text, single-spaced between tokens, with no space
// after a joint punctuation character. Lexing the text gives back the same
// trees (spans aside).
String to_text(const TokenStream& stream);
String to_text(const TokenTree& tree);

}  // namespace moorage::token

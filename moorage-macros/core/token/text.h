// Token streams printed as Rust source text.
#pragma once

#include <string>

#include "token/token_tree.h"

namespace moorage::token {

// The stream as source text, single-spaced between tokens, with no space
// after a joint punctuation character. Lexing the text gives back the same
// trees (spans aside).
std::string to_text(const TokenStream& stream);
std::string to_text(const TokenTree& tree);

}  // namespace moorage::token

#include "moorage/mod.h"

namespace moorage::projection {

// The front end and the generator are not in yet: the attribute hands the
// item back untouched and the derive adds nothing.
token::TokenStream attribute(token::TokenStream /*args*/, token::TokenStream input) {
  return input;
}

token::TokenStream derive(token::TokenStream /*input*/) { return {}; }

}  // namespace moorage::projection

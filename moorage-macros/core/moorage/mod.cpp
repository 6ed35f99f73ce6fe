/*
 * Each entry point runs its parser, which gives either the output or an error, and renders an
 * error as tokens, so the caller gets a stream either way.
 */
#include "moorage/mod.h"

#include "moorage/attribute.h"
#include "moorage/derive/context.h"

namespace moorage::projection {

token::TokenStream attribute(token::TokenStream args, token::TokenStream input) {
  auto item = parse_attribute(args, input);
  if (!item) return item.error().to_compile_error();
  return *moorage::move(item);
}

token::TokenStream derive(token::TokenStream input) {
  auto generated = parse_derive(input);
  if (!generated) return generated.error().to_compile_error();
  return *moorage::move(generated);
}

}  // namespace moorage::projection

#include "projection/mod.h"

#include "projection/attribute.h"
#include "projection/derive/context.h"

namespace moorage::projection {

token::TokenStream attribute(const token::TokenStream& args, const token::TokenStream& input) {
  auto item = parse_attribute(args, input);
  // The attribute may stand on anything, an impl block's method included.
  if (!item) return item.error().to_compile_error_for(input);
  return *moorage::move(item);
}

token::TokenStream derive(const token::TokenStream& input) {
  auto generated = parse_derive(input);
  if (!generated) return generated.error().to_compile_error();
  return *moorage::move(generated);
}

}  // namespace moorage::projection

#include "projection/derive/assembly.h"

#include "projection/derive/drop.h"
#include "projection/derive/unpin.h"
#include "quote/quote.h"

namespace moorage::projection {

using quote::quote;
using token::TokenStream;

TokenStream allowed_lints() {
  // At the call site: an allowance there raises no warning even for a lint
  // that the compiler at hand does not know, or has removed or renamed, so
  // one list serves every compiler from the oldest supported one to the
  // newest. `nonstandard_style` covers the names made from the user's,
  // which the user's own item may allow. Clippy's lints go by their groups:
  // the generated code is not the user's to change, whichever lint a newer
  // Clippy adds.
  return quote(
      "#[allow("
      "  box_pointers, dead_code, deprecated, drop_bounds, explicit_outlives_requirements,"
      "  missing_debug_implementations, nonstandard_style, single_use_lifetimes,"
      "  unreachable_pub, unused_qualifications, unused_tuple_struct_fields,"
      "  variant_size_differences,"
      "  clippy::all, clippy::pedantic, clippy::nursery, clippy::restriction"
      ")]");
}

// The user's tokens that the generated items repeat (field types, bounds,
// where clauses) are resolved where those items stand, and a macro call
// among them may name anything there: a name it writes is not in the input,
// so no choice of names can avoid it. So the items whose bounds decide what
// is sound, the `Unpin` impls, stand in the wrapper itself, which declares
// no name: their bounds mean what they mean in the user's item. Every
// generated name stands in a block of its own beside them, with the items
// that use it: the projection, the drop ban (drop.cpp) and, with
// `UnsafeUnpin`, the type that proves the trait genuine (unpin.cpp). In the
// projection's block a field type that names a generated item is checked
// against the user's field by the methods' bodies.
TokenStream GenerateTokens::into_tokens(const Context& cx) && {
  const TokenStream unpin = make_unpin_impl(cx);
  const TokenStream drop = make_drop_impl(cx);
  TokenStream out = moorage::move(outer_);
  quote::append(out, "#lints const _: () = { const _: () = { #inner }; #unpin #drop };",
                {{"lints", allowed_lints()}, {"inner", inner_}, {"unpin", unpin}, {"drop", drop}});
  return out;
}

}  // namespace moorage::projection

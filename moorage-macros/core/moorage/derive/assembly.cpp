#include "moorage/derive/assembly.h"

#include "moorage/derive/drop.h"
#include "moorage/derive/unpin.h"
#include "quote/quote.h"

namespace moorage::projection {

using quote::quote;
using token::TokenStream;

TokenStream global_allowed_lints() {
  // One lint per attribute, all at the call site: allowances there raise no
  // warning even for lints the compiler has since removed or renamed.
  return quote(
      "#[allow(box_pointers)]"
      "#[allow(deprecated)]"
      "#[allow(explicit_outlives_requirements)]"
      "#[allow(single_use_lifetimes)]"
      "#[allow(unreachable_pub)]"
      "#[allow(unused_tuple_struct_fields)]"
      "#[allow(clippy::unknown_clippy_lints)]"
      "#[allow(clippy::pattern_type_mismatch)]"
      "#[allow(clippy::redundant_pub_crate)]"
      "#[allow(clippy::type_repetition_in_bounds)]");
}

ProjLints proj_allowed_lints(const Context& cx) {
  const TokenStream enum_size =
      cx.kind == TypeKind::Enum
          ? quote("#[allow(variant_size_differences)] #[allow(clippy::large_enum_variant)]")
          : TokenStream{};
  const TokenStream global = global_allowed_lints();
  auto global_if = [&](bool named) { return named ? global : TokenStream{}; };
  ProjLints lints;
  lints.mut_lints = quote(
      "#global #[allow(dead_code)] #[allow(clippy::mut_mut)]"
      "#[allow(clippy::missing_docs_in_private_items)]",
      {{"global", global_if(cx.has_project)}});
  lints.ref_lints = quote(
      "#global #[allow(dead_code)] #[allow(clippy::ref_option_ref)]"
      "#[allow(clippy::missing_docs_in_private_items)]",
      {{"global", global_if(cx.has_project_ref)}});
  lints.own_lints = quote(
      "#global #[allow(dead_code)] #[allow(clippy::missing_docs_in_private_items)] "
      "#enum_size",
      {{"global", global_if(cx.project_replace.kind() == ProjReplace::Named)},
       {"enum_size", enum_size}});
  return lints;
}

TokenStream GenerateTokens::into_tokens(const Context& cx) && {
  const TokenStream unpin = make_unpin_impl(cx);
  const TokenStream drop = make_drop_impl(cx);
  TokenStream out = moorage::move(outer_);
  // No item inside names the runtime crate by an alias: a user's type
  // copied in here (a pinned field's, in the `Unpin` witness) would then
  // resolve that name to the alias instead of what the user meant.
  quote::append(
      out,
      "#global"
      "#[allow(unused_qualifications)]"
      "#[allow(clippy::semicolon_if_nothing_returned)]"
      "#[allow(clippy::use_self)]"
      "#[allow(clippy::used_underscore_binding)]"
      "const _: () = { #inner #unpin #drop };",
      {{"global", global_allowed_lints()}, {"inner", inner_}, {"unpin", unpin}, {"drop", drop}});
  return out;
}

}  // namespace moorage::projection

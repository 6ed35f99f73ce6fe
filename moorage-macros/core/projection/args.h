// The arguments of `#[moorage(...)]`, read back by the derive from the
// private attribute `#[pin(__private(...))]` the front end left on the item.
#pragma once

#include "base/maybe.h"
#include "syntax/cursor.h"
#include "syntax/node.h"
#include "token/error.h"
#include "token/token_tree.h"
#include "utils/attrs.h"

namespace moorage::projection {

// The error for a `#[pin]` anywhere but on a field: on the item, before
// `#[moorage]` or after it, or on a variant.
inline constexpr const char* pin_not_on_a_field =
    "#[pin] attribute may only be used on fields of structs or variants";

// How the `Unpin` implementation is generated.
struct UnpinMode {
  enum Kind { Conditional, Unsafe, Negative };
  Kind kind = Conditional;
  // Unsafe: the `UnsafeUnpin` identifier; Negative: the `!` of `!Unpin`.
  token::SpanId span = token::call_site;
};

// Whether, and in which form, `project_replace` was given.
class ProjReplace {
 public:
  enum Kind { Absent, Unnamed, Named };

  static ProjReplace absent() { return ProjReplace(); }
  static ProjReplace unnamed(token::SpanId span);
  static ProjReplace named(token::SpanId span, token::TokenTree name);

  Kind kind() const { return kind_; }
  // The `project_replace` identifier's span, for Unnamed and Named.
  Maybe<token::SpanId> span() const;
  // The name, for Named only.
  const token::TokenTree* ident() const { return kind_ == Named ? &name_ : nullptr; }

 private:
  Kind kind_ = Absent;
  token::SpanId span_ = token::call_site;
  token::TokenTree name_;
};

struct Args {
  // The span of `PinnedDrop`, when given.
  Maybe<token::SpanId> pinned_drop;
  UnpinMode unpin_mode;
  Maybe<token::TokenTree> project;
  Maybe<token::TokenTree> project_ref;
  ProjReplace project_replace;
  // The path to the runtime crate: `::moorage` unless `crate = path` says
  // otherwise.
  token::TokenStream krate;
};

// The arguments carried by the item's attributes (as the derive receives
// them), or the error that rejects them.
token::Result<Args> parse_args(const utils::Attributes& attrs);

}  // namespace moorage::projection

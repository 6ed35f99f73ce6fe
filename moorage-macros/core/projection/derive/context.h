// The generator behind the internal derive: its entry, the generation
// context every part of it shares, and the accumulator it writes into.
//
// A derive runs in two phases. The checks (check.h) look at the whole item
// first and are the only part that can reject it; the generators that
// follow cannot fail, and write the projections, the methods, the `Unpin`
// items, the drop guard and the packed-layout check.
#pragma once

#include "base/maybe.h"
#include "base/string.h"
#include "base/vec.h"
#include "projection/args.h"
#include "syntax/node.h"
#include "token/error.h"
#include "token/token_tree.h"
#include "utils/attrs.h"

namespace moorage::projection {

enum class TypeKind { Struct, Enum };

// Views of the user's item. `generics` and `where_clause` are the item's own
// nodes, with `Self` already spelled out.
struct UserType {
  utils::Attributes attrs;
  const syntax::Node* vis = nullptr;
  token::TokenTree ident;
  syntax::Node* generics = nullptr;
  syntax::Node* where_clause = nullptr;
};

// Names, lifetime and generics of the projection types.
struct ProjectedType {
  // The user's visibility, `pub` lowered to `pub(crate)`.
  syntax::Node vis;
  token::TokenTree mut_name;
  token::TokenTree ref_name;
  token::TokenTree own_name;
  // `'pin`, or longer when the item writes a lifetime that starts with it.
  token::TokenStream lifetime;
  // The user's parameters after the lifetime (a Generics node).
  syntax::Node generics{syntax::NodeKind::Generics};
  // The user's predicates, then "{ident}{ty_generics}: {lifetime}".
  token::TokenStream where_clause;
};

// What the generated code declares besides the projection types, each
// chosen against the identifiers of the input (utils/names.h).
struct GeneratedNames {
  // Items inside the wrapper constant.
  token::TokenTree witness;       // `__Foo`: proves `UnsafeUnpin` genuine
  token::TokenTree ban;           // `FooMustNotImplDrop`: the drop ban
  token::TokenTree packed_check;  // `__assert_not_repr_packed`
  // Locals, bindings and the local types of `project_replace`, all from one
  // prefix no input identifier starts with.
  token::TokenTree this_;        // the value being projected
  token::TokenTree replacement;  // `project_replace`'s parameter
  token::TokenTree guard;
  token::TokenTree result;
  token::TokenTree overwrite;      // the type that writes the replacement
  token::TokenTree drop_in_place;  // the type that drops a pinned field
  // An enum field's binding is this prefix and the field's position.
  String binding;
};

struct Context {
  // Parses the arguments and derives everything else from them and the
  // item: the names, the lifetime, the generics and the visibility.
  static token::Result<Context> create(UserType user_type, TypeKind kind,
                                       const token::TokenStream& item);

  UserType user_type;
  ProjectedType projected;
  GeneratedNames names;
  // Whether each field is pinned, in the order the fields are visited
  // (variant by variant for an enum); the checks fill it.
  Vec<bool> pinned;
  // The type of every pinned field, in the same order.
  Vec<const syntax::Node*> pinned_fields;
  TypeKind kind = TypeKind::Struct;
  Maybe<token::SpanId> pinned_drop;
  UnpinMode unpin_mode;
  bool has_project = false;
  bool has_project_ref = false;
  ProjReplace project_replace;
  // The runtime crate's path, `::moorage` unless `crate = path` names it.
  token::TokenStream krate;
};

// The output being built: items the user can name stand before the wrapper
// constant (`outer`), everything else inside it (`inner`).
class GenerateTokens {
 public:
  void extend(bool expose, const token::TokenStream& tokens) {
    (expose ? outer_ : inner_).append(tokens);
  }
  // The whole output: `outer`, then the wrapper constant.
  token::TokenStream into_tokens(const Context& cx) &&;

 private:
  token::TokenStream outer_;
  token::TokenStream inner_;
};

// The derive: the generated items for the struct or enum `input`, or the
// error that rejects it.
token::Result<token::TokenStream> parse_derive(const token::TokenStream& input);

}  // namespace moorage::projection

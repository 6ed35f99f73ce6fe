// The Rust compiler's part in a macro call, for the code that stands in for
// the compiler: moorage-expand, the fuzz support and the tests. Each calls
// the entries its own way (lib/entry.h, the wire, the operations the
// entries wrap); what the compiler does around the calls is here, once.
//
// The core answers in trees and text runs. The compiler lexes the runs of
// an answer as source text that has none behind it, so every token it
// lexes from one, at any depth and both delimiters of every group, stands
// at the call site. Everything else comes back as the core made it: the
// input trees it hands back are the compiler's own.
#pragma once

#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::tools {

// `tokens` with every text run, at any depth, replaced by the trees the
// compiler lexes from it, at the call site. A group that holds runs comes
// back a new group around its realized content, with its own spans; every
// other tree is the very tree it was. An error when a run does not lex,
// naming the run.
token::Result<token::TokenStream> realize_runs(const token::TokenStream& tokens);

// When `item`, what the attribute gave back, carries the internal derive
// (`#[derive(path::__MoorageInternalDerive)]`) among its leading outer
// attributes: the input the compiler hands that derive, `item` without that
// one attribute; the others, the derive's helper attributes among them,
// stay. False when the compiler would not call the derive.
bool derive_input(const token::TokenStream& item, token::TokenStream& input);

// `#[moorage(args)] item` as the compiler expands it.
struct MoorageExpansion {
  // What takes the item's place: the attribute's output, realized.
  token::TokenStream item;
  // Whether the compiler called the derive on it.
  bool derived = false;
  // What the derive made, placed after the item, as the derive made it:
  // realize_runs gives what the compiler makes of it.
  token::TokenStream generated;
};

// The attribute on `args` and `item`, its output realized; then, when that
// output carries the internal derive, the derive on its derive_input.
// `attribute(args, item)` and `derive(input)` make the calls and return a
// token::Result<token::TokenStream>: the macro's output, or an error that
// ends the expansion there.
template <class Attribute, class Derive>
token::Result<MoorageExpansion> expand_moorage(const token::TokenStream& args,
                                               const token::TokenStream& item,
                                               Attribute&& attribute, Derive&& derive) {
  MoorageExpansion out;
  MOORAGE_TRY_ASSIGN(const token::TokenStream made, attribute(args, item));
  MOORAGE_TRY_ASSIGN(out.item, realize_runs(made));
  token::TokenStream input;
  if (!derive_input(out.item, input)) return out;
  out.derived = true;
  MOORAGE_TRY_ASSIGN(out.generated, derive(input));
  return out;
}

}  // namespace moorage::tools

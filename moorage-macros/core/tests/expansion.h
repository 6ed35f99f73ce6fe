// Running the macro entries on test text as the compiler runs them
// (tools/compiler.h): the arguments and the item lexed into one source map
// (`$( ... )` an invisible group, as test sources spell a fragment), the
// derive on what the front end gave back, and every output realized, its
// text runs turned into the trees the compiler makes of them.
#pragma once

#include "base/str.h"
#include "base/string.h"
#include "token/error.h"
#include "token/source_map.h"
#include "token/token_tree.h"

namespace moorage::test {

// The outcome of one expansion over `source`, whose spans are in `spans`.
// The output, when there is one, has its text runs realized.
struct Expansion {
  String source;
  token::SourceMap spans;
  token::Result<token::TokenStream> result = token::Error::at(token::call_site, "not run");

  // The output as `compact` text, or "error: message @ `located text`".
  String text() const;
  // Whether the compact output holds the compact `snippet`.
  bool contains(Str snippet) const;
};

// `#[moorage(args)] item` through the front end alone. The source is
// `args`, a line break, then `item`: the arguments are the tokens of the
// first line, and `args` must be one line.
Expansion expand_front_end(Str args, Str item);

// `#[moorage(args)] item` through the front end and then the derive on the
// front end's output, as the compiler runs them.
Expansion expand_moorage(Str args, Str item);

// The derive alone, on `item` as written.
Expansion expand_derive(Str item);

// `#[pinned_drop(args)] block` through its entry, errors rendered as the
// entry renders them. The source is laid out as for expand_front_end.
Expansion expand_pinned_drop(Str args, Str block);

}  // namespace moorage::test

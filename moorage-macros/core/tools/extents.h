// The check that holds the macro's runs of tokens to the full grammar, for
// the corpus tool and the tests: wherever the macro's grammar takes a type,
// bounds, an expression, a pattern or a block as a run of tokens
// (syntax/skim.cpp), the run must end where the full grammar's construct
// ends.
#pragma once

#include <cstddef>

#include "base/string.h"
#include "base/vec.h"
#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::tools {

struct Mismatch {
  String what;
  token::TokenStream input;
  // What the full grammar took and what the run took; or why one of them
  // has none.
  token::TokenStream expected;
  token::TokenStream actual;
  String reason;
};

// Every struct, enum, union and impl under `root` (a tree of the full
// grammar) parsed again with a grammar that runs both the macro's hooks and
// the full grammar's at each place where the item grammar asks for a
// construct, and compares where they end; mismatches appended. `items`
// counts the items and `runs` the places compared.
void check_extents(const syntax::Node& root, Vec<Mismatch>& out, std::size_t& items,
                   std::size_t& runs);

}  // namespace moorage::tools

// The checks that hold the macro's runs of tokens to the full grammar, for
// the corpus tool and the tests:
//   - the Self rewrite: utils::ReplaceSelf, which reads runs of tokens,
//     against utils::ReplaceReceiver over the full tree, token for token,
//     spans included;
//   - the extents: wherever the macro's grammar takes a type, bounds, an
//     expression, a pattern or a block as a run of tokens (skim.cpp), the
//     run must end where the full grammar's construct ends.
#pragma once

#include <cstddef>

#include "base/string.h"
#include "base/vec.h"
#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::syntax {

// What the macro rewrites, and with which entry of ReplaceSelf: the
// statements of a function body (`stmts`), a type (`type`), bounds
// (`bounds`), an expression (`expr`), a pattern (`pat`), and what the
// macro's item grammar parses with runs inside (`visit`): where clauses,
// generics and signatures.
enum class RewriteUnit { Body, Type, Bounds, Expr, Pat, WhereClause, Generics, Signature };

Str rewrite_unit_name(RewriteUnit unit);

struct Mismatch {
  String what;
  token::TokenStream input;
  // The reference and the macro's result; or why one of them has none.
  token::TokenStream expected;
  token::TokenStream actual;
  String reason;
};

class SelfRewriteCheck {
 public:
  // `self_type`: the tokens of a path type with generic arguments, so that
  // the type form and the expression form differ (`Foo<'a, T>`).
  explicit SelfRewriteCheck(const token::TokenStream& self_type);
  SelfRewriteCheck(const SelfRewriteCheck&) = delete;
  SelfRewriteCheck& operator=(const SelfRewriteCheck&) = delete;
  ~SelfRewriteCheck();

  // `tokens` as `unit`, rewritten by both; false and `out` filled when
  // they differ, or when one of them cannot read the tokens.
  bool check(RewriteUnit unit, const token::TokenStream& tokens, Mismatch& out);

  // Every function body, field type, impl self type, signature, and where
  // clause and generics of an item under `root` (a tree of the full
  // grammar, parsed from lexed tokens), checked; mismatches appended.
  void check_tree(const Node& root, Vec<Mismatch>& out);

  // How many units of each kind check_tree compared.
  std::size_t compared(RewriteUnit unit) const { return counts_[static_cast<int>(unit)]; }

 private:
  struct Impl;
  Impl* impl_;
  std::size_t counts_[8] = {};
};

// Every struct, enum, union and impl under `root` parsed again with a
// grammar that runs both the macro's hooks and the full grammar's at each
// place where the item grammar asks for a construct, and compares where
// they end; mismatches appended. `runs` counts the places compared.
void check_extents(const Node& root, Vec<Mismatch>& out, std::size_t& items, std::size_t& runs);

}  // namespace moorage::syntax

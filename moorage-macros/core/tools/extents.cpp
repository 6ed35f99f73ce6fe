#include "tools/extents.h"

#include "syntax/full/internal.h"
#include "syntax/full/parse_full.h"
#include "syntax/parse.h"
#include "token/keywords.h"

namespace moorage::tools {

using syntax::Error;
using syntax::full_grammar;
using syntax::Grammar;
using syntax::InvisibleScope;
using syntax::macro_grammar;
using syntax::Node;
using syntax::NodeKind;
using syntax::ParseFn;
using syntax::Parser;
using syntax::ParseStream;
using syntax::Result;
using syntax::Status;
using token::TokenStream;

namespace {

TokenStream extents_leaves(const Vec<Node>& leaves) {
  TokenStream out;
  for (const Node& leaf : leaves)
    out.push_back(leaf.token());
  return out;
}

String extents_failure(Str who, const Error& error) {
  String text(who);
  text += ": ";
  text += error.text();
  return text;
}

struct ExtentsRun {
  Vec<Mismatch>* out;
  std::size_t runs = 0;
};

// The comparison of the innermost check_extents; one thread parses.
thread_local ExtentsRun* extents_extents = nullptr;

// What a construct of the item grammar's is followed by when its caller
// keeps it: a trait path and a parameter's pattern are tried, and kept
// only when `for` or `:` follows.
using ExtentsKept = bool (*)(const ParseStream& after);

bool extents_always(const ParseStream&) {
  return true;
}
bool extents_before_for(const ParseStream& after) {
  return after.peek_ident(kw::for_);
}
bool extents_before_colon(const ParseStream& after) {
  return after.peek_punct(":") && !after.peek_punct("::");
}

// The macro's hook on a fork and the full grammar's on `input`, which goes
// on from where the full one ended. The macro's hooks are those of
// macro_grammar(), whatever they are.
Result<Node> extents_compare(ParseStream& input, ParseFn skim, ParseFn full, Str what,
                             ExtentsKept kept = extents_always) {
  ParseStream fork = input.fork();
  Result<Node> run = skim(fork);
  const std::uint32_t from = input.position();
  Result<Node> node = full(input);
  ExtentsRun& extents = *extents_extents;
  // An attempt that neither grammar keeps decides nothing.
  if (!(run.ok() && kept(fork)) && !(node.ok() && kept(input))) return node;
  ++extents.runs;
  if (run.ok() != node.ok() || (node.ok() && fork.position() != input.position())) {
    Mismatch mismatch;
    mismatch.what = "the extent of ";
    mismatch.what += what;
    mismatch.expected = extents_leaves(input.leaves_between(from, input.position()));
    mismatch.actual = extents_leaves(input.leaves_between(from, fork.position()));
    mismatch.input = node.ok() ? mismatch.expected : mismatch.actual;
    if (!run.ok()) mismatch.reason = extents_failure("the run fails", run.error());
    if (!node.ok()) mismatch.reason = extents_failure("the full grammar fails", node.error());
    extents.out->push_back(moorage::move(mismatch));
  }
  return node;
}

// A type; the macro's grammar has no binder hook and takes a where
// predicate's `for<'a>` as part of its type, where the full grammar reads a
// binder and then the type.
Result<Node> extents_full_type(ParseStream& input) {
  if (input.peek_ident(kw::for_) && input.peek_punct("<", 1)) {
    ParseStream fork = input.fork();
    if (!syntax::parse_type(fork).ok()) {
      MOORAGE_TRY(syntax::parse_bound_lifetimes(input));
      return syntax::parse_type(input);
    }
  }
  return full_grammar().type(input);
}

Result<Node> extents_type(ParseStream& input) {
  return extents_compare(input, macro_grammar().type, extents_full_type, "a type");
}
Result<Node> extents_type_no_bounds(ParseStream& input) {
  return extents_compare(input, macro_grammar().type_no_bounds, full_grammar().type_no_bounds,
                         "a type");
}
Result<Node> extents_bounds(ParseStream& input) {
  return extents_compare(input, macro_grammar().bounds, full_grammar().bounds, "bounds");
}
Result<Node> extents_expr(ParseStream& input) {
  return extents_compare(input, macro_grammar().expr, full_grammar().expr, "an expression");
}
Result<Node> extents_expr_no_struct(ParseStream& input) {
  return extents_compare(input, macro_grammar().expr_no_struct, full_grammar().expr_no_struct,
                         "an expression");
}
Result<Node> extents_pat(ParseStream& input) {
  return extents_compare(input, macro_grammar().pat, full_grammar().pat, "a parameter's pattern",
                         extents_before_colon);
}
Result<Node> extents_block(ParseStream& input) {
  return extents_compare(input, macro_grammar().block, full_grammar().block, "a block");
}
Result<Node> extents_trait_path(ParseStream& input) {
  return extents_compare(input, macro_grammar().trait_path, full_grammar().trait_path,
                         "a trait path", extents_before_for);
}
Result<Node> extents_const_arg(ParseStream& input) {
  return extents_compare(input, macro_grammar().const_arg, full_grammar().const_arg,
                         "a const parameter's default");
}

// Both grammars at once; the macro's has no binder hook, so neither has.
const Grammar& extents_grammar() {
  static constexpr Grammar grammar{
      extents_type,
      extents_type_no_bounds,
      extents_bounds,
      extents_expr,
      extents_expr_no_struct,
      extents_pat,
      extents_block,
      extents_trait_path,
      nullptr,
      extents_const_arg,
      nullptr,
  };
  return grammar;
}

}  // namespace

void check_extents(const Node& root, Vec<Mismatch>& out, std::size_t& items, std::size_t& runs) {
  ExtentsRun extents{&out};
  ExtentsRun* const outer = extents_extents;
  extents_extents = &extents;
  Vec<const Node*> stack;
  stack.push_back(&root);
  while (!stack.empty()) {
    const Node& node = *stack.back();
    stack.pop_back();
    ParseFn parse = nullptr;
    if (node.is(NodeKind::ItemStruct) || node.is(NodeKind::ItemEnum) ||
        node.is(NodeKind::ItemUnion)) {
      parse = syntax::parse_derive_input;
    } else if (node.is(NodeKind::ItemImpl)) {
      parse = syntax::parse_item_impl;
    }
    if (parse == nullptr) {
      for (std::size_t i = node.children().size(); i-- > 0;)
        stack.push_back(&node.at(i));
      continue;
    }
    // The items inside this one are compared where its hooks reach them.
    ++items;
    const TokenStream tokens = syntax::to_tokens(node);
    Parser parser(tokens, token::call_site, extents_grammar());
    const InvisibleScope scope(parser.input());
    Result<Node> item = parse(parser.input());
    const Status end = item.ok() ? parser.input().expect_end() : Status(token::Ok{});
    if (!item.ok() || !end.ok()) {
      Mismatch mismatch;
      mismatch.what = "an item read with both grammars";
      mismatch.input = tokens;
      mismatch.reason =
          extents_failure("it does not parse", item.ok() ? end.error() : item.error());
      out.push_back(moorage::move(mismatch));
    }
  }
  runs += extents.runs;
  extents_extents = outer;
}

}  // namespace moorage::tools

/*
 * Runs the macro's grammar and the full grammar over the same tokens and records where they
 * disagree. SelfRewriteCheck::check() rewrites one piece of code with ReplaceSelf and again with
 * ReplaceReceiver over a full parse, then compares the tokens; check_tree() walks a syntax tree
 * and feeds it the pieces found there. check_extents() reparses items with a grammar whose hooks
 * run both parsers from the same position and compare where they stop. Those hooks have no context
 * argument, so they report through the thread-local `differential_extents`, which check_extents()
 * must set before parsing and restore afterwards.
 */
#include "syntax/full/differential.h"

#include "syntax/full/internal.h"
#include "syntax/full/parse_full.h"
#include "syntax/full/replace_receiver.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "token/compare.h"
#include "utils/replace_receiver.h"

namespace moorage::syntax {

using token::TokenStream;
using token::TokenTree;

namespace {

TokenStream differential_leaves(const Vec<Node>& leaves) {
  TokenStream out;
  for (const Node& leaf : leaves)
    out.push_back(leaf.token());
  return out;
}

// A group at any depth counts: the cursor can look through it, and tokens printed from the nodes
// may then lack it.
bool differential_has_invisible(const TokenStream& tokens) {
  for (const TokenTree& tree : tokens) {
    if (tree.is_group(token::Delimiter::None)) return true;
    if (tree.is_group() && differential_has_invisible(tree.stream())) return true;
  }
  return false;
}

String differential_failure(Str who, const Error& error) {
  String text(who);
  text += ": ";
  text += error.text();
  return text;
}

// The inner attributes and statements of a block's content.
Status differential_parse_stmts(ParseStream& input, Vec<Node>& into) {
  MOORAGE_TRY(parse_inner_attributes(input, into));
  return parse_stmts(input, into);
}

// `unit` under the full grammar, its nodes appended to `into`; it must use
// up `tokens`.
Status differential_parse_full(RewriteUnit unit, const TokenStream& tokens, Vec<Node>& into) {
  Parser parser(tokens, token::call_site, full_grammar());
  ParseStream& input = parser.input();
  const InvisibleScope scope(input);
  // Stays null for a body and for bounds, which append their nodes to `into` directly. The other
  // units give a single node, parsed after the switch.
  ParseFn parse = nullptr;
  switch (unit) {
    case RewriteUnit::Body:
      MOORAGE_TRY(differential_parse_stmts(input, into));
      break;
    case RewriteUnit::Bounds:
      MOORAGE_TRY(parse_bounds(input, into));
      break;
    case RewriteUnit::Type:
      parse = parse_type;
      break;
    case RewriteUnit::Expr:
      parse = parse_expr;
      break;
    case RewriteUnit::Pat:
      parse = parse_pat;
      break;
    case RewriteUnit::WhereClause:
      parse = parse_where_clause;
      break;
    case RewriteUnit::Generics:
      parse = parse_generics;
      break;
    case RewriteUnit::Signature:
      parse = parse_signature;
      break;
  }
  if (parse != nullptr) {
    MOORAGE_TRY_ASSIGN(Node node, parse(input));
    into.push_back(moorage::move(node));
  }
  return input.expect_end();
}

// The macro's rewrite of `tokens` as `unit`.
token::Result<TokenStream> differential_replace(const utils::ReplaceSelf& replace, RewriteUnit unit,
                                                const TokenStream& tokens) {
  // Where clauses, generics and signatures are first parsed into a node, with the macro's grammar
  // as parse_all() defaults to it, then rewritten in place by visit() and printed. The other units
  // hand their tokens to ReplaceSelf as they are and return from the switch.
  ParseFn parse = nullptr;
  switch (unit) {
    case RewriteUnit::Body:
      return replace.stmts(tokens);
    case RewriteUnit::Type:
      return replace.type(tokens);
    case RewriteUnit::Bounds:
      return replace.bounds(tokens);
    case RewriteUnit::Expr:
      return replace.expr(tokens);
    case RewriteUnit::Pat:
      return replace.pat(tokens);
    case RewriteUnit::WhereClause:
      parse = parse_where_clause;
      break;
    case RewriteUnit::Generics:
      parse = parse_generics;
      break;
    case RewriteUnit::Signature:
      parse = parse_signature;
      break;
  }
  MOORAGE_TRY_ASSIGN(Node node, parse_all(tokens, parse));
  MOORAGE_TRY(replace.visit(node));
  return to_tokens(node);
}

}  // namespace

// The table is indexed by the enumerator's value, so its order must follow RewriteUnit, and a new
// unit needs a name here.
Str rewrite_unit_name(RewriteUnit unit) {
  static constexpr Str names[] = {"function body", "type",         "bounds",   "expression",
                                  "pattern",       "where clause", "generics", "signature"};
  return names[static_cast<int>(unit)];
}

// The same self type in the two forms the rewrites need: a full syntax node for ReplaceReceiver
// and a SelfType for ReplaceSelf.
struct SelfRewriteCheck::Impl {
  Node self_node;
  utils::SelfType self_type;
};

// `self_type` must parse as a path type under the full grammar, otherwise the check stops here.
// `impl_` is owned by this object and freed in the destructor.
SelfRewriteCheck::SelfRewriteCheck(const TokenStream& self_type) {
  auto node = parse_full(self_type, parse_type);
  moorage::check(node.ok() && node->is(NodeKind::TypePath),
                 "the self type of the check is no path type");
  impl_ = new Impl{*moorage::move(node), utils::SelfType(self_type)};
}

SelfRewriteCheck::~SelfRewriteCheck() {
  delete impl_;
}

// Returns true when both rewrites give the same tokens. `out` is reset and filled on success too,
// so a caller keeps it only on false. A plain difference in the tokens sets no `reason`; the
// failures before it do. The count for the unit goes up on each call, whatever the outcome.
bool SelfRewriteCheck::check(RewriteUnit unit, const TokenStream& tokens, Mismatch& out) {
  ++counts_[static_cast<int>(unit)];
  out = Mismatch{};
  out.what = rewrite_unit_name(unit);
  out.input = tokens;

  Vec<Node> nodes;
  const Status parsed = differential_parse_full(unit, tokens, nodes);
  const utils::ReplaceSelf replace(impl_->self_type);
  token::Result<TokenStream> actual = differential_replace(replace, unit, tokens);
  if (!parsed.ok()) {
    // Input the full grammar refuses is no input of the compiler's.
    out.reason = differential_failure("the full grammar refuses it", parsed.error());
    return false;
  }
  // Every node is visited before apply() carries the edits over to the original tokens, so a body
  // of several statements is rewritten as one unit.
  utils::ReplaceReceiver oracle(impl_->self_node);
  for (Node& node : nodes)
    oracle.visit(node);
  out.expected = oracle.apply(tokens);
  // Where the tree kept every group, its edits and the rewritten tree are
  // the same tokens.
  if (!differential_has_invisible(tokens)) {
    TokenStream printed;
    for (const Node& node : nodes)
      print(node, printed);
    if (token::first_difference(out.expected, printed).kind != token::TreeDifference::None) {
      out.actual = moorage::move(printed);
      out.reason = "the reference's edits differ from its tree";
      return false;
    }
  }
  // Tested after `out.expected` is set, so that a report of a failing ReplaceSelf still shows what
  // the reference produced.
  if (!actual.ok()) {
    out.reason = differential_failure("ReplaceSelf fails", actual.error());
    return false;
  }
  out.actual = *moorage::move(actual);
  return token::first_difference(out.expected, out.actual).kind == token::TreeDifference::None;
}

// Walks the tree with an explicit stack. The parent is stored beside each node because generics
// and where clauses are treated differently inside a signature.
void SelfRewriteCheck::check_tree(const Node& root, Vec<Mismatch>& out) {
  struct Entry {
    const Node* node;
    const Node* parent;
  };
  Vec<Entry> stack;
  stack.push_back(Entry{&root, nullptr});
  Mismatch mismatch;
  // One Mismatch serves all units: check() assigns a fresh value at its start, so moving from it
  // here is harmless.
  const auto run = [&](RewriteUnit unit, const TokenStream& tokens) {
    if (!check(unit, tokens, mismatch)) out.push_back(moorage::move(mismatch));
  };
  while (!stack.empty()) {
    const Entry entry = stack.back();
    stack.pop_back();
    const Node& node = *entry.node;
    // A signature is checked as one unit together with its generics and where clause, so these are
    // run on their own only under another parent, such as a struct or an impl.
    const bool in_signature = entry.parent != nullptr && entry.parent->is(NodeKind::Signature);
    switch (node.kind()) {
      case NodeKind::ItemFn:
      case NodeKind::TraitItemFn:
        // A function without a block, such as a required trait method, has no body to check. The
        // block's first child holds its group, and the unit is the content of that group without
        // the delimiters.
        if (const Node* block = node.child(NodeKind::Block)) {
          run(RewriteUnit::Body, block->at(0).token().stream());
        }
        break;
      case NodeKind::Field:
        run(RewriteUnit::Type, to_tokens(FieldView(node).ty()));
        break;
      case NodeKind::ItemImpl: {
        const Node* where = node.child(NodeKind::WhereClause);
        // The self type is found by position, as the child directly before the where clause.
        // Starting at 1 keeps `i - 1` in range, and a null `where` matches no child.
        for (std::size_t i = 1; i < node.children().size(); ++i) {
          if (&node.at(i) == where) run(RewriteUnit::Type, to_tokens(node.at(i - 1)));
        }
        break;
      }
      case NodeKind::Signature:
        run(RewriteUnit::Signature, to_tokens(node));
        break;
      case NodeKind::WhereClause:
        if (!in_signature && !node.empty()) run(RewriteUnit::WhereClause, to_tokens(node));
        break;
      case NodeKind::Generics:
        if (!in_signature && !node.empty()) run(RewriteUnit::Generics, to_tokens(node));
        break;
      default:
        break;
    }
    // Pushed in reverse so that children are popped in source order. Nodes just checked are
    // descended into as well, so a function nested in a body is also checked by itself.
    for (std::size_t i = node.children().size(); i-- > 0;)
      stack.push_back(Entry{&node.at(i), &node});
  }
}

// ---- extents --------------------------------------------------------------------

namespace {

// `out` is borrowed from the caller of check_extents(); `runs` counts the comparisons that at
// least one grammar kept.
struct DifferentialExtents {
  Vec<Mismatch>* out;
  std::size_t runs = 0;
};

// The comparison of the innermost check_extents; one thread parses.
thread_local DifferentialExtents* differential_extents = nullptr;

// What a construct of the item grammar's is followed by when its caller
// keeps it: a trait path and a parameter's pattern are tried, and kept
// only when `for` or `:` follows.
using DifferentialKept = bool (*)(const ParseStream& after);

bool differential_always(const ParseStream&) {
  return true;
}
bool differential_before_for(const ParseStream& after) {
  return after.peek_ident("for");
}
// peek_punct(":") is also true at the first half of `::`, which would continue a path and not end
// a pattern.
bool differential_before_colon(const ParseStream& after) {
  return after.peek_punct(":") && !after.peek_punct("::");
}

// The macro's hook on a fork and the full grammar's on `input`, which goes
// on from where the full one ended. The macro's hooks are those of
// macro_grammar(), whatever they are.
Result<Node> differential_compare(ParseStream& input, ParseFn skim, ParseFn full, Str what,
                                  DifferentialKept kept = differential_always) {
  // The run moves only the fork, so `input` is still at the start when the full grammar reads it.
  // For `Vec<u8>, x` the trees are `Vec` 0, `<` 1, `u8` 2, `>` 3 and `,` 4: both should stop at 4,
  // and a run that stopped at 3 would be reported with `Vec<u8` as its actual extent.
  ParseStream fork = input.fork();
  Result<Node> run = skim(fork);
  const std::uint32_t from = input.position();
  Result<Node> node = full(input);
  // Set only while check_extents() runs, so these hooks cannot be used outside it.
  DifferentialExtents& extents = *differential_extents;
  // An attempt that neither grammar keeps decides nothing.
  if (!(run.ok() && kept(fork)) && !(node.ok() && kept(input))) return node;
  ++extents.runs;
  // Either one grammar accepts and the other fails, or both accept and end at different positions.
  // Both failing was already returned above.
  if (run.ok() != node.ok() || (node.ok() && fork.position() != input.position())) {
    Mismatch mismatch;
    mismatch.what = "the extent of ";
    mismatch.what += what;
    mismatch.expected = differential_leaves(input.leaves_between(from, input.position()));
    mismatch.actual = differential_leaves(input.leaves_between(from, fork.position()));
    // The full grammar's extent is shown as the input if it parsed; otherwise the run's is, being
    // the one that succeeded.
    mismatch.input = node.ok() ? mismatch.expected : mismatch.actual;
    if (!run.ok()) mismatch.reason = differential_failure("the run fails", run.error());
    if (!node.ok()) mismatch.reason = differential_failure("the full grammar fails", node.error());
    extents.out->push_back(moorage::move(mismatch));
  }
  // Returned even after a mismatch, so the surrounding parse goes on and can record further ones.
  return node;
}

// A type; the macro's grammar has no binder hook and takes a where
// predicate's `for<'a>` as part of its type, where the full grammar reads a
// binder and then the type.
Result<Node> differential_full_type(ParseStream& input) {
  // A function pointer type such as `for<'a> fn(&'a u8)` begins like a binder, so the whole is
  // tried as a type on a fork first. Only if that fails is the binder read separately. Its node is
  // dropped, but the cursor has passed it, and the comparison is of positions.
  if (input.peek_ident("for") && input.peek_punct("<", 1)) {
    ParseStream fork = input.fork();
    if (!parse_type(fork).ok()) {
      MOORAGE_TRY(parse_bound_lifetimes(input));
      return parse_type(input);
    }
  }
  return full_grammar().type(input);
}

// A ParseFn takes nothing but the stream, so each hook needs a function of its own that names the
// pair to compare.
Result<Node> differential_type(ParseStream& input) {
  return differential_compare(input, macro_grammar().type, differential_full_type, "a type");
}
Result<Node> differential_type_no_bounds(ParseStream& input) {
  return differential_compare(input, macro_grammar().type_no_bounds, full_grammar().type_no_bounds,
                              "a type");
}
Result<Node> differential_bounds(ParseStream& input) {
  return differential_compare(input, macro_grammar().bounds, full_grammar().bounds, "bounds");
}
Result<Node> differential_expr(ParseStream& input) {
  return differential_compare(input, macro_grammar().expr, full_grammar().expr, "an expression");
}
Result<Node> differential_expr_no_struct(ParseStream& input) {
  return differential_compare(input, macro_grammar().expr_no_struct, full_grammar().expr_no_struct,
                              "an expression");
}
Result<Node> differential_pat(ParseStream& input) {
  return differential_compare(input, macro_grammar().pat, full_grammar().pat,
                              "a parameter's pattern", differential_before_colon);
}
Result<Node> differential_block(ParseStream& input) {
  return differential_compare(input, macro_grammar().block, full_grammar().block, "a block");
}
Result<Node> differential_trait_path(ParseStream& input) {
  return differential_compare(input, macro_grammar().trait_path, full_grammar().trait_path,
                              "a trait path", differential_before_for);
}
Result<Node> differential_const_arg(ParseStream& input) {
  return differential_compare(input, macro_grammar().const_arg, full_grammar().const_arg,
                              "a const parameter's default");
}

// Both grammars at once; the macro's has no binder hook, so neither has.
const Grammar& differential_grammar() {
  // The initializers are positional and must follow the field order of Grammar; the null one is
  // `binder`.
  static constexpr Grammar grammar{
      differential_type,      differential_type_no_bounds, differential_bounds,
      differential_expr,      differential_expr_no_struct, differential_pat,
      differential_block,     differential_trait_path,     nullptr,
      differential_const_arg,
  };
  return grammar;
}

}  // namespace

// Adds to `items` and `runs` without resetting them, so a caller can total several trees.
void check_extents(const Node& root, Vec<Mismatch>& out, std::size_t& items, std::size_t& runs) {
  DifferentialExtents extents{&out};
  // `extents` lives in this call's frame, so the previous pointer has to be back in place before
  // returning. The loop has no early return that would skip the restore.
  DifferentialExtents* const outer = differential_extents;
  differential_extents = &extents;
  Vec<const Node*> stack;
  stack.push_back(&root);
  while (!stack.empty()) {
    const Node& node = *stack.back();
    stack.pop_back();
    ParseFn parse = nullptr;
    if (node.is(NodeKind::ItemStruct) || node.is(NodeKind::ItemEnum) ||
        node.is(NodeKind::ItemUnion)) {
      parse = parse_derive_input;
    } else if (node.is(NodeKind::ItemImpl)) {
      parse = parse_item_impl;
    }
    if (parse == nullptr) {
      for (std::size_t i = node.children().size(); i-- > 0;)
        stack.push_back(&node.at(i));
      continue;
    }
    // The items inside this one are compared where its hooks reach them.
    ++items;
    // The item is printed and parsed afresh, because the hooks act only during a parse. `tokens`
    // must outlive the parser, whose buffer points into it.
    const TokenStream tokens = to_tokens(node);
    Parser parser(tokens, token::call_site, differential_grammar());
    const InvisibleScope scope(parser.input());
    Result<Node> item = parse(parser.input());
    // The end is checked only if the item parsed. Otherwise the item's own error is the one to
    // report, and this status stays ok.
    const Status end = item.ok() ? parser.input().expect_end() : Status(token::Ok{});
    if (!item.ok() || !end.ok()) {
      Mismatch mismatch;
      mismatch.what = "an item read with both grammars";
      mismatch.input = tokens;
      mismatch.reason =
          differential_failure("it does not parse", item.ok() ? end.error() : item.error());
      out.push_back(moorage::move(mismatch));
    }
  }
  runs += extents.runs;
  differential_extents = outer;
}

}  // namespace moorage::syntax

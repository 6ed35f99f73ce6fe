// The macro's Grammar: types, bounds, expressions, patterns and blocks as
// runs of tokens.
//
// The macro copies these constructs and rewrites `Self` in them, but it
// never needs their inner structure, so it only finds where each one ends:
// at the first token, outside every group and every `<...>` list, that
// cannot continue it. Inside a type `<` and `>` always pair up (anything
// that compares is inside a group), so a type's extent is exact. In an
// expression they compare, and only a turbofish `::<` opens a list.
#include "syntax/parse.h"
#include "token/keywords.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenTree;

namespace {

enum class SkimAngles { All, Turbofish };

struct SkimStops {
  SkimAngles angles;
  bool comma;     // `,`
  bool eq;        // `=` on its own or starting `=>`
  bool colon;     // `:` that is not half of `::`
  bool brace;     // a `{ ... }` group
  bool where;     // the keyword `where`
  bool impl_for;  // `for` not followed by `<`: the end of a trait path in `impl`
  // Any `for` but a binder that starts a return type: a trait path in
  // `impl` ends there even before `<`, as in `impl Tr for <T as U>::X`.
  bool trait_for = false;
};

// Consumes the run and returns its end position; `depth` counts the open
// `<` lists. A `>` with no open list belongs to whoever surrounds the run.
std::uint32_t skim_run(ParseStream& input, const SkimStops& stops) {
  std::size_t depth = 0;
  bool after_path_sep = false;
  bool after_arrow = false;
  for (;;) {
    const TokenTree* tree = input.peek();
    if (tree == nullptr) break;
    if (depth == 0) {
      if (tree->is_punct(',') && stops.comma) break;
      if (tree->is_punct(';')) break;
      if (tree->is_punct('=') && stops.eq) break;
      if (tree->is_punct('|') && stops.angles == SkimAngles::All) break;
      if (tree->is_punct(':') && !input.peek_punct("::") && stops.colon) break;
      if (tree->is_group(Delimiter::Brace) && stops.brace) break;
      if (tree->is_ident(kw::where) && stops.where) break;
      if (tree->is_ident(kw::for_) && stops.impl_for && !input.peek_punct("<", 1)) break;
      if (tree->is_ident(kw::for_) && stops.trait_for && !after_arrow) break;
      if (tree->is_punct('>') && stops.angles == SkimAngles::All) break;
    }
    if (input.peek_punct("->")) {
      input.advance();
      input.advance();
      after_path_sep = false;
      after_arrow = true;
      continue;
    }
    after_arrow = false;
    if (input.peek_punct("::")) {
      input.advance();
      input.advance();
      after_path_sep = true;
      continue;
    }
    if (tree->is_punct('<') && (stops.angles == SkimAngles::All || after_path_sep || depth > 0)) {
      ++depth;
    } else if (tree->is_punct('>') && depth > 0) {
      --depth;
    }
    after_path_sep = false;
    input.advance();
  }
  return input.position();
}

Result<Node> skim_into(ParseStream& input, NodeKind kind, const SkimStops& stops, Str what) {
  const std::uint32_t from = input.position();
  const std::uint32_t to = skim_run(input, stops);
  if (to == from) return input.error_expected(what);
  Node node(kind);
  node.children() = input.leaves_between(from, to);
  return node;
}

}  // namespace

Result<Node> skim_type(ParseStream& input) {
  return skim_into(input, NodeKind::TypeTokens,
                   SkimStops{SkimAngles::All, true, true, true, true, true, true}, "type");
}

Result<Node> skim_trait_path(ParseStream& input) {
  SkimStops stops{SkimAngles::All, true, true, true, true, true, true};
  stops.trait_for = true;
  return skim_into(input, NodeKind::TypeTokens, stops, "trait");
}

Result<Node> skim_bounds(ParseStream& input) {
  return skim_into(input, NodeKind::BoundsTokens,
                   SkimStops{SkimAngles::All, true, true, false, true, true, false}, "bounds");
}

Result<Node> skim_expr(ParseStream& input) {
  return skim_into(input, NodeKind::ExprTokens,
                   SkimStops{SkimAngles::Turbofish, true, false, false, false, false, false},
                   "expression");
}

Result<Node> skim_pat(ParseStream& input) {
  return skim_into(input, NodeKind::PatTokens,
                   SkimStops{SkimAngles::Turbofish, true, true, true, false, false, false},
                   "pattern");
}

Result<Node> skim_const_arg(ParseStream& input) {
  if (!input.peek_group(Delimiter::Brace)) return skim_type(input);
  Node arg(NodeKind::ExprTokens);
  arg.children().push_back(input.leaf());
  return arg;
}

Result<Node> skim_block(ParseStream& input) {
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  Node block(NodeKind::Block);
  block.children().push_back(input.leaf());
  return block;
}

const Grammar& macro_grammar() {
  static constexpr Grammar grammar{
      skim_type,  skim_type,       skim_bounds, skim_expr,      skim_expr, skim_pat,
      skim_block, skim_trait_path, nullptr,     skim_const_arg, nullptr,
  };
  return grammar;
}

}  // namespace moorage::syntax

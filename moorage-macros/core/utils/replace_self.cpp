#include "utils/replace_self.h"

#include "syntax/cursor.h"
#include "syntax/views.h"
#include "token/keywords.h"

namespace moorage::utils {

using syntax::Node;
using syntax::NodeKind;
using syntax::ParseStream;
using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

// ---- the self type ----------------------------------------------------------

SelfType::SelfType(TokenStream tokens) : tokens_(moorage::move(tokens)) {}

TokenStream SelfType::type_form(SpanId span) const {
  TokenStream out;
  out.reserve(tokens_.size());
  for (const TokenTree& tree : tokens_)
    out.push_back(tree.with_span(span));
  return out;
}

TokenStream SelfType::expr_form(SpanId span) const {
  TokenStream out;
  std::size_t angles = 0;
  for (std::size_t i = 0; i < tokens_.size(); ++i) {
    const TokenTree& tree = tokens_[i];
    // A list of generic arguments right after a segment's name gets its
    // `::`.
    if (tree.is_punct('<') && angles == 0 && i > 0 && tokens_[i - 1].is_ident()) {
      out.push_back(TokenTree::punct(':', Spacing::Joint, span));
      out.push_back(TokenTree::punct(':', Spacing::Alone, span));
    }
    if (tree.is_punct('<')) ++angles;
    if (tree.is_punct('>') && angles > 0) --angles;
    out.push_back(tree.with_span(span));
  }
  return out;
}

namespace {

// ---- what a run holds ----------------------------------------------------------

// Whether `tokens` hold a `Self` anywhere, or (`fragments`) an invisible group.
bool replace_holds(const TokenStream& tokens, bool fragments) {
  for (const TokenTree& tree : tokens) {
    if (tree.is_ident(kw::self_type)) return true;
    if (tree.is_group()) {
      if (fragments && tree.delimiter() == Delimiter::None) return true;
      if (replace_holds(tree.stream(), fragments)) return true;
    }
  }
  return false;
}

// Whether `tokens` read as one atom wherever they stand, so that losing
// their grouping cannot change what surrounds them: one tree, a lifetime,
// or a path (`::`-separated names, each with generic arguments or none).
bool replace_is_atom(const TokenStream& tokens) {
  syntax::Parser parser(tokens);
  ParseStream& input = parser.input();
  if (input.peek(1) == nullptr) return true;
  if (input.peek_lifetime() && input.peek(2) == nullptr) return true;
  Vec<Node> seen;
  input.eat_punct("::", seen);
  if (input.peek() == nullptr || !input.peek()->is_ident()) return false;
  input.advance();
  bool after_separator = false;
  while (!input.empty()) {
    if (input.eat_punct("::", seen)) {
      after_separator = true;
      continue;
    }
    if (after_separator && input.peek()->is_ident()) {
      input.advance();
      after_separator = false;
      continue;
    }
    after_separator = false;
    if (!input.eat_punct("<", seen)) return false;
    // Generic arguments: everything up to the matching `>`.
    std::size_t angles = 1;
    while (angles > 0) {
      if (input.empty()) return false;
      if (input.eat_punct("->", seen)) continue;
      const TokenTree& tree = input.advance();
      if (tree.is_punct('<')) ++angles;
      if (tree.is_punct('>')) --angles;
    }
  }
  return true;
}

// Whether a fragment's content reads as an expression rather than a type,
// where either may stand (a generic argument).
bool replace_looks_like_expr(const TokenStream& tokens) {
  if (tokens.empty()) return false;
  const TokenTree& first = tokens[0];
  if (first.is_punct('-') || first.is_punct('!') || first.is_group(Delimiter::Brace)) return true;
  // A literal, or an operator no type writes, among its top-level trees.
  for (const TokenTree& tree : tokens) {
    if (tree.is_literal()) return true;
    if (tree.is_punct() && !tree.is_punct('+') && !tree.is_punct(':') && !tree.is_punct('<') &&
        !tree.is_punct('>') && !tree.is_punct('&') && !tree.is_punct('\'') && !tree.is_punct(',') &&
        !tree.is_punct('*') && !tree.is_punct('-') && !tree.is_punct('=') && !tree.is_punct('?') &&
        !tree.is_punct('!')) {
      return true;
    }
  }
  return false;
}

// An item that brings a `Self` of its own.
bool replace_starts_item(const TokenTree& tree) {
  return tree.is_ident(kw::impl) || tree.is_ident(kw::trait) || tree.is_ident(kw::struct_) ||
         tree.is_ident(kw::enum_) || tree.is_ident(kw::union_);
}

// A statement that parentheses cannot hold.
bool replace_starts_statement(const TokenStream& tokens) {
  if (tokens.empty()) return false;
  const TokenTree& first = tokens[0];
  return first.is_ident(kw::let) || first.is_punct('#') || replace_starts_item(first) ||
         first.is_ident(kw::fn) || first.is_ident(kw::mod) || first.is_ident(kw::use) ||
         first.is_ident(kw::static_) || first.is_ident(kw::const_) || first.is_ident(kw::extern_);
}

// ---- the walk ------------------------------------------------------------------

struct ReplaceState {
  const SelfType* self_ty;
  std::size_t depth = 0;
};

class ReplaceWalk {
 public:
  // `regroup`: whether fragments get real delimiters; not in a macro's
  // tokens, which are the macro's to read.
  ReplaceWalk(ReplaceState& state, Slot slot, bool regroup = true)
      : state_(&state), slot_(slot), regroup_(regroup) {}

  // The trees of `in` (one level), rewritten into `out`; whether anything
  // changed.
  token::Status run(ParseStream& in, TokenStream& out);
  bool changed() const { return changed_; }

 private:
  bool types() const { return slot_ == Slot::Type || slot_ == Slot::Bounds; }
  token::Status fragment(ParseStream& in, bool whole, TokenStream& out);
  token::Status group(const TokenTree& tree, TokenStream& out);
  void self_path(const TokenTree& self, const ParseStream& in, TokenStream& out);
  // Copies an item nested in the run, which keeps its own `Self`, through
  // its body.
  void nested_item(ParseStream& in, TokenStream& out);

  ReplaceState* state_;
  Slot slot_;
  bool regroup_;
  bool changed_ = false;
  // Open `<` lists of a type: inside one, a fragment is a generic argument.
  std::size_t angles_ = 0;
};

// The rewrite of a group's content, read as `slot`; the content itself when
// nothing changed.
token::Result<TokenStream> replace_content(ReplaceState& state, const TokenStream& content,
                                           Slot slot, SpanId at, bool regroup, bool& changed) {
  if (++state.depth > syntax::max_parse_depth) return token::Error::too_deep(at);
  syntax::Parser parser(content);
  ReplaceWalk walk(state, slot, regroup);
  TokenStream out;
  token::Status status = walk.run(parser.input(), out);
  --state.depth;
  MOORAGE_TRY(moorage::move(status));
  changed = walk.changed();
  return changed ? out : content;
}

token::Status ReplaceWalk::run(ParseStream& in, TokenStream& out) {
  const bool alone = in.peek_invisible() != nullptr && [&] {
    ParseStream ahead = in.fork();
    ahead.enter_invisible();
    return ahead.empty();
  }();
  // Whether the last tree was a path's `::`: `::Self` is no `Self` of ours.
  bool after_separator = false;
  while (!in.empty()) {
    if (in.peek_invisible() != nullptr) {
      if (regroup_) {
        MOORAGE_TRY(fragment(in, alone, out));
      } else {
        const TokenTree& group = *in.peek_invisible();
        ParseStream inner = in.enter_invisible();
        MOORAGE_TRY(this->group(group, out));
        (void)inner;
      }
      after_separator = false;
      continue;
    }
    const bool separator = in.peek_punct("::");
    const TokenTree& tree = in.advance();
    if (tree.is_ident(kw::self_type) && state_->self_ty != nullptr && !after_separator) {
      self_path(tree, in, out);
    } else if (tree.is_group()) {
      MOORAGE_TRY(group(tree, out));
    } else if (tree.is_ident() && replace_starts_item(tree) && !types()) {
      out.push_back(tree);
      nested_item(in, out);
    } else if (tree.is_ident() && in.peek_punct("!") && in.peek(1) != nullptr &&
               in.peek(1)->is_group()) {
      // A macro call: its tokens are the macro's to read. Only `Self` is
      // spelled out in them, in the form every position takes.
      out.push_back(tree);
      out.push_back(in.advance());
      const TokenTree& args = in.advance();
      if (state_->self_ty != nullptr && replace_holds(args.stream(), false)) {
        bool changed = false;
        MOORAGE_TRY_ASSIGN(TokenStream content, replace_content(*state_, args.stream(), Slot::Expr,
                                                                args.span_open(), false, changed));
        out.push_back(TokenTree::group(args.delimiter(), moorage::move(content), args.span(),
                                       args.span_open(), args.span_close()));
        changed_ = true;
      } else {
        out.push_back(args);
      }
    } else {
      // Generic arguments nest without groups; past the limit they are
      // refused as deep groups are.
      if (types() && tree.is_punct('<') && ++angles_ > syntax::max_parse_depth) {
        return token::Error::too_deep(tree.span());
      }
      if (types() && tree.is_punct('>') && angles_ > 0) --angles_;
      // In `[T; N]` the length is an expression.
      if (slot_ == Slot::Type && tree.is_punct(';') && angles_ == 0) slot_ = Slot::Expr;
      out.push_back(tree);
      if (separator) {
        out.push_back(in.advance());
      } else if (tree.is_punct('-') && tree.spacing() == Spacing::Joint && in.peek_punct(">")) {
        // `->` in a `Fn(A) -> B` bound closes no `<`.
        out.push_back(in.advance());
      }
    }
    after_separator = separator;
  }
  return token::Ok{};
}

token::Status ReplaceWalk::fragment(ParseStream& in, bool whole, TokenStream& out) {
  const TokenTree& group = *in.peek_invisible();
  ParseStream inner = in.enter_invisible();
  // The content is what the fragment's kind says; within a type, an
  // argument of a `<` list may be a const expression too.
  TokenStream content;
  const Slot slot = slot_;
  bool changed = false;
  {
    if (++state_->depth > syntax::max_parse_depth) return token::Error::too_deep(group.span());
    ReplaceWalk walk(*state_, slot);
    token::Status status = walk.run(inner, content);
    --state_->depth;
    MOORAGE_TRY(moorage::move(status));
    changed = walk.changed();
  }
  // One atom, or a whole type or expression by itself: the content reads
  // the same without the group, and the group itself goes back as it came
  // when nothing inside changed.
  if (replace_is_atom(content) || (whole && slot != Slot::ConstArg)) {
    if (changed) {
      out.append(content);
      changed_ = true;
    } else {
      out.push_back(group);
    }
    return token::Ok{};
  }
  changed_ = true;
  Delimiter delimiter = Delimiter::Parenthesis;
  if (slot == Slot::ConstArg || (types() && angles_ > 0 && replace_looks_like_expr(content))) {
    delimiter = Delimiter::Brace;
  } else if ((types() && angles_ > 0) ||
             (slot == Slot::Expr && replace_starts_statement(content))) {
    // A type among generic arguments needs no grouping: `,` and `>` end
    // it; and a statement can have none.
    out.append(content);
    return token::Ok{};
  }
  out.push_back(TokenTree::group(delimiter, moorage::move(content), token::call_site));
  return token::Ok{};
}

token::Status ReplaceWalk::group(const TokenTree& tree, TokenStream& out) {
  // A group handed back whole keeps everything inside as it came, the
  // grouping of fragments included; only a `Self` inside makes it new.
  if (state_->self_ty == nullptr || !replace_holds(tree.stream(), false)) {
    out.push_back(tree);
    return token::Ok{};
  }
  Slot slot = Slot::Expr;
  if (types() && tree.delimiter() != Delimiter::Brace) slot = Slot::Type;
  bool changed = false;
  MOORAGE_TRY_ASSIGN(TokenStream content, replace_content(*state_, tree.stream(), slot,
                                                          tree.span_open(), regroup_, changed));
  out.push_back(TokenTree::group(tree.delimiter(), moorage::move(content), tree.span(),
                                 tree.span_open(), tree.span_close()));
  changed_ = true;
  return token::Ok{};
}

void ReplaceWalk::self_path(const TokenTree& self, const ParseStream& in, TokenStream& out) {
  const SpanId span = self.span();
  const bool path = in.peek_punct("::");
  if (!types()) {
    out.append(state_->self_ty->expr_form(span));
  } else if (path) {
    out.push_back(TokenTree::punct('<', Spacing::Alone, span));
    out.append(state_->self_ty->type_form(span));
    out.push_back(TokenTree::punct('>', Spacing::Alone, span));
  } else {
    out.append(state_->self_ty->type_form(span));
  }
  changed_ = true;
}

void ReplaceWalk::nested_item(ParseStream& in, TokenStream& out) {
  while (!in.empty()) {
    if (in.peek_invisible() != nullptr) {
      out.push_back(*in.peek_invisible());
      in.enter_invisible();
      continue;
    }
    const TokenTree& tree = in.advance();
    out.push_back(tree);
    if (tree.is_group(Delimiter::Brace) || tree.is_punct(';')) return;
  }
}

// The trees of a run node's leaves.
TokenStream replace_leaves(const Node& node) {
  TokenStream out;
  for (const Node& child : node.children())
    syntax::print(child, out);
  return out;
}

void replace_set_leaves(Node& node, const TokenStream& tokens) {
  Vec<Node>& children = node.children();
  children.clear();
  for (const TokenTree& tree : tokens)
    children.push_back(Node::leaf(tree));
}

}  // namespace

token::Result<TokenStream> ReplaceSelf::run(const TokenStream& tokens, Slot slot) const {
  ReplaceState state{self_ty_};
  syntax::Parser parser(tokens);
  ReplaceWalk walk(state, slot);
  TokenStream out;
  MOORAGE_TRY(walk.run(parser.input(), out));
  return walk.changed() ? out : tokens;
}

token::Status ReplaceSelf::visit(Node& node) const {
  Slot slot = Slot::Type;
  switch (node.kind()) {
    case NodeKind::TypeTokens:
      break;
    case NodeKind::BoundsTokens:
      slot = Slot::Bounds;
      break;
    case NodeKind::ExprTokens:
      slot = Slot::Expr;
      break;
    case NodeKind::ConstParam: {
      // The default after `=` is a const argument, whatever run holds it.
      bool after_eq = false;
      for (Node& child : node.children()) {
        if (after_eq && !child.is_leaf()) {
          const TokenStream before = replace_leaves(child);
          MOORAGE_TRY_ASSIGN(const TokenStream after, run(before, Slot::ConstArg));
          if (!after.same_input_trees(before)) replace_set_leaves(child, after);
        } else {
          MOORAGE_TRY(visit(child));
        }
        if (child.is_punct('=')) after_eq = true;
      }
      return token::Ok{};
    }
    case NodeKind::Attribute:
    case NodeKind::Visibility:
    case NodeKind::Lifetime:
    case NodeKind::Token:
      return token::Ok{};
    default:
      for (Node& child : node.children())
        MOORAGE_TRY(visit(child));
      return token::Ok{};
  }
  const TokenStream before = replace_leaves(node);
  MOORAGE_TRY_ASSIGN(const TokenStream after, run(before, slot));
  if (!after.same_input_trees(before)) replace_set_leaves(node, after);
  return token::Ok{};
}

}  // namespace moorage::utils

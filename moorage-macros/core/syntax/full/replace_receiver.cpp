/*
 * Rewrites a syntax tree in place so that `Self` becomes the self type and `self` becomes
 * `__self`, and can repeat the same rewrites on plain tokens. visit picks the form by node kind: a
 * type, a qualified `<S>` or an expression path. Macro groups stay unparsed, so they go through
 * visit_token_stream instead. Both routes store their rewrites in edits_, keyed by the span of the
 * replaced identifier. apply looks identifiers up there, so it has an effect only after visit, and
 * on tokens that still carry those spans.
 */
#include "syntax/full/replace_receiver.h"

#include "syntax/full/parse_full.h"
#include "syntax/views.h"

namespace moorage::utils {

using syntax::Node;
using syntax::NodeKind;
using syntax::PathView;
using token::Spacing;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

namespace {

// visit does not descend into these kinds, even when one is the node it is first called on. To
// rewrite the contents of such an item, a caller must pass in its parts.
bool receiver_is_item(const Node& node) {
  switch (node.kind()) {
    case NodeKind::ItemStruct:
    case NodeKind::ItemEnum:
    case NodeKind::ItemUnion:
    case NodeKind::ItemImpl:
    case NodeKind::ItemFn:
    case NodeKind::ItemMacro:
    case NodeKind::ItemMod:
    case NodeKind::ItemTrait:
    case NodeKind::ItemConst:
    case NodeKind::ItemStatic:
    case NodeKind::ItemVerbatim:
      return true;
    default:
      return false;
  }
}

TokenTree receiver_punct(char ch, Spacing spacing, SpanId span) {
  return TokenTree::punct(ch, spacing, span);
}

// Each top-level tree of `tokens` at `span`; trees inside groups keep theirs.
TokenStream receiver_respan(const TokenStream& tokens, SpanId span) {
  // Angle brackets are punctuation, not groups: all four trees of `Foo<T>` take the new span,
  // while of `(A, B)` just the group does.
  TokenStream out;
  for (const TokenTree& tree : tokens)
    out.push_back(tree.with_span(span));
  return out;
}

// A path starts with the bare identifier `Self`: no leading `::`, and no
// arguments on that segment.
const Node* receiver_leading_self(const Node& path) {
  const PathView view(path);
  if (view.has_leading_colon()) return nullptr;
  const Vec<const Node*> segments = view.segments();
  if (segments.empty()) return nullptr;
  const Node& first = *segments[0];
  if (!syntax::segment_ident(first).is_ident("Self")) return nullptr;
  if (syntax::segment_arguments(first) != nullptr) return nullptr;
  return &first;
}

// The leaf of the last group kept unparsed in a macro node: the tokens a
// macro invocation hands its macro.
Node* receiver_macro_group(Node& macro) {
  Vec<Node>& children = macro.children();
  for (std::size_t i = children.size(); i-- > 0;) {
    if (children[i].is_leaf() && children[i].token().is_group()) return &children[i];
  }
  return nullptr;
}

// Searches at any depth, so `{ a { fn } }` counts as much as a bare `fn`.
bool receiver_contains_fn(const TokenStream& tokens) {
  for (const TokenTree& tree : tokens) {
    if (tree.is_ident("fn")) return true;
    if (tree.is_group() && receiver_contains_fn(tree.stream())) return true;
  }
  return false;
}

}  // namespace

// Goes through tokens and back to a node, so each call yields a fresh tree that the caller may
// take apart, placed at the span of the `Self` it replaces. The self type must survive this round
// trip or the check fails.
Node ReplaceReceiver::self_ty(SpanId span) const {
  const TokenStream tokens = receiver_respan(syntax::to_tokens(*self_ty_), span);
  auto parsed = syntax::parse_full(tokens, syntax::parse_type);
  check(parsed.ok(), "the self type does not parse as a type");
  return *moorage::move(parsed);
}

// The span is all that apply has to find an edit by, so one span holds one edit. `drop` counts the
// non-group tokens after the identifier that apply leaves out.
void ReplaceReceiver::record(SpanId at, TokenStream replacement, std::size_t drop) {
  check(edits_.count(at) == 0, "two rewrites of tokens at one span");
  edits_[at] = Edit{moorage::move(replacement), drop};
}

void ReplaceReceiver::visit(Node& node) {
  switch (node.kind()) {
    case NodeKind::TypePath: {
      const bool has_qself = node.child(NodeKind::QSelf) != nullptr;
      const Node* path = node.child(NodeKind::Path);
      if (!has_qself && path != nullptr && PathView(*path).is_ident("Self")) {
        const SpanId span = PathView(*path).get_ident()->span();
        // The span had to be read first, since this assignment destroys the path it came from.
        // Returning below keeps the inserted type from being walked in turn.
        node = self_ty(span);
        record(span, syntax::to_tokens(node));
        return;
      }
      if (!has_qself) self_to_qself(node);
      walk(node);
      return;
    }
    case NodeKind::ExprPath:
    case NodeKind::PatPath:
      // `<Self as Trait>::f` keeps its shape here; walk then reaches the `Self` inside the
      // brackets as a type.
      if (node.child(NodeKind::QSelf) == nullptr) self_to_qself(node);
      walk(node);
      return;
    case NodeKind::ExprStruct:
    case NodeKind::PatStruct:
    case NodeKind::PatTupleStruct:
      if (node.child(NodeKind::QSelf) == nullptr) {
        // Here `Self::A {}` becomes `Foo::<T>::A {}`, not the `<Foo<T>>::A` form used for plain
        // expression paths.
        if (Node* path = node.child(NodeKind::Path)) self_to_expr_path(*path);
      }
      walk(node);
      return;
    case NodeKind::Path: {
      // The receiver is a path of one segment; in `self::x` the word names a module and stays.
      if (PathView(node).segments().size() == 1 && !PathView(node).has_leading_colon()) {
        Node& ident = node.child(NodeKind::PathSegment)->children().front();
        TokenTree tree = ident.token();
        if (tree.is_ident("self")) {
          tree = TokenTree::ident(token::Text::borrowed("__self"), tree.span());
          record(tree.span(), TokenStream{tree});
          ident.set_token(moorage::move(tree));
        }
      }
      // Only the generic arguments: segment identifiers are leaves.
      walk(node);
      return;
    }
    case NodeKind::Macro:
      if (Node* group = receiver_macro_group(node)) visit_macro_tokens(*group);
      return;
    // The `self` in `pub(self)` is a module too, so nothing below these nodes is touched.
    case NodeKind::Attribute:
    case NodeKind::Visibility:
      return;
    default:
      if (receiver_is_item(node)) {
        // Nested items keep their own `Self` and `self`; a `macro_rules!`
        // body goes by the token rule.
        if (node.is(NodeKind::ItemMacro)) {
          const Node* path = node.child(NodeKind::Path);
          if (path != nullptr && PathView(*path).is_ident("macro_rules")) {
            if (Node* group = receiver_macro_group(node)) visit_macro_tokens(*group);
          }
        }
        return;
      }
      walk(node);
  }
}

void ReplaceReceiver::visit_macro_tokens(Node& group_leaf) {
  const TokenTree& group = group_leaf.token();
  // A function among the tokens may have a `self` of its own, so one `fn` leaves the whole group
  // as it is.
  if (receiver_contains_fn(group.stream())) return;
  TokenStream content = group.stream();
  if (!visit_token_stream(content)) return;
  group_leaf.set_token(TokenTree::group(group.delimiter(), moorage::move(content), group.span(),
                                        group.span_open(), group.span_close()));
}

// Turns `Self::Item` into `<S>::Item`. Any path that does not start with a bare `Self` is left
// alone, so visit need not test for that.
void ReplaceReceiver::self_to_qself(Node& node) {
  Node* path = node.child(NodeKind::Path);
  if (path == nullptr || receiver_leading_self(*path) == nullptr) return;
  Vec<Node>& parts = path->children();
  // [ Self `:` `:` segment ... ]
  if (PathView(*path).segments().size() == 1) {
    // A lone `Self`, as in `Self(1)`, has nothing after it to qualify and becomes the path of the
    // self type.
    self_to_expr_path(*path);
    return;
  }
  const SpanId span = syntax::segment_ident(parts[0]).span();
  Node qself(NodeKind::QSelf);
  qself.children().push_back(Node::leaf(receiver_punct('<', Spacing::Alone, span)));
  qself.children().push_back(self_ty(span));
  qself.children().push_back(Node::leaf(receiver_punct('>', Spacing::Alone, span)));
  // The edit covers `Self` alone, because the old `::` stays in the tree and in the tokens.
  record(span, syntax::to_tokens(qself));
  // Dropping the `Self` segment leaves its `::` in front: the leading `::`.
  parts.erase(0);
  // The path need not be the first child, so its index is found by address. The insert may move
  // the children, so `path` must not be used after it.
  std::size_t at = 0;
  while (&node.at(at) != path)
    ++at;
  node.children().insert(at, moorage::move(qself));
}

// With the self type `Foo<T>`, `Self::A` becomes `Foo::<T>::A`, and the edit stored for `Self` is
// `Foo::<T>::` with a drop of 2.
void ReplaceReceiver::self_to_expr_path(Node& path) {
  if (receiver_leading_self(path) == nullptr) return;
  const SpanId span = syntax::segment_ident(path.at(0)).span();
  Node copy = self_ty(span);
  Node* new_path = copy.child(NodeKind::Path);
  check(new_path != nullptr, "the self type is no path");
  Node replaced = moorage::move(*new_path);
  // Expression form: `Foo::<T>`.
  for (Node& segment : replaced.children()) {
    if (!segment.is(NodeKind::PathSegment)) continue;
    for (Node& part : segment.children()) {
      // Arguments that already open with `::` are skipped. Both inserts go to index 0, so the
      // Joint colon, inserted last, ends up first.
      if (!part.is(NodeKind::AngleBracketedArgs) || part.at(0).is_punct(':')) continue;
      Vec<Node>& args = part.children();
      args.insert(0, Node::leaf(receiver_punct(':', Spacing::Alone, token::call_site)));
      args.insert(0, Node::leaf(receiver_punct(':', Spacing::Joint, token::call_site)));
    }
  }
  Vec<Node>& old = path.children();
  std::size_t drop = 0;
  if (PathView(path).segments().size() > 1) {
    replaced.children().push_back(
        Node::leaf(receiver_punct(':', Spacing::Joint, token::call_site)));
    replaced.children().push_back(
        Node::leaf(receiver_punct(':', Spacing::Alone, token::call_site)));
    // The `Self` segment's own `::` goes; the new one stands at the call
    // site.
    drop = 2;
  }
  // Recorded before the remaining segments are appended: apply still meets those in its input, and
  // they would otherwise come out twice.
  record(span, syntax::to_tokens(replaced), drop);
  // Past `Self` and its `::`.
  for (std::size_t i = 3; i < old.size(); ++i)
    replaced.children().push_back(moorage::move(old[i]));
  path = moorage::move(replaced);
}

// Returns whether anything changed, and leaves `tokens` as it was if not, so callers rebuild a
// group only when they must.
bool ReplaceReceiver::visit_token_stream(TokenStream& tokens) {
  bool changed = false;
  TokenStream out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    TokenTree tree = tokens[i];
    if (tree.is_ident("self")) {
      tree = TokenTree::ident(token::Text::borrowed("__self"), tree.span());
      record(tree.span(), TokenStream{tree});
      out.push_back(moorage::move(tree));
      changed = true;
      continue;
    }
    if (tree.is_ident("Self")) {
      changed = true;
      const SpanId span = tree.span();
      const TokenStream self_tokens = syntax::to_tokens(self_ty(span));
      // `Self::new` needs the brackets, giving `<Foo<T>>::new`, while a `Self` without `::`
      // becomes plain `Foo<T>`. The two colons are copied by the next rounds of the loop.
      const bool path = i + 2 < tokens.size() && tokens[i + 1].is_punct(':') &&
                        tokens[i + 1].spacing() == Spacing::Joint && tokens[i + 2].is_punct(':');
      TokenStream replacement;
      if (path) replacement.push_back(receiver_punct('<', Spacing::Alone, span));
      replacement.append(self_tokens);
      if (path) replacement.push_back(receiver_punct('>', Spacing::Alone, span));
      record(span, replacement);
      out.append(replacement);
      continue;
    }
    if (tree.is_group()) {
      TokenStream content = tree.stream();
      if (visit_token_stream(content)) {
        changed = true;
        tree = TokenTree::group(tree.delimiter(), moorage::move(content), tree.span(),
                                tree.span_open(), tree.span_close());
      }
    }
    out.push_back(moorage::move(tree));
  }
  if (changed) tokens = moorage::move(out);
  return changed;
}

TokenStream ReplaceReceiver::apply(const TokenStream& tokens) const {
  TokenStream out;
  std::size_t dropping = 0;
  apply_into(tokens, out, dropping);
  return out;
}

// `dropping` is shared with the recursive calls, so a count left at the end of a group carries on
// after it. Groups are rebuilt and never dropped.
void ReplaceReceiver::apply_into(const TokenStream& tokens, TokenStream& out,
                                 std::size_t& dropping) const {
  for (const TokenTree& tree : tokens) {
    if (tree.is_group()) {
      TokenStream content;
      apply_into(tree.stream(), content, dropping);
      out.push_back(TokenTree::group(tree.delimiter(), moorage::move(content), tree.span(),
                                     tree.span_open(), tree.span_close()));
      continue;
    }
    // For `Self::A` with a drop of 2, the two colons bring the count to 0 and `A` is copied.
    if (dropping > 0) {
      --dropping;
      continue;
    }
    const auto edit = tree.is_ident() ? edits_.find(tree.span()) : edits_.end();
    if (edit == edits_.end()) {
      out.push_back(tree);
      continue;
    }
    // The replacement is appended without another lookup; its identifiers may carry the very span
    // that is the key of this edit.
    out.append(edit->second.replacement);
    dropping = edit->second.drop;
  }
}

}  // namespace moorage::utils

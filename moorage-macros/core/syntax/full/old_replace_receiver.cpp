/*
 * Rewrites the receiver in a syntax tree so that the code can live outside its impl: the type
 * `Self` becomes the concrete self type and the value `self` becomes `__self`. The visitor
 * dispatches on node kind, fixes a path in the form its position needs, then walks on into the
 * node. Macro arguments are unparsed tokens, so they go through a separate token-level rewrite
 * that follows similar rules. Both routes take the replacement from the stored self type,
 * respanned to the `Self` it stands in for.
 */
#include "utils/replace_receiver.h"

#include <utility>
#include <vector>

#include "syntax/parse.h"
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

// Kinds at which the traversal stops: a nested item has its own meaning for `self` and `Self`, so
// the outer receiver must not leak into it.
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

Node receiver_punct(char ch, Spacing spacing, SpanId span) {
  return Node::leaf(TokenTree::punct(ch, spacing, span));
}

// The index of the Path child of a TypePath, ExprPath, PatPath, ExprStruct,
// PatStruct or PatTupleStruct, and whether a QSelf precedes it.
Node* receiver_path_of(Node& node, bool* has_qself) {
  *has_qself = node.child(NodeKind::QSelf) != nullptr;
  return node.child(NodeKind::Path);
}

// A path starts with the bare identifier `Self`: no leading `::`, and no
// arguments on that segment.
const Node* receiver_leading_self(const Node& path) {
  const PathView view(path);
  if (view.has_leading_colon()) return nullptr;
  const auto segments = view.segments();
  if (segments.empty()) return nullptr;
  const Node& first = *segments[0];
  if (!syntax::segment_ident(first).is_ident("Self")) return nullptr;
  if (syntax::segment_arguments(first) != nullptr) return nullptr;
  return &first;
}

// The leaf of the last parsed-but-unparsed group of a macro node: the tokens
// a macro invocation hands its macro.
Node* receiver_macro_group(Node& macro) {
  for (auto it = macro.children().rbegin(); it != macro.children().rend(); ++it) {
    if (it->is_leaf() && it->token().is_group()) return &*it;
  }
  return nullptr;
}

}  // namespace

TokenStream respan_tokens(const TokenStream& tokens, SpanId span) {
  TokenStream out;
  out.reserve(tokens.size());
  for (const TokenTree& tree : tokens)
    out.push_back(tree.with_span(span));
  return out;
}

// Works by a round trip: the node is flattened to tokens, each token gets the span, and the result
// is parsed again. The parser used is the one for types, so the node must print as a type.
Node respan(const Node& node, SpanId span) {
  return syntax::parse_generated(respan_tokens(syntax::to_tokens(node), span), syntax::parse_type);
}

// Searches nested groups too, so `{ { fn f() {} } }` counts. It matches the bare keyword, which
// means a function pointer type such as `fn(u8)` also gives true.
bool contains_fn(const TokenStream& tokens) {
  for (const TokenTree& tree : tokens) {
    if (tree.is_ident("fn")) return true;
    if (tree.is_group() && contains_fn(tree.stream())) return true;
  }
  return false;
}

// Keeps the original span, and returns whether it changed the token so that callers can skip
// rebuilding what holds it.
bool prepend_underscore_to_self(TokenTree& ident) {
  if (!ident.is_ident("self")) return false;
  ident = TokenTree::ident("__self", ident.span());
  return true;
}

Node ReplaceReceiver::self_ty(SpanId span) const {
  return respan(*self_ty_, span);
}

void ReplaceReceiver::visit(Node& node) {
  switch (node.kind()) {
    case NodeKind::TypePath: {
      bool has_qself = false;
      Node* path = receiver_path_of(node, &has_qself);
      if (!has_qself && path != nullptr && PathView(*path).is_ident("Self")) {
        // The whole TypePath node is replaced, since the self type need not be a path: it may be a
        // reference or a tuple. Returning here leaves the inserted type unvisited.
        node = self_ty(PathView(*path).get_ident()->span());
        return;
      }
      if (!has_qself) self_to_qself(node);
      walk(node);
      return;
    }
    case NodeKind::ExprPath:
    case NodeKind::PatPath: {
      if (node.child(NodeKind::QSelf) == nullptr) self_to_qself(node);
      walk(node);
      return;
    }
    case NodeKind::ExprStruct:
    case NodeKind::PatStruct:
    case NodeKind::PatTupleStruct:
      // A struct literal or pattern takes a plain path before its braces or parentheses, so the
      // `<T>::` form is not used here.
      if (Node* path = node.child(NodeKind::Path)) self_to_expr_path(*path);
      walk(node);
      return;
    case NodeKind::Path: {
      // A longer path such as `self::helper` names a module, not the receiver, and keeps its
      // `self`.
      if (PathView(node).segments().size() == 1 && !PathView(node).has_leading_colon()) {
        Node& ident = node.child(NodeKind::PathSegment)->children().front();
        TokenTree tree = ident.token();
        if (prepend_underscore_to_self(tree)) ident.set_token(std::move(tree));
      }
      // Only the generic arguments: segment identifiers are leaves.
      walk(node);
      return;
    }
    case NodeKind::Macro:
      if (Node* group = receiver_macro_group(node)) visit_macro_tokens(*group);
      return;
    default:
      if (receiver_is_item(node)) {
        // `macro_rules` is the one item whose contents are touched, and then just its body tokens.
        // Any other item passed to visit comes back unchanged, so a caller wanting a function
        // rewritten must pass its parts.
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

void ReplaceReceiver::visit_macro_tokens(Node& group_leaf) const {
  const TokenTree& group = group_leaf.token();
  // One `fn` at any depth leaves the entire macro input alone, because tokens alone do not show
  // which `self` belongs to that function.
  if (contains_fn(group.stream())) return;
  TokenStream content = group.stream();
  if (!visit_token_stream(content)) return;
  group_leaf.set_token(TokenTree::group(group.delimiter(), std::move(content), group.span(),
                                        group.span_open(), group.span_close()));
}

void ReplaceReceiver::self_to_qself(Node& node) const {
  Node* path = node.child(NodeKind::Path);
  if (path == nullptr || receiver_leading_self(*path) == nullptr) return;
  auto& parts = path->children();
  // [ Self `:` `:` segment ... ]
  if (PathView(*path).segments().size() == 1) {
    self_to_expr_path(*path);
    return;
  }
  // Read the span before the erase below removes the segment that carries it.
  const SpanId span = syntax::segment_ident(parts[0]).span();
  Node qself(NodeKind::QSelf);
  qself.children().push_back(receiver_punct('<', Spacing::Alone, span));
  qself.children().push_back(self_ty(span));
  qself.children().push_back(receiver_punct('>', Spacing::Alone, span));
  // Dropping the `Self` segment leaves its `::` in front: the leading `::`.
  parts.erase(parts.begin());
  // The position is computed from the pointer before inserting, as the insert may reallocate the
  // children and leave `path` dangling. With the QSelf placed ahead of the path, `Self::Item` for
  // self type `Foo<T>` reads `<Foo<T>>::Item`.
  const auto at = node.children().begin() + (path - node.children().data());
  node.children().insert(at, std::move(qself));
}

void ReplaceReceiver::self_to_expr_path(Node& path) const {
  if (receiver_leading_self(path) == nullptr) return;
  const SpanId span = syntax::segment_ident(path.children()[0]).span();
  Node copy = self_ty(span);
  Node* new_path = copy.child(NodeKind::Path);
  // A self type with no path, such as `&T` or a tuple, cannot be written in this position, so
  // `Self` stays as it is.
  if (new_path == nullptr) return;
  Node replaced = std::move(*new_path);
  // Expression form: `Foo::<T>`.
  for (Node& segment : replaced.children()) {
    if (!segment.is(NodeKind::PathSegment)) continue;
    for (Node& part : segment.children()) {
      if (!part.is(NodeKind::AngleBracketedArgs) || part.children().size() < 3) continue;
      // Arguments already written with `::` must not get a second one.
      if (part.children()[0].is_punct(':')) continue;
      auto& args = part.children();
      // Both inserts go to the front, so the second colon is added first; the result is a Joint
      // colon, an Alone colon, then `<`.
      args.insert(args.begin(), receiver_punct(':', Spacing::Alone, token::call_site));
      args.insert(args.begin(), receiver_punct(':', Spacing::Joint, token::call_site));
    }
  }
  auto& old = path.children();
  // With self type `Foo<T>`, `Self::Variant` becomes `Foo::<T>::Variant`: the new path, a fresh
  // `::`, then the old children from index 3.
  if (PathView(path).segments().size() > 1) {
    replaced.children().push_back(receiver_punct(':', Spacing::Joint, token::call_site));
    replaced.children().push_back(receiver_punct(':', Spacing::Alone, token::call_site));
    // Past `Self` and its `::`.
    for (std::size_t i = 3; i < old.size(); ++i)
      replaced.children().push_back(std::move(old[i]));
  }
  // `old` refers to this path's children, so the assignment has to come after they have been moved
  // out.
  path = std::move(replaced);
}

// Builds the result in a side stream and swaps it in only if something changed, at this level or
// in a nested group. On false the caller's tokens are untouched.
bool ReplaceReceiver::visit_token_stream(TokenStream& tokens) const {
  bool changed = false;
  TokenStream out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    TokenTree tree = tokens[i];
    if (tree.is_ident()) {
      if (prepend_underscore_to_self(tree)) changed = true;
      if (!tree.is_ident("Self")) {
        out.push_back(std::move(tree));
        continue;
      }
      changed = true;
      const SpanId span = tree.span();
      const TokenStream self_tokens = syntax::to_tokens(self_ty(span));
      const bool colon = i + 1 < tokens.size() && tokens[i + 1].is_punct(':') &&
                         tokens[i + 1].spacing() == Spacing::Joint;
      // Before `::` the type needs angle brackets: `Self::new()` with `Foo<T>` gives
      // `<Foo<T>>::new()`, whereas `Foo<T>::new()` would not parse as an expression. Elsewhere, as
      // in `x: Self`, the bare type is pasted.
      if (colon && i + 2 < tokens.size() && tokens[i + 2].is_punct(':')) {
        out.push_back(TokenTree::punct('<', Spacing::Alone, span));
        out.append(self_tokens);
        out.push_back(TokenTree::punct('>', Spacing::Alone, span));
      } else {
        out.append(self_tokens);
      }
      // Copies the first colon and steps past it; the second one goes through the loop as an
      // ordinary token.
      if (colon) out.push_back(tokens[++i]);
      continue;
    }
    if (tree.is_group()) {
      TokenStream content = tree.stream();
      if (visit_token_stream(content)) {
        changed = true;
        tree = TokenTree::group(tree.delimiter(), std::move(content), tree.span(), tree.span_open(),
                                tree.span_close());
      }
    }
    out.push_back(std::move(tree));
  }
  if (changed) tokens = std::move(out);
  return changed;
}

}  // namespace moorage::utils

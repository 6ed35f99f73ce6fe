// The syntax tree: one node type for every construct, lossless.
//
// Every token of the parsed input ends up in exactly one leaf, in source
// order, so printing a tree gives back its tokens. A node is
//   - a leaf (kind Token) holding one token tree: an identifier, a
//     punctuation character, a literal, or a group kept unparsed (the
//     tokens of a macro call, say);
//   - a parsed group (kind Group) holding the group tree it came from and
//     the nodes parsed from its content;
//   - a construct (every other kind) holding its parts in source order.
// A construct that is absent where the grammar allows it (no visibility, no
// generics, no where clause) is a node of its kind with no children; it
// prints as nothing, and editing it (adding a predicate, say) needs no
// special case.
//
// The invisible groups of macro_rules! fragments are looked through by the
// parse cursor, so their tokens stand in the tree where they would stand
// without the group; the tree keeps a group only where it holds a whole
// type, expression or pattern (TypeGroup, ExprGroup, PatGroup).
//
// One node type rather than a class per construct: the C++ compiler pays for
// every container it instantiates, and the core is compiled inside every
// user's build. Typed access lives in views (syntax/views.h), which read the
// parts of a construct by kind and position. The kinds and the layout of
// each are listed once, in syntax/node_kinds.def.
#pragma once

#include <cstdint>

#include "base/str.h"
#include "base/vec.h"
#include "token/token_tree.h"

namespace moorage::syntax {

enum class NodeKind : std::uint8_t {
#define MOORAGE_NODE_KIND(name, cls, layout) name,
#include "syntax/node_kinds.def"
#undef MOORAGE_NODE_KIND
};

// The construct a kind stands for where the grammar asks for one.
enum class NodeClass : std::uint8_t { None, Type, Expr, Pat, Stmt, Item, Param };

// The name of a kind, as written in node_kinds.def: for tests and internal
// errors.
Str kind_name(NodeKind kind);
NodeClass kind_class(NodeKind kind);
// The documented layout of a kind's children (node_kinds.def).
Str kind_layout(NodeKind kind);

class Node {
 public:
  explicit Node(NodeKind kind = NodeKind::Verbatim) : kind_(kind) {}
  // Out of line, as TokenTree's: nodes move through every parse function.
  Node(const Node& other);
  Node(Node&& other) noexcept;
  Node& operator=(const Node& other);
  Node& operator=(Node&& other) noexcept;

  static Node leaf(token::TokenTree tree);
  // A parsed group: `tree` is the group as it was read, `children` its
  // content. Printing hands back `tree` itself while the children still
  // print as its content.
  static Node group(token::TokenTree tree, Vec<Node> children);

  NodeKind kind() const { return kind_; }
  bool is(NodeKind kind) const { return kind_ == kind; }
  bool is_leaf() const { return kind_ == NodeKind::Token; }
  bool is_group() const { return kind_ == NodeKind::Group; }
  // A leaf that is this keyword, or this punctuation character.
  bool is_ident(Str text) const { return is_leaf() && token_.is_ident(text); }
  bool is_punct(char ch) const { return is_leaf() && token_.is_punct(ch); }

  // The token of a leaf, or the group tree of a parsed group.
  const token::TokenTree& token() const { return token_; }
  void set_token(token::TokenTree tree) { token_ = moorage::move(tree); }

  Vec<Node>& children() { return children_; }
  const Vec<Node>& children() const { return children_; }
  bool empty() const { return children_.empty(); }
  // The child at `index`; a missing one is an internal fault.
  const Node& at(std::size_t index) const { return children_[index]; }
  Node& at(std::size_t index) { return children_[index]; }

  // The first child of `kind`, or nullptr.
  Node* child(NodeKind kind);
  const Node* child(NodeKind kind) const;
  // The n-th child of `kind` (counting from 0), or nullptr.
  const Node* child(NodeKind kind, std::size_t n) const;
  // The first child of `kind`, which the layout says is there: an
  // internal fault when it is not.
  const Node& expect(NodeKind kind) const;
  Node& expect(NodeKind kind);

 private:
  NodeKind kind_;
  token::TokenTree token_;
  Vec<Node> children_;
};

// Appends the tokens of `node` to `out`. Untouched groups are handed on as
// the very trees they were parsed from.
void print(const Node& node, token::TokenStream& out);
token::TokenStream to_tokens(const Node& node);

// Checks `node` and everything under it against the layouts of
// node_kinds.def; a mismatch is an internal fault. Debug and sanitizer
// builds run it on every parse (MOORAGE_CHECK_LAYOUT).
void check_layout(const Node& node);

}  // namespace moorage::syntax

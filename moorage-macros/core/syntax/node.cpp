/*
 * Holds the per-kind table of names, classes and layouts, and builds, searches and prints syntax
 * nodes. A lookup by kind goes through one bounds-checked function. Printing walks the tree depth
 * first and appends leaf tokens to one output stream; a parsed group first collects its content
 * apart, to decide whether its stored tree can be reused.
 */
#include "syntax/node.h"

namespace moorage::syntax {

using token::TokenStream;
using token::TokenTree;

namespace {

struct KindInfo {
  Str name;
  NodeClass cls;
  Str layout;
};

// Expanded from the same list, in the same order, as NodeKind, so a kind's numeric value is its
// row here.
constexpr KindInfo node_kinds[] = {
#define MOORAGE_NODE_KIND(name, cls, layout) {#name, NodeClass::cls, layout},
#include "syntax/node_kinds.def"
#undef MOORAGE_NODE_KIND
};

const KindInfo& node_info(NodeKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  check(index < sizeof(node_kinds) / sizeof(node_kinds[0]), "unknown node kind");
  return node_kinds[index];
}

}  // namespace

Str kind_name(NodeKind kind) {
  return node_info(kind).name;
}

NodeClass kind_class(NodeKind kind) {
  return node_info(kind).cls;
}

Str kind_layout(NodeKind kind) {
  return node_info(kind).layout;
}

Node::Node(const Node& other) = default;
Node::Node(Node&& other) noexcept = default;
Node& Node::operator=(const Node& other) = default;
Node& Node::operator=(Node&& other) noexcept = default;

Node Node::leaf(TokenTree tree) {
  Node node(NodeKind::Token);
  node.token_ = moorage::move(tree);
  return node;
}

Node Node::group(TokenTree tree, Vec<Node> children) {
  Node node(NodeKind::Group);
  node.token_ = moorage::move(tree);
  node.children_ = moorage::move(children);
  return node;
}

// The result points into children_, so do not hold it across a change to that list.
Node* Node::child(NodeKind kind) {
  for (Node& c : children_) {
    if (c.kind_ == kind) return &c;
  }
  return nullptr;
}

const Node* Node::child(NodeKind kind) const {
  return child(kind, 0);
}

const Node* Node::child(NodeKind kind, std::size_t n) const {
  for (const Node& c : children_) {
    // n drops only on a child of the right kind, since && stops early: for kinds A, B, A and n =
    // 1, the first A lowers n to 0, B is skipped and the second A is returned.
    if (c.kind_ == kind && n-- == 0) return &c;
  }
  return nullptr;
}

const Node& Node::expect(NodeKind kind) const {
  const Node* found = child(kind);
  check(found != nullptr, "a node lacks a child its layout promises");
  return *found;
}

Node& Node::expect(NodeKind kind) {
  Node* found = child(kind);
  check(found != nullptr, "a node lacks a child its layout promises");
  return *found;
}

void print(const Node& node, TokenStream& out) {
  switch (node.kind()) {
    case NodeKind::Token:
      out.push_back(node.token());
      return;
    case NodeKind::Group: {
      TokenStream content;
      for (const Node& child : node.children())
        print(child, content);
      const TokenTree& tree = node.token();
      if (content.same_input_trees(tree.stream())) {
        out.push_back(tree);
      } else {
        // An edit below changed the content, so the group is rebuilt around it with the old
        // delimiter and spans.
        out.push_back(TokenTree::group(tree.delimiter(), moorage::move(content), tree.span(),
                                       tree.span_open(), tree.span_close()));
      }
      return;
    }
    default:
      for (const Node& child : node.children())
        print(child, out);
  }
}

TokenStream to_tokens(const Node& node) {
  TokenStream out;
  print(node, out);
  return out;
}

}  // namespace moorage::syntax

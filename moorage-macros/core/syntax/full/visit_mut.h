// A rewriting visitor over syntax trees.
//
// The default walk reaches every child of every node. A rewrite derives
// from VisitMut, overrides `visit`, handles the kinds it cares about and
// hands every other node to `walk`:
//
//   void visit(Node& node) override {
//     if (node.is(NodeKind::TypePath)) { ...rewrite...; return; }
//     walk(node);
//   }
#pragma once

#include "syntax/node.h"

namespace moorage::syntax {

class VisitMut {
 public:
  virtual ~VisitMut() = default;

  virtual void visit(Node& node) { walk(node); }

 protected:
  void walk(Node& node) {
    for (Node& child : node.children())
      visit(child);
  }
};

}  // namespace moorage::syntax

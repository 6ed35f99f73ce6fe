// Typed views of syntax trees: the parts of a construct by name.
//
// A view holds a pointer to a node and reads (or edits) its children by the
// layout documented in syntax/node.h. Views are cheap to copy and never own
// anything; the node must outlive them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::syntax {

// Looks through invisible groups: a TypeGroup, ExprGroup, PatGroup,
// Visibility or Lifetime that only wraps a `macro_rules!` fragment gives
// the construct inside.
const Node& unwrap_groups(const Node& node);
Node& unwrap_groups(Node& node);

// The leaves of `node` that are not inside any child construct, such as the
// keywords of an item.
const Node* first_leaf(const Node& node);

// ---- paths ----------------------------------------------------------------

class PathView {
 public:
  explicit PathView(const Node& path) : node_(&path) {}
  bool has_leading_colon() const;
  // The PathSegment children, in order.
  std::vector<const Node*> segments() const;
  // The path is this single identifier: no leading `::`, one segment, no
  // generic arguments, and the text equal (a raw `r#pin` is not `pin`).
  bool is_ident(std::string_view text) const;
  // The identifier of a path that is one bare segment, or nullptr.
  const token::TokenTree* get_ident() const;

 private:
  const Node* node_;
};

// The identifier leaf of a PathSegment, and its arguments (or nullptr).
const token::TokenTree& segment_ident(const Node& segment);
const Node* segment_arguments(const Node& segment);

// ---- attributes -------------------------------------------------------------

class AttributeView {
 public:
  enum class Form { Bare, List, NameValue };

  explicit AttributeView(const Node& attribute) : node_(&attribute) {}
  bool is_inner() const;
  // The path; nullptr only for an attribute that is nothing but a fragment
  // the parser could not look into.
  const Node* path() const;
  Form form() const;
  // The name match every attribute lookup uses: see PathView::is_ident.
  bool has_name(std::string_view name) const {
    return path() != nullptr && PathView(*path()).is_ident(name);
  }
  // List form: the group after the path (any delimiter).
  const token::TokenTree* list() const;
  // Name-value form: the `=` leaf.
  const token::TokenTree* eq_token() const;

 private:
  // What the brackets hold: the path and the arguments, looked for inside
  // the invisible group of a `#[$m]` fragment too.
  const Node& contents() const;
  const Node* args() const;
  const Node* node_;
};

// The Attribute children of `node`, in order (outer and inner alike).
std::vector<const Node*> attributes(const Node& node);
// Inserts `attribute` after the last Attribute child that leads `node`
// (before everything else when it has none).
void append_attribute(Node& node, Node attribute);

// ---- generics ---------------------------------------------------------------

// The parameters of a Generics node (LifetimeParam, TypeParam, ConstParam).
std::vector<const Node*> generic_params(const Node& generics);
// The name of a parameter: its Lifetime node's tokens, or its identifier.
token::TokenStream param_name(const Node& param);

// The printed forms of a set of generics, split for an implementation.
// Declaration form: the parameters as written (with bounds and defaults),
// nothing when there are none.
token::TokenStream decl_generics(const Node& generics);
// Impl-header form: the same without defaults.
token::TokenStream impl_generics(const Node& generics);
// Type-argument form: the names alone, `<'a, T, N>`; nothing when there are
// no parameters.
token::TokenStream type_generics(const Node& generics);
// A where clause as `where` and its predicates, or nothing when it has none.
token::TokenStream where_tokens(const Node& where_clause);

// Inserts `param` as the first parameter, adding `<` and `>` (at the call
// site) when the generics had none, and a `,` when others follow.
void insert_first_param(Node& generics, Node param);
// The WherePredicate children.
std::vector<const Node*> where_predicates(const Node& where_clause);
// Appends a predicate, adding `where` and a separating `,` as needed (at the
// call site).
void push_predicate(Node& where_clause, Node predicate);

// ---- items ------------------------------------------------------------------

// A struct, enum or union.
class DeriveInputView {
 public:
  explicit DeriveInputView(Node& item) : node_(&item) {}
  NodeKind kind() const { return node_->kind(); }
  Node& node() const { return *node_; }
  std::vector<const Node*> attrs() const { return attributes(*node_); }
  Node& vis() const;
  const token::TokenTree& ident() const;
  Node& generics() const;
  Node& where_clause() const;
  // Struct and union: FieldsNamed or FieldsUnnamed, or nullptr for a unit
  // struct.
  Node* fields() const;
  // Enum: the braces and the variants.
  const Node* variants_group() const;
  std::vector<Node*> variants() const;

 private:
  Node* node_;
};

// A Field.
class FieldView {
 public:
  explicit FieldView(const Node& field) : node_(&field) {}
  std::vector<const Node*> attrs() const { return attributes(*node_); }
  const Node& vis() const;
  // The field's name and its colon, or nullptr for a tuple field.
  const Node* ident() const;
  const Node* colon() const;
  const Node& ty() const;

 private:
  const Node* node_;
};

// The Field children of FieldsNamed or FieldsUnnamed.
std::vector<const Node*> fields_of(const Node& fields);
// The group of FieldsNamed (braces) or FieldsUnnamed (parentheses).
const Node& fields_group(const Node& fields);

class VariantView {
 public:
  explicit VariantView(const Node& variant) : node_(&variant) {}
  std::vector<const Node*> attrs() const { return attributes(*node_); }
  const token::TokenTree& ident() const;
  // FieldsNamed or FieldsUnnamed, or nullptr for a unit variant.
  const Node* fields() const;
  // The expression after `=`, or nullptr.
  const Node* discriminant() const;

 private:
  const Node* node_;
};

}  // namespace moorage::syntax

// Typed views of syntax trees: the parts of a construct by name.
//
// A view holds a pointer to a node and reads (or edits) its children by the
// layout documented in syntax/node_kinds.def. A view checks the kind of
// the node it is made for, and every part it hands out is one the layout
// promises: a view never returns null where a part may not be missing,
// and a node that breaks its layout is an internal fault, never undefined
// behaviour. Views are cheap to copy and own nothing; the node must
// outlive them.
#pragma once

#include <cstddef>

#include "base/str.h"
#include "base/vec.h"
#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::syntax {

// ---- paths ----------------------------------------------------------------

class PathView {
 public:
  explicit PathView(const Node& path);
  bool has_leading_colon() const;
  // The PathSegment children, in order.
  Vec<const Node*> segments() const;
  // The identifier of a path that is one bare segment: no leading `::`, no
  // generic arguments; or nullptr.
  const token::TokenTree* get_ident() const;
  // The path is this single name; a raw `r#pin` is the name `pin`, as the
  // compiler reads it.
  bool is_ident(Str name) const;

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

  explicit AttributeView(const Node& attribute);
  bool is_inner() const;
  const Node& path() const;
  Form form() const;
  // The name match every attribute lookup uses: see PathView::is_ident.
  bool has_name(Str name) const { return PathView(path()).is_ident(name); }
  // List form: the group after the path (any delimiter); else nullptr.
  const token::TokenTree* list() const;
  // Name-value form: the `=` leaf; else nullptr.
  const token::TokenTree* eq_token() const;

 private:
  const Node& args() const;
  const Node* node_;
};

// The Attribute children of `node`, in order (outer and inner alike).
Vec<const Node*> attributes(const Node& node);
// Inserts `attribute` after the last Attribute child that leads `node`
// (before everything else when it has none).
void append_attribute(Node& node, Node attribute);

// ---- generics ---------------------------------------------------------------

// The parameters of a Generics node (LifetimeParam, TypeParam, ConstParam).
Vec<const Node*> generic_params(const Node& generics);
// The name of a parameter: its lifetime's tokens, or its identifier.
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
// `where_clause` with one more predicate (tokens): its own predicates, a
// `,` where needed, then `predicate`; `where` at the call site when it had
// none.
token::TokenStream where_with(const Node& where_clause, const token::TokenStream& predicate);

// Inserts `param` as the first parameter, adding `<` and `>` (at the call
// site) when the generics had none, and a `,` when others follow.
void insert_first_param(Node& generics, Node param);
// The WherePredicate children.
Vec<const Node*> where_predicates(const Node& where_clause);

// ---- structs, enums, unions ---------------------------------------------------

class DeriveInputView {
 public:
  explicit DeriveInputView(Node& item);
  NodeKind kind() const { return node_->kind(); }
  Node& node() const { return *node_; }
  Vec<const Node*> attrs() const { return attributes(*node_); }
  Node& vis() const;
  const token::TokenTree& ident() const;
  Node& generics() const;
  Node& where_clause() const;
  // Struct and union: FieldsNamed or FieldsUnnamed, or nullptr for a unit
  // struct.
  Node* fields() const;
  // Enum: the parsed group of its braces, and the variants in it.
  Node& variants_group() const;
  Vec<const Node*> variants() const;

 private:
  Node* node_;
};

class FieldView {
 public:
  explicit FieldView(const Node& field);
  Vec<const Node*> attrs() const { return attributes(*node_); }
  const Node& vis() const;
  // The field's name and its colon, or nullptr for a tuple field.
  const Node* ident() const;
  const Node* colon() const;
  const Node& ty() const;

 private:
  const Node* node_;
};

// The Field children of FieldsNamed or FieldsUnnamed.
Vec<const Node*> fields_of(const Node& fields);
// The group of FieldsNamed (braces) or FieldsUnnamed (parentheses).
const Node& fields_group(const Node& fields);

class VariantView {
 public:
  explicit VariantView(const Node& variant);
  Vec<const Node*> attrs() const { return attributes(*node_); }
  const token::TokenTree& ident() const;
  // FieldsNamed or FieldsUnnamed, or nullptr for a unit variant.
  const Node* fields() const;
  // The expression after `=`, or nullptr.
  const Node* discriminant() const;

 private:
  const Node* node_;
};

// ---- implementation blocks ------------------------------------------------------

class ImplView {
 public:
  explicit ImplView(Node& block);
  Vec<const Node*> attrs() const { return attributes(*node_); }
  // The `unsafe` keyword, or nullptr.
  const Node* unsafe_keyword() const;
  Node& generics() const;
  // The trait path (Path or TypeTokens), or nullptr for an inherent block.
  Node* trait_path() const;
  // The `!` of a negative implementation, `impl !Trait for T`, or nullptr.
  const Node* negative() const;
  Node& self_ty() const;
  Node& where_clause() const;
  // The parsed group of the braces, and the items in it (inner attributes
  // left out).
  Node& body() const;
  Vec<Node*> items() const;

 private:
  Node* node_;
};

class SignatureView {
 public:
  explicit SignatureView(Node& signature);
  // The qualifier keywords before `fn` (and the Abi), in order.
  Vec<Node*> qualifiers() const;
  const Node* unsafe_keyword() const;
  // The position of the `fn` keyword among the signature's children.
  std::size_t fn_index() const;
  Node& name() const;
  Node& generics() const;
  // The parsed group of the parameter list, and the FnArg nodes in it.
  Node& params() const;
  Vec<Node*> args() const;
  Node& output() const;
  Node& where_clause() const;

 private:
  Node* node_;
};

// ---- runs of tokens -----------------------------------------------------------

// The tokens of a run with its invisible groups opened up, for the checks
// that look at what a run says rather than copying it.
token::TokenStream open_invisible(const token::TokenStream& tokens);

}  // namespace moorage::syntax

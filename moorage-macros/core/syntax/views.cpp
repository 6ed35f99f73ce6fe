#include "syntax/views.h"

#include <utility>

namespace moorage::syntax {

using token::Spacing;
using token::TokenStream;
using token::TokenTree;

namespace {

// The one construct inside an invisible group that is `node`'s only child.
const Node* views_group_content(const Node& node) {
  if (node.children().size() != 1) return nullptr;
  const Node& group = node.children()[0];
  if (!group.is_group() || group.token().delimiter() != token::Delimiter::None) return nullptr;
  if (group.children().size() != 1 || group.children()[0].is_leaf()) return nullptr;
  return &group.children()[0];
}

std::size_t views_index_of(const Node& parent, NodeKind kind) {
  for (std::size_t i = 0; i < parent.children().size(); ++i) {
    if (parent.children()[i].is(kind)) return i;
  }
  return parent.children().size();
}

bool views_is_param(const Node& node) {
  return node.is(NodeKind::LifetimeParam) || node.is(NodeKind::TypeParam) ||
         node.is(NodeKind::ConstParam);
}

Node views_leaf(char ch, Spacing spacing = Spacing::Alone) {
  return Node::leaf(TokenTree::punct(ch, spacing, token::call_site));
}

}  // namespace

const Node& unwrap_groups(const Node& node) {
  const Node* current = &node;
  while (const Node* inner = views_group_content(*current))
    current = inner;
  return *current;
}

Node& unwrap_groups(Node& node) {
  return const_cast<Node&>(unwrap_groups(static_cast<const Node&>(node)));
}

const Node* first_leaf(const Node& node) {
  for (const Node& child : node.children()) {
    if (child.is_leaf()) return &child;
  }
  return nullptr;
}

// ---- paths ----------------------------------------------------------------

bool PathView::has_leading_colon() const {
  const auto& c = node_->children();
  return c.size() >= 2 && c[0].is_punct(':') && c[1].is_punct(':');
}

std::vector<const Node*> PathView::segments() const {
  std::vector<const Node*> out;
  for (const Node& child : node_->children()) {
    if (child.is(NodeKind::PathSegment)) out.push_back(&child);
  }
  return out;
}

const TokenTree* PathView::get_ident() const {
  if (has_leading_colon()) return nullptr;
  const auto segs = segments();
  if (segs.size() != 1 || segment_arguments(*segs[0]) != nullptr) return nullptr;
  return &segment_ident(*segs[0]);
}

bool PathView::is_ident(std::string_view text) const {
  const TokenTree* ident = get_ident();
  return ident != nullptr && ident->text() == text;
}

const TokenTree& segment_ident(const Node& segment) {
  return segment.children().front().token();
}

const Node* segment_arguments(const Node& segment) {
  for (const Node& child : segment.children()) {
    if (child.is(NodeKind::AngleBracketedArgs) || child.is(NodeKind::ParenthesizedArgs)) {
      return &child;
    }
  }
  return nullptr;
}

// ---- attributes -------------------------------------------------------------

bool AttributeView::is_inner() const {
  const auto& c = node_->children();
  return c.size() >= 2 && c[1].is_punct('!');
}

const Node& AttributeView::contents() const {
  const Node* brackets = &node_->children().back();
  while (brackets->children().size() == 1 && brackets->children()[0].is_group() &&
         brackets->children()[0].token().delimiter() == token::Delimiter::None) {
    brackets = &brackets->children()[0];
  }
  return *brackets;
}

const Node* AttributeView::path() const {
  return contents().child(NodeKind::Path);
}

const Node* AttributeView::args() const {
  return contents().child(NodeKind::AttrArgs);
}

AttributeView::Form AttributeView::form() const {
  const Node* a = args();
  if (a == nullptr || a->empty()) return Form::Bare;
  return a->children()[0].is_punct('=') ? Form::NameValue : Form::List;
}

const TokenTree* AttributeView::list() const {
  return form() == Form::List ? &args()->children()[0].token() : nullptr;
}

const TokenTree* AttributeView::eq_token() const {
  return form() == Form::NameValue ? &args()->children()[0].token() : nullptr;
}

std::vector<const Node*> attributes(const Node& node) {
  std::vector<const Node*> out;
  for (const Node& child : node.children()) {
    if (child.is(NodeKind::Attribute)) out.push_back(&child);
  }
  return out;
}

void append_attribute(Node& node, Node attribute) {
  auto& c = node.children();
  std::size_t at = 0;
  while (at < c.size() && c[at].is(NodeKind::Attribute))
    ++at;
  c.insert(c.begin() + static_cast<std::ptrdiff_t>(at), std::move(attribute));
}

// ---- generics ---------------------------------------------------------------

std::vector<const Node*> generic_params(const Node& generics) {
  std::vector<const Node*> out;
  for (const Node& child : generics.children()) {
    if (views_is_param(child)) out.push_back(&child);
  }
  return out;
}

TokenStream param_name(const Node& param) {
  if (param.is(NodeKind::LifetimeParam)) return to_tokens(*param.child(NodeKind::Lifetime));
  bool after_const = !param.is(NodeKind::ConstParam);
  for (const Node& child : param.children()) {
    if (!child.is_leaf()) continue;
    if (after_const) return TokenStream{child.token()};
    after_const = child.is_ident("const");
  }
  return {};
}

TokenStream decl_generics(const Node& generics) {
  if (generic_params(generics).empty()) return {};
  return to_tokens(generics);
}

TokenStream impl_generics(const Node& generics) {
  if (generic_params(generics).empty()) return {};
  TokenStream out;
  for (const Node& child : generics.children()) {
    if (!views_is_param(child)) {
      print(child, out);
      continue;
    }
    // Everything up to the default's `=`.
    for (const Node& part : child.children()) {
      if (part.is_punct('=')) break;
      print(part, out);
    }
  }
  return out;
}

TokenStream type_generics(const Node& generics) {
  const auto params = generic_params(generics);
  if (params.empty()) return {};
  const auto& c = generics.children();
  TokenStream out;
  out.push_back(c.front().token());
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out.push_back(TokenTree::punct(',', Spacing::Alone, token::call_site));
    out.append(param_name(*params[i]));
  }
  out.push_back(c.back().token());
  return out;
}

TokenStream where_tokens(const Node& where_clause) {
  if (where_predicates(where_clause).empty()) return {};
  return to_tokens(where_clause);
}

void insert_first_param(Node& generics, Node param) {
  auto& c = generics.children();
  if (c.empty()) {
    c.push_back(views_leaf('<'));
    c.push_back(std::move(param));
    c.push_back(views_leaf('>'));
    return;
  }
  const bool others = !generic_params(generics).empty();
  c.insert(c.begin() + 1, std::move(param));
  if (others) c.insert(c.begin() + 2, views_leaf(','));
}

std::vector<const Node*> where_predicates(const Node& where_clause) {
  std::vector<const Node*> out;
  for (const Node& child : where_clause.children()) {
    if (child.is(NodeKind::WherePredicate)) out.push_back(&child);
  }
  return out;
}

void push_predicate(Node& where_clause, Node predicate) {
  auto& c = where_clause.children();
  if (c.empty()) {
    c.push_back(Node::leaf(TokenTree::ident("where", token::call_site)));
  } else if (!c.back().is_punct(',') && !where_predicates(where_clause).empty()) {
    c.push_back(views_leaf(','));
  }
  c.push_back(std::move(predicate));
}

// ---- items ------------------------------------------------------------------

Node& DeriveInputView::vis() const {
  return *node_->child(NodeKind::Visibility);
}

const TokenTree& DeriveInputView::ident() const {
  // [ Attribute* Visibility keyword ident ... ]
  return node_->children()[views_index_of(*node_, NodeKind::Visibility) + 2].token();
}

Node& DeriveInputView::generics() const {
  return *node_->child(NodeKind::Generics);
}

Node& DeriveInputView::where_clause() const {
  return *node_->child(NodeKind::WhereClause);
}

Node* DeriveInputView::fields() const {
  if (Node* named = node_->child(NodeKind::FieldsNamed)) return named;
  return node_->child(NodeKind::FieldsUnnamed);
}

const Node* DeriveInputView::variants_group() const {
  if (!node_->is(NodeKind::ItemEnum)) return nullptr;
  return &node_->children().back();
}

std::vector<Node*> DeriveInputView::variants() const {
  std::vector<Node*> out;
  if (!node_->is(NodeKind::ItemEnum)) return out;
  for (Node& child : node_->children().back().children()) {
    if (child.is(NodeKind::Variant)) out.push_back(&child);
  }
  return out;
}

const Node& FieldView::vis() const {
  return *node_->child(NodeKind::Visibility);
}

const Node* FieldView::ident() const {
  const auto& c = node_->children();
  const std::size_t at = views_index_of(*node_, NodeKind::Visibility) + 1;
  if (at + 1 < c.size() && c[at].is_leaf() && c[at].token().is_ident() && c[at + 1].is_punct(':')) {
    return &c[at];
  }
  return nullptr;
}

const Node* FieldView::colon() const {
  const Node* name = ident();
  return name == nullptr ? nullptr : name + 1;
}

const Node& FieldView::ty() const {
  return node_->children().back();
}

std::vector<const Node*> fields_of(const Node& fields) {
  std::vector<const Node*> out;
  for (const Node& child : fields_group(fields).children()) {
    if (child.is(NodeKind::Field)) out.push_back(&child);
  }
  return out;
}

const Node& fields_group(const Node& fields) {
  return fields.children().front();
}

const TokenTree& VariantView::ident() const {
  return node_->children()[views_index_of(*node_, NodeKind::Visibility) + 1].token();
}

const Node* VariantView::fields() const {
  if (const Node* named = node_->child(NodeKind::FieldsNamed)) return named;
  return node_->child(NodeKind::FieldsUnnamed);
}

const Node* VariantView::discriminant() const {
  const auto& c = node_->children();
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    if (c[i].is_punct('=')) return &c[i + 1];
  }
  return nullptr;
}

}  // namespace moorage::syntax

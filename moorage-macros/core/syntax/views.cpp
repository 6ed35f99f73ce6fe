/*
 * Gives named access to the children of syntax nodes, either by searching for a child's kind or by
 * counting from a child whose place is known. Constructors check the node's kind once, and the
 * accessors then rely on that layout without copying nodes. What they return points into the child
 * lists, so a pointer taken earlier must not be used after `append_attribute` or
 * `insert_first_param` has inserted into the same list. The generics and where-clause helpers
 * instead build new token streams, and those that print a list as it stands yield nothing when it
 * has no parameters or predicates.
 */
#include "syntax/views.h"

#include "token/keywords.h"

namespace moorage::syntax {

using token::Delimiter;
using token::Spacing;
using token::TokenStream;
using token::TokenTree;

namespace {

// Callers add or subtract small offsets from this index, so a missing anchor has to end in `fault`
// and not in a made-up position.
std::size_t views_index_of(const Node& parent, NodeKind kind) {
  for (std::size_t i = 0; i < parent.children().size(); ++i) {
    if (parent.children()[i].is(kind)) return i;
  }
  fault("a node lacks a child its layout promises");
}

bool views_is_param(const Node& node) {
  return kind_class(node.kind()) == NodeClass::Param;
}

Node views_leaf(char ch) {
  // Spacing is `Alone` so that the character never fuses with punctuation printed after it.
  return Node::leaf(TokenTree::punct(ch, Spacing::Alone, token::call_site));
}

void views_expect_kind(const Node& node, NodeKind kind) {
  check(node.is(kind), "a view of a node of another kind");
}

}  // namespace

// ---- paths ----------------------------------------------------------------

PathView::PathView(const Node& path) : node_(&path) {
  views_expect_kind(path, NodeKind::Path);
}

bool PathView::has_leading_colon() const {
  const Vec<Node>& c = node_->children();
  // A path such as `a::b` starts with a segment, so only `::a::b` has colons in the first two
  // places.
  return c.size() >= 2 && c[0].is_punct(':') && c[1].is_punct(':');
}

Vec<const Node*> PathView::segments() const {
  Vec<const Node*> out;
  for (const Node& child : node_->children()) {
    if (child.is(NodeKind::PathSegment)) out.push_back(&child);
  }
  return out;
}

const TokenTree* PathView::get_ident() const {
  if (has_leading_colon()) return nullptr;
  const Vec<const Node*> segs = segments();
  // The count is tested before `segs[0]` is read, so a path without segments gives nullptr too.
  // `a::pin` fails on the count and `pin<T>` on its arguments.
  if (segs.size() != 1 || segment_arguments(*segs[0]) != nullptr) return nullptr;
  return &segment_ident(*segs[0]);
}

bool PathView::is_ident(Str name) const {
  const TokenTree* ident = get_ident();
  return ident != nullptr && ident->is_name(name);
}

const TokenTree& segment_ident(const Node& segment) {
  views_expect_kind(segment, NodeKind::PathSegment);
  return segment.at(0).token();
}

const Node* segment_arguments(const Node& segment) {
  for (const Node& child : segment.children()) {
    // Both spellings count as arguments: `Vec<T>` and `Fn(A) -> B`.
    if (child.is(NodeKind::AngleBracketedArgs) || child.is(NodeKind::ParenthesizedArgs)) {
      return &child;
    }
  }
  return nullptr;
}

// ---- attributes -------------------------------------------------------------

AttributeView::AttributeView(const Node& attribute) : node_(&attribute) {
  views_expect_kind(attribute, NodeKind::Attribute);
}

bool AttributeView::is_inner() const {
  const Vec<Node>& c = node_->children();
  // In `#![x]` the `!` is child 1; in `#[x]` that place holds the bracketed part.
  return c.size() >= 2 && c[1].is_punct('!');
}

const Node& AttributeView::path() const {
  // Path and arguments both sit inside the last child, so the lookup is the same with or without
  // the `!` before it.
  return node_->children().back().expect(NodeKind::Path);
}

const Node& AttributeView::args() const {
  return node_->children().back().expect(NodeKind::AttrArgs);
}

AttributeView::Form AttributeView::form() const {
  const Node& a = args();
  // The arguments node is there even when nothing follows the path. `#[pin]` leaves it empty,
  // `#[doc = "x"]` starts it with `=`, and `#[derive(A)]` starts it with a group.
  if (a.empty()) return Form::Bare;
  return a.at(0).is_punct('=') ? Form::NameValue : Form::List;
}

const TokenTree* AttributeView::list() const {
  // `form()` has to come first: only a form other than `Bare` guarantees that child 0 exists.
  return form() == Form::List ? &args().at(0).token() : nullptr;
}

const TokenTree* AttributeView::eq_token() const {
  return form() == Form::NameValue ? &args().at(0).token() : nullptr;
}

Vec<const Node*> attributes(const Node& node) {
  Vec<const Node*> out;
  for (const Node& child : node.children()) {
    if (child.is(NodeKind::Attribute)) out.push_back(&child);
  }
  return out;
}

void append_attribute(Node& node, Node attribute) {
  Vec<Node>& c = node.children();
  std::size_t at = 0;
  // Stops at the first child that is no attribute. With two attributes and then a visibility, the
  // new one goes in at index 2.
  while (at < c.size() && c[at].is(NodeKind::Attribute))
    ++at;
  c.insert(at, moorage::move(attribute));
}

// ---- generics ---------------------------------------------------------------

Vec<const Node*> generic_params(const Node& generics) {
  views_expect_kind(generics, NodeKind::Generics);
  Vec<const Node*> out;
  for (const Node& child : generics.children()) {
    if (views_is_param(child)) out.push_back(&child);
  }
  return out;
}

TokenStream param_name(const Node& param) {
  if (param.is(NodeKind::LifetimeParam)) return to_tokens(param.expect(NodeKind::Lifetime));
  // A const parameter's first leaf is the keyword, so its name is the leaf after `const`: `const
  // N: usize` gives `N`. For a type parameter the first leaf is already the name. Attributes are
  // not leaves and are passed over.
  bool after_const = !param.is(NodeKind::ConstParam);
  for (const Node& child : param.children()) {
    if (!child.is_leaf()) continue;
    if (after_const) return TokenStream{child.token()};
    after_const = child.is_ident(kw::const_);
  }
  fault("a generic parameter without a name");
}

TokenStream decl_generics(const Node& generics) {
  // An empty `<>` prints nothing, just like generics that were never written.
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
      // Only direct children of the parameter are tested. `T: Copy = u8` prints as `T: Copy`,
      // while the `=` in a bound like `Iterator<Item = u8>` lies deeper, inside the bounds node,
      // and does not cut it short.
      if (part.is_punct('=')) break;
      print(part, out);
    }
  }
  return out;
}

TokenStream type_generics(const Node& generics) {
  const Vec<const Node*> params = generic_params(generics);
  if (params.empty()) return {};
  const Vec<Node>& c = generics.children();
  TokenStream out;
  // The parameters are known to exist here, so the first and last children are the `<` and `>` as
  // written. Commas are made afresh, which drops a trailing one: `<'a, T: Copy, const N: usize,>`
  // becomes `<'a, T, N>`.
  out.push_back(c.front().token());
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out.push_back(TokenTree::punct(',', Spacing::Alone, token::call_site));
    out.append(param_name(*params[i]));
  }
  out.push_back(c.back().token());
  return out;
}

TokenStream where_tokens(const Node& where_clause) {
  // A lone `where` without predicates also prints nothing.
  if (where_predicates(where_clause).empty()) return {};
  return to_tokens(where_clause);
}

TokenStream where_with(const Node& where_clause, const TokenStream& predicate) {
  TokenStream out;
  // Tests for predicates, not for an empty node: a bare `where` in the source is replaced by a new
  // one and not printed twice.
  if (where_predicates(where_clause).empty()) {
    out.push_back(TokenTree::ident(token::Text::borrowed(kw::where), token::call_site));
  } else {
    print(where_clause, out);
    // `where T: A` needs the comma before `U: B`; `where T: A,` already has it, and a second would
    // not parse.
    if (!where_clause.children().back().is_punct(',')) out.push_back(views_leaf(',').token());
  }
  out.append(predicate);
  return out;
}

void insert_first_param(Node& generics, Node param) {
  Vec<Node>& c = generics.children();
  // This is for generics with no children at all. A written `<>` has its brackets already and
  // takes the path below.
  if (c.empty()) {
    c.push_back(views_leaf('<'));
    c.push_back(moorage::move(param));
    c.push_back(views_leaf('>'));
    return;
  }
  // Must be read before the insertion, since the new parameter would count itself. For `<T>`,
  // index 1 is just after `<` and the comma goes to index 2, giving `<'a, T>`; `<>` becomes `<'a>`
  // with no comma.
  const bool others = !generic_params(generics).empty();
  c.insert(1, moorage::move(param));
  if (others) c.insert(2, views_leaf(','));
}

Vec<const Node*> where_predicates(const Node& where_clause) {
  views_expect_kind(where_clause, NodeKind::WhereClause);
  Vec<const Node*> out;
  for (const Node& child : where_clause.children()) {
    if (child.is(NodeKind::WherePredicate)) out.push_back(&child);
  }
  return out;
}

// ---- structs, enums, unions ---------------------------------------------------

DeriveInputView::DeriveInputView(Node& item) : node_(&item) {
  check(
      item.is(NodeKind::ItemStruct) || item.is(NodeKind::ItemEnum) || item.is(NodeKind::ItemUnion),
      "a derive-input view of something that is no struct, enum or union");
}

Node& DeriveInputView::vis() const {
  return node_->expect(NodeKind::Visibility);
}

// Counts from the visibility because the number of attributes before it varies. The Visibility
// node must therefore be present even on a private item.
const TokenTree& DeriveInputView::ident() const {
  // [ Attribute* Visibility keyword ident ... ]
  return node_->at(views_index_of(*node_, NodeKind::Visibility) + 2).token();
}

Node& DeriveInputView::generics() const {
  return node_->expect(NodeKind::Generics);
}

Node& DeriveInputView::where_clause() const {
  return node_->expect(NodeKind::WhereClause);
}

Node* DeriveInputView::fields() const {
  if (Node* named = node_->child(NodeKind::FieldsNamed)) return named;
  return node_->child(NodeKind::FieldsUnnamed);
}

Node& DeriveInputView::variants_group() const {
  // Without this check the last child of a struct or union would be taken for the variants.
  check(node_->is(NodeKind::ItemEnum), "the variants of something that is no enum");
  return node_->children().back();
}

Vec<const Node*> DeriveInputView::variants() const {
  Vec<const Node*> out;
  for (const Node& child : variants_group().children()) {
    if (child.is(NodeKind::Variant)) out.push_back(&child);
  }
  return out;
}

FieldView::FieldView(const Node& field) : node_(&field) {
  views_expect_kind(field, NodeKind::Field);
}

const Node& FieldView::vis() const {
  return node_->expect(NodeKind::Visibility);
}

const Node* FieldView::ident() const {
  const Vec<Node>& c = node_->children();
  const std::size_t at = views_index_of(*node_, NodeKind::Visibility) + 1;
  // A named field has a name and a colon right after its visibility. In a tuple field the type
  // stands there as the last child, so the bounds test fails first. `is_leaf` comes before
  // `token()`, which is meant for leaves.
  if (at + 1 < c.size() && c[at].is_leaf() && c[at].token().is_ident() && c[at + 1].is_punct(':')) {
    return &c[at];
  }
  return nullptr;
}

const Node* FieldView::colon() const {
  const Node* name = ident();
  // `ident()` has already verified that the next child is the colon, and children lie side by side
  // in the vector, so stepping the pointer is enough.
  return name == nullptr ? nullptr : name + 1;
}

const Node& FieldView::ty() const {
  return node_->children().back();
}

Vec<const Node*> fields_of(const Node& fields) {
  Vec<const Node*> out;
  for (const Node& child : fields_group(fields).children()) {
    if (child.is(NodeKind::Field)) out.push_back(&child);
  }
  return out;
}

const Node& fields_group(const Node& fields) {
  check(fields.is(NodeKind::FieldsNamed) || fields.is(NodeKind::FieldsUnnamed),
        "the fields of something that has none");
  return fields.at(0);
}

VariantView::VariantView(const Node& variant) : node_(&variant) {
  views_expect_kind(variant, NodeKind::Variant);
}

const TokenTree& VariantView::ident() const {
  // One past the visibility, not two as for an item, because a variant has no keyword before its
  // name.
  return node_->at(views_index_of(*node_, NodeKind::Visibility) + 1).token();
}

const Node* VariantView::fields() const {
  if (const Node* named = node_->child(NodeKind::FieldsNamed)) return named;
  return node_->child(NodeKind::FieldsUnnamed);
}

const Node* VariantView::discriminant() const {
  const Vec<Node>& c = node_->children();
  // The bound leaves room for the child after `=`. For `A = 3` the result is the node holding `3`.
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    if (c[i].is_punct('=')) return &c[i + 1];
  }
  return nullptr;
}

// ---- implementation blocks ------------------------------------------------------

ImplView::ImplView(Node& block) : node_(&block) {
  views_expect_kind(block, NodeKind::ItemImpl);
}

const Node* ImplView::unsafe_keyword() const {
  for (const Node& child : node_->children()) {
    // Looks no further than `impl`, since the qualifier can only come before it.
    if (child.is_ident(kw::impl)) break;
    if (child.is_ident(kw::unsafe)) return &child;
  }
  return nullptr;
}

Node& ImplView::generics() const {
  return node_->expect(NodeKind::Generics);
}

Node* ImplView::trait_path() const {
  Vec<Node>& c = node_->children();
  for (std::size_t i = 1; i < c.size(); ++i) {
    // Only a `for` that is a direct child separates trait and type. One inside a type, as in
    // `for<'a> fn(&'a T)`, belongs to that type's own node. Starting at 1 keeps `i - 1` in range.
    if (c[i].is_ident(kw::for_)) return &c[i - 1];
  }
  return nullptr;
}

const Node* ImplView::negative() const {
  const Vec<Node>& c = node_->children();
  for (std::size_t i = 2; i < c.size(); ++i) {
    // In `impl !Trait for T` the `!` stands two children before `for`. Without it, that place
    // holds something else and the result is nullptr.
    if (c[i].is_ident(kw::for_)) return c[i - 2].is_punct('!') ? &c[i - 2] : nullptr;
  }
  return nullptr;
}

Node& ImplView::self_ty() const {
  // The self type comes directly before the where clause in both inherent and trait blocks, so the
  // WhereClause node has to exist even when no `where` was written.
  return node_->at(views_index_of(*node_, NodeKind::WhereClause) - 1);
}

Node& ImplView::where_clause() const {
  return node_->expect(NodeKind::WhereClause);
}

Node& ImplView::body() const {
  Node& last = node_->children().back();
  check(last.is_group(), "an implementation block without its braces");
  return last;
}

Vec<Node*> ImplView::items() const {
  Vec<Node*> out;
  for (Node& child : body().children()) {
    if (!child.is(NodeKind::Attribute)) out.push_back(&child);
  }
  return out;
}

SignatureView::SignatureView(Node& signature) : node_(&signature) {
  views_expect_kind(signature, NodeKind::Signature);
}

// The anchor for the qualifiers and the name: in `const unsafe fn f` it is 2, so children 0 and 1
// are qualifiers and child 3 is the name.
std::size_t SignatureView::fn_index() const {
  const Vec<Node>& c = node_->children();
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i].is_ident(kw::fn)) return i;
  }
  fault("a signature without `fn`");
}

Vec<Node*> SignatureView::qualifiers() const {
  Vec<Node*> out;
  const std::size_t fn_at = fn_index();
  for (std::size_t i = 0; i < fn_at; ++i)
    out.push_back(&node_->at(i));
  return out;
}

const Node* SignatureView::unsafe_keyword() const {
  for (Node* part : qualifiers()) {
    if (part->is_ident(kw::unsafe)) return part;
  }
  return nullptr;
}

Node& SignatureView::name() const {
  return node_->at(fn_index() + 1);
}

Node& SignatureView::generics() const {
  return node_->expect(NodeKind::Generics);
}

Node& SignatureView::params() const {
  return node_->expect(NodeKind::Group);
}

Vec<Node*> SignatureView::args() const {
  Vec<Node*> out;
  for (Node& child : params().children()) {
    if (child.is(NodeKind::FnArg)) out.push_back(&child);
  }
  return out;
}

Node& SignatureView::output() const {
  return node_->expect(NodeKind::ReturnType);
}

Node& SignatureView::where_clause() const {
  return node_->expect(NodeKind::WhereClause);
}

// ---- runs of tokens -----------------------------------------------------------

TokenStream open_invisible(const TokenStream& tokens) {
  // Nested invisible groups are flattened in order, so an invisible group of `a` and another
  // holding `b` yields `a b`. Groups with real delimiters are copied whole, and invisible groups
  // inside them stay closed.
  TokenStream out;
  for (const TokenTree& tree : tokens) {
    if (tree.is_group(Delimiter::None)) {
      out.append(open_invisible(tree.stream()));
    } else {
      out.push_back(tree);
    }
  }
  return out;
}

}  // namespace moorage::syntax

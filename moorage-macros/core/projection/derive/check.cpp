#include "projection/derive/check.h"

#include "syntax/cursor.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "token/keywords.h"
#include "token/text.h"

namespace moorage::projection {

using syntax::AttributeView;
using syntax::FieldView;
using syntax::Node;
using syntax::NodeKind;
using syntax::ParseStream;
using syntax::VariantView;
using token::Delimiter;
using token::Error;
using token::TokenStream;
using token::TokenTree;

namespace {

// ---- packed layouts -----------------------------------------------------------

// A field of a packed struct may not be aligned, so it cannot be pinned in
// place, nor even referenced: a `repr(...)` with a `packed` item is refused.
token::Status check_not_packed(const UserType& user, bool is_enum) {
  for (const Node* attr : user.attrs) {
    const AttributeView view(*attr);
    if (view.form() != AttributeView::Form::List || !view.has_name("repr")) continue;
    const TokenTree& list = *view.list();
    MOORAGE_TRY_ASSIGN(
        Node metas, syntax::parse_all(list.stream(), syntax::parse_meta_list, list.span_close()));
    for (const Node& meta : metas.children()) {
      if (!meta.is(NodeKind::Meta)) continue;
      if (!syntax::PathView(meta.expect(NodeKind::Path)).is_ident("packed")) continue;
      const bool name_value = meta.children().size() > 1 && meta.at(1).is_punct('=');
      if (is_enum) {
        return syntax::error_at(meta,
                                "#[repr(packed)] attribute should be applied to a struct or union");
      }
      if (name_value) {
        return syntax::error_at(meta, "#[repr(packed)] attribute should not be name-value pair");
      }
      return syntax::error_at(meta,
                              "#[moorage] attribute may not be used on #[repr(packed)] types");
    }
  }
  return token::Ok{};
}

// ---- `project_replace` on a type that may be unsized -------------------------------

// Whether `name` is a type parameter declared `?Sized`, in the generics or
// the where clause.
bool check_is_maybe_unsized_param(const Context& cx, Str name) {
  auto maybe_unsized = [](const Node& node) {
    const TokenStream tokens = syntax::to_tokens(node);
    syntax::Parser parser(tokens);
    ParseStream& input = parser.input();
    for (; !input.empty(); input.advance()) {
      if (input.peek_punct("?") && input.peek(1) != nullptr && input.peek(1)->is_name("Sized")) {
        return true;
      }
    }
    return false;
  };
  for (const Node* param : syntax::generic_params(*cx.user_type.generics)) {
    if (param->is(NodeKind::TypeParam) &&
        param->at(syntax::attributes(*param).size()).token().is_name(name) &&
        maybe_unsized(*param)) {
      return true;
    }
  }
  for (const Node* predicate : syntax::where_predicates(*cx.user_type.where_clause)) {
    const TokenStream tokens = syntax::to_tokens(*predicate);
    syntax::Parser parser(tokens);
    const TokenTree* first = parser.input().peek();
    if (first != nullptr && first->is_name(name) && parser.input().peek_punct(":", 1) &&
        maybe_unsized(*predicate)) {
      return true;
    }
  }
  return false;
}

// The trees of the last element of a tuple type's content, `(A, B<C, D>, E)`
// giving `E`: commas inside generic arguments separate nothing.
TokenStream check_last_element(ParseStream input) {
  TokenStream element;
  std::size_t angles = 0;
  while (!input.empty()) {
    if (input.peek_punct("->")) {
      element.push_back(input.advance());
      element.push_back(input.advance());
      continue;
    }
    const TokenTree& tree = input.advance();
    if (tree.is_punct('<')) ++angles;
    if (tree.is_punct('>') && angles > 0) --angles;
    if (tree.is_punct(',') && angles == 0) {
      // A trailing comma ends the last element; any other starts a new one.
      if (!input.empty()) element = TokenStream();
      continue;
    }
    element.push_back(tree);
  }
  return element;
}

// Whether the type read from `input` (all of it) may be unsized, as far as
// its spelling tells: a slice, `str`, a trait object, a `?Sized` parameter,
// in parentheses or as the last element of a tuple, whose last element may
// be unsized too. Any other type is taken as `Sized`; the compiler judges
// the rest, at the argument.
bool check_may_be_unsized(const Context& cx, ParseStream& input, std::size_t depth = 0) {
  const TokenTree* first = input.peek();
  if (first == nullptr || depth > syntax::max_parse_depth) return false;
  const bool alone = input.peek(1) == nullptr;
  if (first->is_group(Delimiter::Parenthesis) && alone) {
    const TokenStream element = check_last_element(input.enter());
    syntax::Parser last(element);
    return check_may_be_unsized(cx, last.input(), depth + 1);
  }
  if (first->is_group(Delimiter::Bracket) && alone) {
    for (ParseStream inside = input.enter(); !inside.empty(); inside.advance()) {
      if (inside.peek_punct(";")) return false;  // an array
    }
    return true;
  }
  if (first->is_ident(kw::dyn)) return true;
  if (first->is_ident() && alone) {
    return first->is_name("str") || check_is_maybe_unsized_param(cx, first->unraw());
  }
  return false;
}

token::Status check_replace_sized(const Context& cx, const Node& fields) {
  if (cx.project_replace.kind() == ProjReplace::Absent) return token::Ok{};
  const Vec<const Node*> list = syntax::fields_of(fields);
  if (list.empty()) return token::Ok{};
  const FieldView last(*list.back());
  const TokenStream ty = syntax::to_tokens(last.ty());
  syntax::Parser parser(ty);
  if (!check_may_be_unsized(cx, parser.input())) return token::Ok{};
  String text("`project_replace` needs a `Sized` type, but the last field");
  if (last.ident() != nullptr) {
    text += " `";
    text += last.ident()->token().text();
    text += "`";
  }
  text += " has the type `";
  text += token::to_text(syntax::open_invisible(ty));
  text += "`, which may not be `Sized`";
  return Error::at(*cx.project_replace.span(), moorage::move(text));
}

// ---- the shape ---------------------------------------------------------------------

constexpr Str check_zero_fields =
    "#[moorage] attribute may not be used on structs with zero fields";

token::Status check_struct_shape(const TokenTree& ident, const Node* fields) {
  if (fields == nullptr) return Error::at(ident.span(), check_zero_fields);
  if (syntax::fields_of(*fields).empty()) {
    return Error::at(syntax::fields_group(*fields).token().span(), check_zero_fields);
  }
  return token::Ok{};
}

token::Status check_enum_shape(Node& item) {
  const syntax::DeriveInputView view(item);
  const Node& braces = view.variants_group();
  const Vec<const Node*> variants = view.variants();
  if (variants.empty()) {
    return Error::at(braces.token().span(),
                     "#[moorage] attribute may not be used on enums without variants");
  }
  bool has_field = false;
  for (const Node* node : variants) {
    const VariantView variant(*node);
    if (const Node* discriminant = variant.discriminant()) {
      return syntax::error_at(*discriminant,
                              "#[moorage] attribute may not be used on enums with discriminants");
    }
    if (const Node* pin = utils::find(variant.attrs(), "pin")) {
      return syntax::error_at(*pin, pin_not_on_a_field);
    }
    if (const Node* fields = variant.fields(); fields && !syntax::fields_of(*fields).empty()) {
      has_field = true;
    }
  }
  if (!has_field) {
    // From the first variant to the last token between the braces, a
    // trailing comma included.
    TokenStream content;
    for (const Node& child : braces.children())
      syntax::print(child, content);
    return Error::spanning(content,
                           "#[moorage] attribute may not be used on enums with zero fields");
  }
  return token::Ok{};
}

// ---- the `#[pin]` markers ---------------------------------------------------------

token::Status check_markers(Context& cx, const Node& fields) {
  for (const Node* node : syntax::fields_of(fields)) {
    const FieldView field(*node);
    MOORAGE_TRY_ASSIGN(const Node* pin, utils::find_exact(field.attrs(), "pin"));
    cx.pinned.push_back(pin != nullptr);
    if (pin != nullptr) cx.pinned_fields.push_back(&field.ty());
  }
  return token::Ok{};
}

}  // namespace

token::Status check_struct(Context& cx, const Node* fields) {
  MOORAGE_TRY(check_not_packed(cx.user_type, false));
  MOORAGE_TRY(check_struct_shape(cx.user_type.ident, fields));
  MOORAGE_TRY(check_replace_sized(cx, *fields));
  return check_markers(cx, *fields);
}

token::Status check_enum(Context& cx, Node& item) {
  if (cx.project_replace.kind() == ProjReplace::Unnamed) {
    return Error::at(*cx.project_replace.span(),
                     "`project_replace` argument requires a value when used on enums");
  }
  MOORAGE_TRY(check_not_packed(cx.user_type, true));
  MOORAGE_TRY(check_enum_shape(item));
  for (const Node* node : syntax::DeriveInputView(item).variants()) {
    if (const Node* fields = VariantView(*node).fields()) MOORAGE_TRY(check_markers(cx, *fields));
  }
  return token::Ok{};
}

}  // namespace moorage::projection

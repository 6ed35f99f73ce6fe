// Types.
//
// One function reads every form; `allow_plus` says whether a top-level `+`
// belongs to the type (`impl A + B`, `dyn A + B`, a 2015 `Error + Send`) or
// to whatever surrounds it (after `&`, `*const`, `as`, and in the return
// type of `fn()` and `Fn()`).
//
// A type counts one level of nesting, except a path: the types inside a
// path stand in its generic arguments, which count for it, so that
// `Option<Option<T>>` costs one level per `Option`.
#include "syntax/full/internal.h"
#include "syntax/full/parse_full.h"
#include "token/keywords.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenTree;

namespace {

Result<Node> type_parse(ParseStream& input, bool allow_plus);

// `dyn` is a keyword before a bound: `dyn Trait`, `dyn 'a`, `dyn for<'a>
// Fn()`. In 2015 code it is a name like any other: `dyn::Tr`, `Box<dyn>`,
// `dyn<T>`.
bool type_peek_dyn(const ParseStream& input) {
  return input.peek_ident(kw::dyn) && !input.peek_punct("::", 1) && !input.peek_punct("<", 1) &&
         peek_bound(input, 1);
}

// The next token can start a path type: a qualified self, `::`, or a name a
// path may start with.
bool type_peek_path(const ParseStream& input) {
  const TokenTree* tree = input.peek();
  if (tree == nullptr) return false;
  if (input.peek_punct("<") || input.peek_punct("::")) return true;
  if (!tree->is_ident() || tree->is_ident(kw::underscore)) return false;
  if (tree->is_raw() || !is_keyword(tree->text())) return !type_peek_dyn(input);
  return is_path_keyword(tree->text());
}

Node type_with_group(NodeKind kind, const TokenTree& group, Vec<Node> items) {
  Node node(kind);
  node.children().push_back(Node::group(group, moorage::move(items)));
  return node;
}

// `()`, `(T,)`, `(A, B)` or the parenthesized `(T)`.
Result<Node> type_parse_paren(ParseStream& input) {
  const TokenTree& group = *input.peek();
  ParseStream inner = input.enter();
  Vec<Node> items;
  if (inner.empty()) return type_with_group(NodeKind::TypeTuple, group, moorage::move(items));
  MOORAGE_TRY_ASSIGN(Node first, parse_type(inner));
  items.push_back(moorage::move(first));
  if (inner.empty()) return type_with_group(NodeKind::TypeParen, group, moorage::move(items));
  while (!inner.empty()) {
    MOORAGE_TRY(inner.expect_punct(",", items));
    if (inner.empty()) break;
    MOORAGE_TRY_ASSIGN(Node element, parse_type(inner));
    items.push_back(moorage::move(element));
  }
  return type_with_group(NodeKind::TypeTuple, group, moorage::move(items));
}

// `[T]` or `[T; N]`.
Result<Node> type_parse_bracket(ParseStream& input) {
  const TokenTree& group = *input.peek();
  ParseStream inner = input.enter();
  Vec<Node> items;
  MOORAGE_TRY_ASSIGN(Node element, parse_type(inner));
  items.push_back(moorage::move(element));
  if (inner.empty()) return type_with_group(NodeKind::TypeSlice, group, moorage::move(items));
  MOORAGE_TRY(inner.expect_punct(";", items));
  MOORAGE_TRY_ASSIGN(Node length, parse_expr(inner));
  items.push_back(moorage::move(length));
  MOORAGE_TRY(inner.expect_end());
  return type_with_group(NodeKind::TypeArray, group, moorage::move(items));
}

Result<Node> type_parse_reference(ParseStream& input) {
  Node ty(NodeKind::TypeReference);
  Vec<Node>& children = ty.children();
  children.push_back(input.leaf());  // `&`; `&&` is two references
  if (input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    children.push_back(moorage::move(lifetime));
  }
  input.eat_keyword(kw::mut, children);
  MOORAGE_TRY_ASSIGN(Node inner, type_parse(input, false));
  children.push_back(moorage::move(inner));
  return ty;
}

Result<Node> type_parse_pointer(ParseStream& input) {
  Node ty(NodeKind::TypePtr);
  Vec<Node>& children = ty.children();
  children.push_back(input.leaf());  // `*`
  if (!input.eat_keyword(kw::const_, children) && !input.eat_keyword(kw::mut, children)) {
    Lookahead lookahead(input);
    lookahead.peek_ident(kw::const_);
    lookahead.peek_ident(kw::mut);
    return lookahead.error();
  }
  MOORAGE_TRY_ASSIGN(Node inner, type_parse(input, false));
  children.push_back(moorage::move(inner));
  return ty;
}

// One bound, or with `allow_plus` all of them, after `impl` or `dyn` (or
// nothing, for a 2015 `for<'a> Trait<'a>` object).
Result<Node> type_parse_bounded(ParseStream& input, Node ty, bool allow_plus) {
  if (allow_plus) {
    MOORAGE_TRY(parse_bounds(input, ty.children()));
    return ty;
  }
  MOORAGE_TRY_ASSIGN(Node bound, parse_bound(input));
  ty.children().push_back(moorage::move(bound));
  return ty;
}

// `#[attr] name: Type`, `_: Type`, `Type`, or the variadic `...`.
Result<Node> type_parse_bare_fn_arg(ParseStream& input, bool& variadic) {
  Node arg(NodeKind::BareFnArg);
  Vec<Node>& children = arg.children();
  MOORAGE_TRY(parse_outer_attributes(input, children));
  if (input.eat_punct("...", children)) {
    variadic = true;
    return arg;
  }
  const TokenTree* name = input.peek();
  if (name != nullptr && (input.peek_plain_ident() || name->is_ident(kw::underscore)) &&
      input.peek_punct(":", 1) && !input.peek_punct("::", 1)) {
    children.push_back(input.leaf());
    children.push_back(input.leaf());
  }
  MOORAGE_TRY_ASSIGN(Node ty, parse_type(input));
  children.push_back(moorage::move(ty));
  return arg;
}

// `for<'a> unsafe extern "C" fn(A, ...) -> R`.
Result<Node> type_parse_bare_fn(ParseStream& input) {
  Node ty(NodeKind::TypeBareFn);
  Vec<Node>& children = ty.children();
  if (input.peek_ident(kw::for_)) {
    MOORAGE_TRY_ASSIGN(Node binder, parse_bound_lifetimes(input));
    children.push_back(moorage::move(binder));
  }
  input.eat_keyword(kw::unsafe, children);
  if (input.peek_ident(kw::extern_)) children.push_back(parse_abi(input));
  MOORAGE_TRY(input.expect_keyword(kw::fn, children));
  if (!input.peek_group(Delimiter::Parenthesis)) return input.error_expected("`(`");
  const TokenTree& group = *input.peek();
  ParseStream inner = input.enter();
  Vec<Node> args;
  bool variadic = false;
  while (!inner.empty()) {
    // The variadic `...` only ends the list.
    if (variadic) return inner.error_expected("`)`");
    MOORAGE_TRY_ASSIGN(Node arg, type_parse_bare_fn_arg(inner, variadic));
    args.push_back(moorage::move(arg));
    if (inner.empty()) break;
    MOORAGE_TRY(inner.expect_punct(",", args));
  }
  children.push_back(Node::group(group, moorage::move(args)));
  Node ret(NodeKind::ReturnType);
  if (input.eat_punct("->", ret.children())) {
    MOORAGE_TRY_ASSIGN(Node result, type_parse(input, false));
    ret.children().push_back(moorage::move(result));
  }
  children.push_back(moorage::move(ret));
  return ty;
}

// `for<'a>` opens a bare fn or a trait object without `dyn`; what follows
// the binder decides.
Result<Node> type_parse_for(ParseStream& input, bool allow_plus) {
  ParseStream fork = input.fork();
  MOORAGE_TRY(parse_bound_lifetimes(fork));
  if (fork.peek_ident(kw::fn) || fork.peek_ident(kw::unsafe) || fork.peek_ident(kw::extern_)) {
    return type_parse_bare_fn(input);
  }
  return type_parse_bounded(input, Node(NodeKind::TypeTraitObject), allow_plus);
}

// `path!` and its group, after the path (the child of `ty`).
Result<Node> type_parse_macro(ParseStream& input, Node ty) {
  Node mac(NodeKind::Macro);
  mac.children().push_back(moorage::move(ty.at(0)));
  mac.children().push_back(input.leaf());
  const TokenTree* group = input.peek();
  if (group == nullptr || !group->is_group()) {
    Lookahead lookahead(input);
    lookahead.peek_group(Delimiter::Parenthesis, "`(`");
    lookahead.peek_group(Delimiter::Bracket, "`[`");
    lookahead.peek_group(Delimiter::Brace, "`{`");
    return lookahead.error();
  }
  mac.children().push_back(input.leaf());
  Node macro_type(NodeKind::TypeMacro);
  macro_type.children().push_back(moorage::move(mac));
  return macro_type;
}

// `Trait + Send` in 2015 code: the path of `ty` is the first bound.
Result<Node> type_parse_object(ParseStream& input, Node ty) {
  Node object(NodeKind::TypeTraitObject);
  Node bound(NodeKind::Bound);
  bound.children().push_back(moorage::move(ty.at(0)));
  object.children().push_back(moorage::move(bound));
  // peek_bound tells a further bound from a trailing `+`.
  while (input.eat_punct("+", object.children())) {
    if (!peek_bound(input)) break;
    MOORAGE_TRY_ASSIGN(Node next, parse_bound(input));
    object.children().push_back(moorage::move(next));
  }
  return object;
}

// A path, a macro call `m!(...)`, or a 2015 trait object `Trait + Send`.
Result<Node> type_parse_path(ParseStream& input, bool allow_plus) {
  Node ty(NodeKind::TypePath);
  MOORAGE_TRY(parse_qpath(input, PathStyle::Type, ty.children()));
  const bool qualified = ty.children().size() == 2;
  if (!qualified && input.peek_punct("!") && !input.peek_punct("!=")) {
    return type_parse_macro(input, moorage::move(ty));
  }
  if (qualified || !allow_plus || !input.peek_punct("+")) return ty;
  return type_parse_object(input, moorage::move(ty));
}

Node type_single(NodeKind kind, ParseStream& input) {
  Node ty(kind);
  ty.children().push_back(input.leaf());
  return ty;
}

[[gnu::noinline]] Error type_expected(const ParseStream& input) {
  return input.error_expected("type");
}

// Every form but a path or a whole invisible group: one level of nesting.
Result<Node> type_parse_nested(ParseStream& input, bool allow_plus) {
  MOORAGE_DEPTH_GUARD(input);
  const TokenTree& tree = *input.peek();
  if (tree.is_group(Delimiter::Parenthesis)) return type_parse_paren(input);
  if (tree.is_group(Delimiter::Bracket)) return type_parse_bracket(input);
  if (tree.is_punct('&')) return type_parse_reference(input);
  if (tree.is_punct('*')) return type_parse_pointer(input);
  if (tree.is_punct('!')) return type_single(NodeKind::TypeNever, input);
  if (tree.is_ident(kw::underscore)) return type_single(NodeKind::TypeInfer, input);
  if (tree.is_ident(kw::fn) || tree.is_ident(kw::unsafe) || tree.is_ident(kw::extern_)) {
    return type_parse_bare_fn(input);
  }
  if (tree.is_ident(kw::for_) && input.peek_punct("<", 1)) return type_parse_for(input, allow_plus);
  if (tree.is_ident(kw::impl)) {
    return type_parse_bounded(input, type_single(NodeKind::TypeImplTrait, input), allow_plus);
  }
  if (type_peek_dyn(input)) {
    return type_parse_bounded(input, type_single(NodeKind::TypeTraitObject, input), allow_plus);
  }
  return type_expected(input);
}

// Every form but a whole invisible group. A path counts no level of its
// own: its generic arguments count for the types in them.
Result<Node> type_parse_through(ParseStream& input, bool allow_plus) {
  if (input.peek() == nullptr) return type_expected(input);
  if (type_peek_path(input)) return type_parse_path(input, allow_plus);
  return type_parse_nested(input, allow_plus);
}

Result<Node> type_parse_group(ParseStream& input, bool allow_plus) {
  Result<Node> group = parse_invisible(input, parse_type, GroupAs::Type);
  if (!group.ok()) {
    if (group.error().kind() == Error::Kind::TooDeep) return group;
    return type_parse_through(input, allow_plus);
  }
  Node ty(NodeKind::TypeGroup);
  ty.children().push_back(*moorage::move(group));
  return ty;
}

Result<Node> type_parse(ParseStream& input, bool allow_plus) {
  if (input.peek_invisible() != nullptr) return type_parse_group(input, allow_plus);
  return type_parse_through(input, allow_plus);
}

}  // namespace

Result<Node> parse_type(ParseStream& input) {
  return type_parse(input, true);
}

Result<Node> parse_type_no_bounds(ParseStream& input) {
  return type_parse(input, false);
}

Result<Node> parse_type_through(ParseStream& input) {
  return type_parse_through(input, true);
}

}  // namespace moorage::syntax

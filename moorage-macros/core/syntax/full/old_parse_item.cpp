// Items: structs, enums and unions (what a derive receives), functions and
// their signatures, implementation blocks, traits, modules, constants,
// statics, macro invocations, and whole files.
//
// The constructs the generator looks inside get their own nodes. Every
// other item (`use`, `extern crate`, type aliases, extern blocks, trait
// aliases, `macro` items, and anything written where it cannot stand, such
// as `pub impl` or a function without a body outside a trait) is kept as
// ItemVerbatim: its attributes, then its tokens. Its extent still comes
// from its own grammar, so an item never swallows the one after it and a
// malformed one is reported where it goes wrong.
#include <string_view>
#include <utility>
#include <vector>

#include "syntax/parse.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenTree;

namespace {

// Where an item stands decides which kinds it may take: a function without
// a body is a TraitItemFn in a trait and verbatim anywhere else, `const`
// and `type` are associated items in impls and traits.
enum class ItemPlace { Module, Impl, Trait };

Result<Node> item_parse_in(ParseStream& input, ItemPlace place);
Result<Node> item_parse_after_attrs(ParseStream& input, std::vector<Node> attrs, ItemPlace place);

// The tokens of `node` as leaves appended to `into`. Parsed groups are
// untouched here, so the group tree they were read from is the group.
void item_flatten(const Node& node, std::vector<Node>& into) {
  if (node.is_leaf() || node.is_group()) {
    into.push_back(Node::leaf(node.token()));
    return;
  }
  for (const Node& child : node.children())
    item_flatten(child, into);
}

Node item_verbatim(std::vector<Node> attrs, const std::vector<Node>& parts) {
  Node item(NodeKind::ItemVerbatim);
  item.children() = std::move(attrs);
  for (const Node& part : parts)
    item_flatten(part, item.children());
  return item;
}

// Keeps the attributes of `item` as they are and flattens the rest: for an
// item of a kind that has no place where it stands.
Node item_to_verbatim(Node item) {
  if (item.is(NodeKind::ItemVerbatim)) return item;
  std::vector<Node> attrs;
  std::vector<Node> rest;
  for (Node& child : item.children()) {
    if (rest.empty() && child.is(NodeKind::Attribute)) {
      attrs.push_back(std::move(child));
    } else {
      rest.push_back(std::move(child));
    }
  }
  return item_verbatim(std::move(attrs), rest);
}

// An item of `kind` with its attributes and its visibility, the parts every
// item parser starts from.
Node item_start(NodeKind kind, std::vector<Node> attrs, Node vis) {
  Node item(kind);
  item.children() = std::move(attrs);
  item.children().push_back(std::move(vis));
  return item;
}

// No visibility at all. An empty `$vis` fragment is still a group that has
// to print, so an item with no place for a visibility keeps it verbatim.
bool item_visibility_empty(const Node& vis) {
  return vis.empty();
}

// How many trees the ABI `n` trees ahead takes, as parse_abi reads it:
// 2 for `extern "C"`, 1 for a bare `extern`, 0 when no `extern` is there.
std::size_t item_peek_abi(const ParseStream& input, std::size_t n) {
  if (!input.peek_ident("extern", n)) return 0;
  const TokenTree* name = input.peek(n + 1);
  return name != nullptr && name->is_literal() ? 2 : 1;
}

// Whether a function signature starts `n` trees ahead:
// `const`? `async`? `unsafe`? `safe`? (`extern` "abi"?)? `fn`.
bool item_peek_fn(const ParseStream& input, std::size_t n = 0) {
  if (input.peek_ident("const", n)) ++n;
  if (input.peek_ident("async", n)) ++n;
  if (input.peek_ident("unsafe", n)) ++n;
  if (input.peek_ident("safe", n)) ++n;
  n += item_peek_abi(input, n);
  return input.peek_ident("fn", n);
}

// `unsafe`? `extern` "abi"? `{`: a block of foreign items.
bool item_peek_foreign_mod(const ParseStream& input) {
  std::size_t n = input.peek_ident("unsafe") ? 1 : 0;
  const std::size_t abi = item_peek_abi(input, n);
  if (abi == 0) return false;
  return input.peek_group(Delimiter::Brace, n + abi);
}

// A path can start a macro invocation here: an identifier that is not a
// keyword, a path keyword, or a leading `::`.
bool item_peek_macro_path(const ParseStream& input) {
  const TokenTree* tree = input.peek();
  if (tree == nullptr) return false;
  if (input.peek_punct("::")) return true;
  if (!tree->is_ident()) return false;
  if (input.peek_plain_ident()) return true;
  const std::string_view text = tree->text();
  return text == "self" || text == "super" || text == "crate" || text == "Self" || text == "$crate";
}

// `default` is a qualifier only in front of what it can qualify; anywhere
// else it is a name (a macro called `default`, say).
bool item_peek_default(const ParseStream& input) {
  if (!input.peek_ident("default")) return false;
  static constexpr std::string_view qualified[] = {"impl",  "unsafe", "fn",   "const", "type",
                                                   "async", "extern", "safe", "static"};
  for (std::string_view keyword : qualified) {
    if (input.peek_ident(keyword, 1)) return true;
  }
  return false;
}

// The group next in `input`, its content read as `parse_element`s between
// commas, a trailing one allowed: parameters, fields, variants.
template <typename ParseElement>
Result<Node> item_parse_comma_group(ParseStream& input, ParseElement parse_element) {
  const TokenTree& group = input.advance();
  ParseStream content = input.enter(group);
  std::vector<Node> elements;
  while (!content.empty()) {
    MOORAGE_TRY_ASSIGN(Node element, parse_element(content));
    elements.push_back(std::move(element));
    if (content.empty()) break;
    MOORAGE_TRY(content.expect_punct(",", elements));
  }
  return Node::group(group, std::move(elements));
}

// ---- functions ----------------------------------------------------------

// Whether the parameter ahead, past its attributes, is a receiver: `self`,
// `mut self`, `&self`, `&'a mut self`, ... but not a path like `self::T`.
bool item_peek_receiver(const ParseStream& input) {
  std::size_t n = 0;
  if (input.peek_punct("&")) {
    n = 1;
    if (input.peek_lifetime(n)) n += input.peek_group(Delimiter::None, n) ? 1 : 2;
  }
  if (input.peek_ident("mut", n)) ++n;
  return input.peek_ident("self", n) && !input.peek_punct("::", n + 1);
}

Result<Node> item_parse_receiver(ParseStream& input, std::vector<Node> attrs) {
  Node receiver(NodeKind::Receiver);
  receiver.children() = std::move(attrs);
  std::vector<Node>& parts = receiver.children();
  const bool reference = input.eat_punct("&", parts);
  if (reference && input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    parts.push_back(std::move(lifetime));
  }
  input.eat_keyword("mut", parts);
  MOORAGE_TRY(input.expect_keyword("self", parts));
  if (!reference && input.peek_punct(":") && !input.peek_punct("::")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node type, parse_type(input));
    parts.push_back(std::move(type));
  }
  return receiver;
}

// One parameter: a receiver, `pattern: Type`, a variadic `...` (named or
// not), or, in 2015 trait methods, a bare type with no name.
Result<Node> item_parse_fn_arg(ParseStream& input) {
  std::vector<Node> attrs;
  MOORAGE_TRY(parse_outer_attributes(input, attrs));
  if (item_peek_receiver(input)) {
    MOORAGE_TRY_ASSIGN(Node receiver, item_parse_receiver(input, std::move(attrs)));
    Node arg(NodeKind::FnArg);
    arg.children().push_back(std::move(receiver));
    return arg;
  }
  Node arg(NodeKind::FnArg);
  arg.children() = std::move(attrs);
  std::vector<Node>& parts = arg.children();
  if (input.eat_punct("...", parts)) return arg;

  ParseStream fork = input.fork();
  Result<Node> pat = parse_pat_no_top_alt(fork);
  if (pat.ok() && fork.peek_punct(":")) {
    input.advance_to(fork);
    parts.push_back(std::move(*pat));
    parts.push_back(input.leaf());
    if (input.eat_punct("...", parts)) return arg;
    MOORAGE_TRY_ASSIGN(Node type, parse_type(input));
    parts.push_back(std::move(type));
    return arg;
  }
  // No `pattern:` here: an anonymous parameter is just its type. When that
  // does not parse either, the pattern's own complaint is the useful one.
  Error pat_error = pat.ok() ? fork.error_expected("`:`") : std::move(pat).error();
  Result<Node> type = parse_type(input);
  if (!type.ok()) return pat_error;
  parts.push_back(std::move(*type));
  return arg;
}

Result<Node> item_parse_signature(ParseStream& input) {
  Node sig(NodeKind::Signature);
  std::vector<Node>& parts = sig.children();
  input.eat_keyword("const", parts);
  input.eat_keyword("async", parts);
  input.eat_keyword("unsafe", parts);
  input.eat_keyword("safe", parts);
  if (input.peek_ident("extern")) parts.push_back(parse_abi(input));
  MOORAGE_TRY(input.expect_keyword("fn", parts));
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(std::move(name));
  MOORAGE_TRY_ASSIGN(Node generics, parse_generics(input));
  parts.push_back(std::move(generics));

  if (!input.peek_group(Delimiter::Parenthesis)) return input.error_expected("`(`");
  MOORAGE_TRY_ASSIGN(Node args, item_parse_comma_group(input, item_parse_fn_arg));
  parts.push_back(std::move(args));

  MOORAGE_TRY_ASSIGN(Node output, parse_return_type(input));
  parts.push_back(std::move(output));
  MOORAGE_TRY_ASSIGN(Node where, parse_where_clause(input));
  parts.push_back(std::move(where));
  return sig;
}

// A function: ItemFn with a body; TraitItemFn in a trait; verbatim where
// a function cannot stand as written (no body outside a trait, a
// visibility inside one).
Result<Node> item_parse_fn(ParseStream& input, std::vector<Node> attrs, Node vis, ItemPlace place) {
  MOORAGE_TRY_ASSIGN(Node sig, item_parse_signature(input));
  Node end;
  if (input.peek_group(Delimiter::Brace)) {
    MOORAGE_TRY_ASSIGN(end, parse_block(input));
  } else if (input.peek_punct(";")) {
    end = input.leaf();
  } else {
    Lookahead lookahead(input);
    lookahead.peek_group(Delimiter::Brace, "`{`");
    lookahead.peek_punct(";");
    return lookahead.error();
  }
  const bool has_body = end.is(NodeKind::Block);
  if (place == ItemPlace::Trait && item_visibility_empty(vis)) {
    Node item(NodeKind::TraitItemFn);
    item.children() = std::move(attrs);
    item.children().push_back(std::move(sig));
    item.children().push_back(std::move(end));
    return item;
  }
  if (place == ItemPlace::Trait || !has_body)
    return item_verbatim(std::move(attrs), {vis, sig, end});
  Node item(NodeKind::ItemFn);
  item.children() = std::move(attrs);
  item.children().push_back(std::move(vis));
  item.children().push_back(std::move(sig));
  item.children().push_back(std::move(end));
  return item;
}

// ---- structs, enums, unions ---------------------------------------------

Result<Node> item_parse_field(ParseStream& input, bool named) {
  Node field(NodeKind::Field);
  std::vector<Node>& parts = field.children();
  MOORAGE_TRY(parse_outer_attributes(input, parts));
  MOORAGE_TRY_ASSIGN(Node vis, parse_visibility(input));
  parts.push_back(std::move(vis));
  if (named) {
    MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
    parts.push_back(std::move(name));
    MOORAGE_TRY(input.expect_punct(":", parts));
  }
  MOORAGE_TRY_ASSIGN(Node type, parse_type(input));
  parts.push_back(std::move(type));
  return field;
}

// `{ a: A, pub b: B }` or `(A, pub B)`, the next tree of `input`.
Result<Node> item_parse_fields(ParseStream& input) {
  const bool named = input.peek_group(Delimiter::Brace);
  const auto parse_field = [named](ParseStream& content) {
    return item_parse_field(content, named);
  };
  MOORAGE_TRY_ASSIGN(Node fields, item_parse_comma_group(input, parse_field));
  Node node(named ? NodeKind::FieldsNamed : NodeKind::FieldsUnnamed);
  node.children().push_back(std::move(fields));
  return node;
}

Status item_parse_name_and_generics(ParseStream& input, std::vector<Node>& parts) {
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(std::move(name));
  MOORAGE_TRY_ASSIGN(Node generics, parse_generics(input));
  parts.push_back(std::move(generics));
  return token::Ok{};
}

Status item_parse_where(ParseStream& input, std::vector<Node>& parts) {
  MOORAGE_TRY_ASSIGN(Node where, parse_where_clause(input));
  parts.push_back(std::move(where));
  return token::Ok{};
}

Result<Node> item_parse_struct(ParseStream& input, std::vector<Node> attrs, Node vis) {
  Node item = item_start(NodeKind::ItemStruct, std::move(attrs), std::move(vis));
  std::vector<Node>& parts = item.children();
  parts.push_back(input.leaf());  // `struct`
  MOORAGE_TRY(item_parse_name_and_generics(input, parts));
  if (input.peek_group(Delimiter::Parenthesis)) {
    MOORAGE_TRY_ASSIGN(Node fields, item_parse_fields(input));
    parts.push_back(std::move(fields));
    MOORAGE_TRY(item_parse_where(input, parts));
    MOORAGE_TRY(input.expect_punct(";", parts));
    return item;
  }
  const bool had_where = input.peek_ident("where");
  MOORAGE_TRY(item_parse_where(input, parts));
  if (input.peek_group(Delimiter::Brace)) {
    MOORAGE_TRY_ASSIGN(Node fields, item_parse_fields(input));
    parts.push_back(std::move(fields));
    return item;
  }
  if (input.eat_punct(";", parts)) return item;
  Lookahead lookahead(input);
  if (!had_where) lookahead.peek_ident("where");
  lookahead.peek_group(Delimiter::Brace, "`{`");
  if (!had_where) lookahead.peek_group(Delimiter::Parenthesis, "`(`");
  lookahead.peek_punct(";");
  return lookahead.error();
}

Result<Node> item_parse_union(ParseStream& input, std::vector<Node> attrs, Node vis) {
  Node item = item_start(NodeKind::ItemUnion, std::move(attrs), std::move(vis));
  std::vector<Node>& parts = item.children();
  parts.push_back(input.leaf());  // `union`
  MOORAGE_TRY(item_parse_name_and_generics(input, parts));
  MOORAGE_TRY(item_parse_where(input, parts));
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  MOORAGE_TRY_ASSIGN(Node fields, item_parse_fields(input));
  parts.push_back(std::move(fields));
  return item;
}

Result<Node> item_parse_variant(ParseStream& input) {
  Node variant(NodeKind::Variant);
  std::vector<Node>& parts = variant.children();
  MOORAGE_TRY(parse_outer_attributes(input, parts));
  MOORAGE_TRY_ASSIGN(Node vis, parse_visibility(input));
  parts.push_back(std::move(vis));
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(std::move(name));
  if (input.peek_group(Delimiter::Brace) || input.peek_group(Delimiter::Parenthesis)) {
    MOORAGE_TRY_ASSIGN(Node fields, item_parse_fields(input));
    parts.push_back(std::move(fields));
  }
  if (input.peek_punct("=") && !input.peek_punct("=>")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node discriminant, parse_expr(input));
    parts.push_back(std::move(discriminant));
  }
  return variant;
}

Result<Node> item_parse_enum(ParseStream& input, std::vector<Node> attrs, Node vis) {
  Node item = item_start(NodeKind::ItemEnum, std::move(attrs), std::move(vis));
  std::vector<Node>& parts = item.children();
  parts.push_back(input.leaf());  // `enum`
  MOORAGE_TRY(item_parse_name_and_generics(input, parts));
  MOORAGE_TRY(item_parse_where(input, parts));
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  MOORAGE_TRY_ASSIGN(Node variants, item_parse_comma_group(input, item_parse_variant));
  parts.push_back(std::move(variants));
  return item;
}

// ---- impls, traits, modules ---------------------------------------------

// The items of an impl, trait or module body, after its inner attributes.
Result<Node> item_parse_body(ParseStream& input, ItemPlace place) {
  const TokenTree& group = input.advance();
  ParseStream content = input.enter(group);
  std::vector<Node> items;
  MOORAGE_TRY(parse_inner_attributes(content, items));
  while (!content.empty()) {
    MOORAGE_TRY_ASSIGN(Node item, item_parse_in(content, place));
    items.push_back(std::move(item));
  }
  return Node::group(group, std::move(items));
}

// After `impl`, `<` opens generics only when what follows cannot be a
// qualified self type: `impl<T> Tr for S` against `impl <T as Tr>::X {}`.
bool item_peek_impl_generics(const ParseStream& input) {
  if (!input.peek_punct("<")) return false;
  if (input.peek_punct(">", 1) || input.peek_punct("#", 1) || input.peek_lifetime(1) ||
      input.peek_ident("const", 1)) {
    return true;
  }
  if (!input.peek_plain_ident(1)) return false;
  if (input.peek_punct(":", 2)) return !input.peek_punct("::", 2);
  return input.peek_punct(",", 2) || input.peek_punct(">", 2) ||
         (input.peek_punct("=", 2) && !input.peek_punct("==", 2));
}

// From `impl` on; the attributes and qualifiers are in `parts` already.
// `negative_inherent` tells of `impl !Type {}`: it parses, but no ItemImpl
// can hold it.
Status item_parse_impl_rest(ParseStream& input, std::vector<Node>& parts, bool& negative_inherent) {
  parts.push_back(input.leaf());  // `impl`
  if (item_peek_impl_generics(input)) {
    MOORAGE_TRY_ASSIGN(Node generics, parse_generics(input));
    parts.push_back(std::move(generics));
  } else {
    parts.emplace_back(NodeKind::Generics);
  }

  // A trait path is known to be one only by the `for` after it: `impl !Send
  // for S` is a negative impl, `impl ! {}` an inherent impl on the never
  // type, and an inherent impl's self type is parsed again as the type it is.
  ParseStream fork = input.fork();
  std::vector<Node> negative;
  fork.eat_punct("!", negative);
  Result<Node> trait = parse_path(fork, PathStyle::Type);
  if (trait.ok() && fork.peek_ident("for")) {
    input.advance_to(fork);
    for (Node& bang : negative)
      parts.push_back(std::move(bang));
    parts.push_back(std::move(*trait));
    parts.push_back(input.leaf());  // `for`
  } else if (!negative.empty() && !input.peek_group(Delimiter::Brace, 1) &&
             !input.peek_ident("where", 1)) {
    // `!` in front of a type rather than the never type itself.
    negative_inherent = true;
    parts.push_back(input.leaf());
  }
  MOORAGE_TRY_ASSIGN(Node self_type, parse_type(input));
  parts.push_back(std::move(self_type));
  MOORAGE_TRY(item_parse_where(input, parts));
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  MOORAGE_TRY_ASSIGN(Node body, item_parse_body(input, ItemPlace::Impl));
  parts.push_back(std::move(body));
  return token::Ok{};
}

bool item_peek_impl(const ParseStream& input) {
  std::size_t n = 0;
  if (input.peek_ident("default")) ++n;
  if (input.peek_ident("unsafe", n)) ++n;
  return input.peek_ident("impl", n);
}

Result<Node> item_parse_impl(ParseStream& input, std::vector<Node> attrs) {
  Node item(NodeKind::ItemImpl);
  std::vector<Node>& parts = item.children();
  parts = std::move(attrs);
  input.eat_keyword("default", parts);
  input.eat_keyword("unsafe", parts);
  bool negative_inherent = false;
  MOORAGE_TRY(item_parse_impl_rest(input, parts, negative_inherent));
  return negative_inherent ? item_to_verbatim(std::move(item)) : std::move(item);
}

// `unsafe`? `auto`? `trait` Name ...: a trait, or a trait alias kept verbatim.
Result<Node> item_parse_trait(ParseStream& input, std::vector<Node> attrs, Node vis) {
  Node item = item_start(NodeKind::ItemTrait, std::move(attrs), std::move(vis));
  std::vector<Node>& parts = item.children();
  input.eat_keyword("unsafe", parts);
  input.eat_keyword("auto", parts);
  MOORAGE_TRY(input.expect_keyword("trait", parts));
  MOORAGE_TRY(item_parse_name_and_generics(input, parts));

  if (input.peek_punct("=") && !input.peek_punct("==")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY(parse_bounds(input, parts));
    MOORAGE_TRY(item_parse_where(input, parts));
    MOORAGE_TRY(input.expect_punct(";", parts));
    return item_to_verbatim(std::move(item));
  }
  if (input.peek_punct(":") && !input.peek_punct("::")) {
    parts.push_back(input.leaf());
    if (!input.peek_ident("where") && !input.peek_group(Delimiter::Brace)) {
      MOORAGE_TRY(parse_bounds(input, parts));
    }
  }
  MOORAGE_TRY(item_parse_where(input, parts));
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  MOORAGE_TRY_ASSIGN(Node body, item_parse_body(input, ItemPlace::Trait));
  parts.push_back(std::move(body));
  return item;
}

Result<Node> item_parse_mod(ParseStream& input, std::vector<Node> attrs, Node vis) {
  Node item = item_start(NodeKind::ItemMod, std::move(attrs), std::move(vis));
  std::vector<Node>& parts = item.children();
  input.eat_keyword("unsafe", parts);
  parts.push_back(input.leaf());  // `mod`
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(std::move(name));
  if (input.eat_punct(";", parts)) return item;
  if (!input.peek_group(Delimiter::Brace)) {
    Lookahead lookahead(input);
    lookahead.peek_punct(";");
    lookahead.peek_group(Delimiter::Brace, "`{`");
    return lookahead.error();
  }
  MOORAGE_TRY_ASSIGN(Node body, item_parse_body(input, ItemPlace::Module));
  parts.push_back(std::move(body));
  return item;
}

// ---- constants, statics, associated types ----------------------------------

// `:` Type (`=` Expr)?: what a constant or a static holds.
Status item_parse_type_and_value(ParseStream& input, std::vector<Node>& parts) {
  MOORAGE_TRY(input.expect_punct(":", parts));
  MOORAGE_TRY_ASSIGN(Node type, parse_type(input));
  parts.push_back(std::move(type));
  if (input.peek_punct("=") && !input.peek_punct("==")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node value, parse_expr(input));
    parts.push_back(std::move(value));
  }
  return token::Ok{};
}

// `default`? `const` Name Generics `:` Type (`=` Expr)? WhereClause `;`, after
// the visibility: ItemConst in a module, ImplItemConst in an impl or trait.
Result<Node> item_parse_const(ParseStream& input, std::vector<Node> attrs, Node vis,
                              NodeKind kind) {
  Node item = item_start(kind, std::move(attrs), std::move(vis));
  std::vector<Node>& parts = item.children();
  if (kind == NodeKind::ImplItemConst) input.eat_keyword("default", parts);
  MOORAGE_TRY(input.expect_keyword("const", parts));
  if (input.peek_ident("_")) {
    parts.push_back(input.leaf());
  } else {
    MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
    parts.push_back(std::move(name));
  }
  MOORAGE_TRY_ASSIGN(Node generics, parse_generics(input));
  parts.push_back(std::move(generics));
  MOORAGE_TRY(item_parse_type_and_value(input, parts));
  MOORAGE_TRY(item_parse_where(input, parts));
  MOORAGE_TRY(input.expect_punct(";", parts));
  return item;
}

Result<Node> item_parse_static(ParseStream& input, std::vector<Node> attrs, Node vis) {
  Node item = item_start(NodeKind::ItemStatic, std::move(attrs), std::move(vis));
  std::vector<Node>& parts = item.children();
  parts.push_back(input.leaf());  // `static`
  input.eat_keyword("mut", parts);
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(std::move(name));
  MOORAGE_TRY(item_parse_type_and_value(input, parts));
  MOORAGE_TRY(input.expect_punct(";", parts));
  return item;
}

// `default`? `type` Name Generics (`:` Bounds)? WhereClause (`=` Type)?
// WhereClause `;`: an associated type, and the grammar of a type alias too.
Result<Node> item_parse_type(ParseStream& input, std::vector<Node> attrs, Node vis) {
  Node item = item_start(NodeKind::ImplItemType, std::move(attrs), std::move(vis));
  std::vector<Node>& parts = item.children();
  input.eat_keyword("default", parts);
  MOORAGE_TRY(input.expect_keyword("type", parts));
  MOORAGE_TRY(item_parse_name_and_generics(input, parts));
  if (input.peek_punct(":") && !input.peek_punct("::")) {
    parts.push_back(input.leaf());
    if (!input.peek_ident("where") && !input.peek_punct("=") && !input.peek_punct(";")) {
      MOORAGE_TRY(parse_bounds(input, parts));
    }
  }
  MOORAGE_TRY(item_parse_where(input, parts));
  if (input.peek_punct("=") && !input.peek_punct("==")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node type, parse_type(input));
    parts.push_back(std::move(type));
  }
  MOORAGE_TRY(item_parse_where(input, parts));
  MOORAGE_TRY(input.expect_punct(";", parts));
  return item;
}

// ---- macros ----------------------------------------------------------------

// Path `!` Name? (group) `;`?: `m!(...);`, `m! {...}`, `macro_rules! m {...}`.
Result<Node> item_parse_macro(ParseStream& input, std::vector<Node> attrs) {
  Node item(NodeKind::ItemMacro);
  std::vector<Node>& parts = item.children();
  parts = std::move(attrs);
  MOORAGE_TRY_ASSIGN(Node path, parse_path(input, PathStyle::Mod));
  parts.push_back(std::move(path));
  MOORAGE_TRY(input.expect_punct("!", parts));
  // `macro_rules! name`; 2015 code even defines `macro_rules! try`.
  if (input.peek() != nullptr && input.peek()->is_ident()) parts.push_back(input.leaf());
  const TokenTree* group = input.peek();
  if (group == nullptr || !group->is_group() || group->delimiter() == Delimiter::None) {
    Lookahead lookahead(input);
    lookahead.peek_group(Delimiter::Parenthesis, "`(`");
    lookahead.peek_group(Delimiter::Bracket, "`[`");
    lookahead.peek_group(Delimiter::Brace, "`{`");
    return lookahead.error();
  }
  const bool braced = group->delimiter() == Delimiter::Brace;
  parts.push_back(input.leaf());
  if (braced) {
    input.eat_punct(";", parts);
  } else {
    MOORAGE_TRY(input.expect_punct(";", parts));
  }
  return item;
}

// ---- items kept verbatim ---------------------------------------------------

// A use tree: `a::b`, `a::b as c`, `a::*`, `a::{b, c::{d}}`, `::a`.
Status item_scan_use_tree(ParseStream& input, std::vector<Node>& into) {
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  input.eat_punct("::", into);
  while (true) {
    if (input.peek_group(Delimiter::Brace)) {
      const TokenTree& group = input.advance();
      into.push_back(Node::leaf(group));
      ParseStream content = input.enter(group);
      std::vector<Node> ignored;
      while (!content.empty()) {
        MOORAGE_TRY(item_scan_use_tree(content, ignored));
        if (content.empty()) break;
        MOORAGE_TRY(content.expect_punct(",", ignored));
      }
      return token::Ok{};
    }
    if (input.eat_punct("*", into)) return token::Ok{};
    const TokenTree* tree = input.peek();
    if (tree == nullptr || !tree->is_ident() || tree->is_ident("as")) {
      return input.error_expected("identifier");
    }
    into.push_back(input.leaf());
    if (input.eat_punct("::", into)) continue;
    if (input.eat_keyword("as", into)) {
      MOORAGE_TRY_ASSIGN(Node alias, parse_item_name(input));
      into.push_back(std::move(alias));
    }
    return token::Ok{};
  }
}

Result<Node> item_parse_use(ParseStream& input, std::vector<Node> attrs, Node vis) {
  std::vector<Node> parts;
  parts.push_back(std::move(vis));
  parts.push_back(input.leaf());  // `use`
  MOORAGE_TRY(item_scan_use_tree(input, parts));
  MOORAGE_TRY(input.expect_punct(";", parts));
  return item_verbatim(std::move(attrs), parts);
}

// `extern crate name (as alias)? ;`
Result<Node> item_parse_extern_crate(ParseStream& input, std::vector<Node> attrs, Node vis) {
  std::vector<Node> parts;
  parts.push_back(std::move(vis));
  parts.push_back(input.leaf());  // `extern`
  parts.push_back(input.leaf());  // `crate`
  MOORAGE_TRY_ASSIGN(Node name, input.parse_any_ident());
  parts.push_back(std::move(name));
  if (input.eat_keyword("as", parts)) {
    MOORAGE_TRY_ASSIGN(Node alias, parse_item_name(input));
    parts.push_back(std::move(alias));
  }
  MOORAGE_TRY(input.expect_punct(";", parts));
  return item_verbatim(std::move(attrs), parts);
}

// `unsafe`? `extern` "abi"? { foreign items }: kept whole, the items unparsed.
Node item_parse_foreign_mod(ParseStream& input, std::vector<Node> attrs, Node vis) {
  std::vector<Node> parts;
  parts.push_back(std::move(vis));
  if (input.peek_ident("unsafe")) parts.push_back(input.leaf());
  parts.push_back(parse_abi(input));
  parts.push_back(input.leaf());  // the braces
  return item_verbatim(std::move(attrs), parts);
}

// `macro` name (params)? { body }: declarative macros 2.0.
Result<Node> item_parse_macro2(ParseStream& input, std::vector<Node> attrs, Node vis) {
  std::vector<Node> parts;
  parts.push_back(std::move(vis));
  parts.push_back(input.leaf());  // `macro`
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(std::move(name));
  if (input.peek_group(Delimiter::Parenthesis)) parts.push_back(input.leaf());
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  parts.push_back(input.leaf());
  return item_verbatim(std::move(attrs), parts);
}

// ---- dispatch ----------------------------------------------------------------

// An item fragment `$i:item` (an invisible group holding one whole item).
bool item_try_group(ParseStream& input, std::vector<Node>& attrs, ItemPlace place, Node& out) {
  const TokenTree& group = *input.peek();
  ParseStream content = input.enter(group);
  Result<Node> inner = item_parse_in(content, place);
  if (!inner.ok() || !content.empty()) return false;
  input.advance();
  out = Node(NodeKind::ItemVerbatim);
  out.children() = std::move(attrs);
  std::vector<Node> children;
  children.push_back(std::move(*inner));
  out.children().push_back(Node::group(group, std::move(children)));
  return true;
}

// An impl or a macro call, which have no place for a visibility: read by
// `parse`, and kept verbatim behind a visibility that is not empty.
Result<Node> item_parse_without_vis(ParseStream& input, std::vector<Node> attrs, Node vis,
                                    Result<Node> (*parse)(ParseStream&, std::vector<Node>)) {
  if (item_visibility_empty(vis)) return parse(input, std::move(attrs));
  std::vector<Node> parts;
  parts.push_back(std::move(vis));
  MOORAGE_TRY_ASSIGN(Node item, parse(input, {}));
  parts.push_back(std::move(item));
  return item_verbatim(std::move(attrs), parts);
}

Result<Node> item_parse_after_vis(ParseStream& input, std::vector<Node> attrs, Node vis,
                                  ItemPlace place) {
  const bool no_vis = item_visibility_empty(vis);
  const bool associated = place != ItemPlace::Module;

  if (item_peek_fn(input)) return item_parse_fn(input, std::move(attrs), std::move(vis), place);
  if (item_peek_default(input)) {
    if (associated && input.peek_ident("const", 1) && !item_peek_fn(input, 1)) {
      return item_parse_const(input, std::move(attrs), std::move(vis), NodeKind::ImplItemConst);
    }
    if (associated && input.peek_ident("type", 1)) {
      return item_parse_type(input, std::move(attrs), std::move(vis));
    }
    if (no_vis && item_peek_impl(input)) return item_parse_impl(input, std::move(attrs));
    // `default fn`, `pub default unsafe fn`: no node kind carries the
    // qualifier, so the whole item is kept verbatim.
    std::vector<Node> parts;
    parts.push_back(std::move(vis));
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node rest,
                       item_parse_after_vis(input, {}, Node(NodeKind::Visibility), place));
    parts.push_back(std::move(rest));
    return item_verbatim(std::move(attrs), parts);
  }
  if (input.peek_ident("const") && !input.peek_group(Delimiter::Brace, 1)) {
    return item_parse_const(input, std::move(attrs), std::move(vis),
                            associated ? NodeKind::ImplItemConst : NodeKind::ItemConst);
  }
  if (input.peek_ident("static")) return item_parse_static(input, std::move(attrs), std::move(vis));
  if (input.peek_ident("struct")) return item_parse_struct(input, std::move(attrs), std::move(vis));
  if (input.peek_ident("enum")) return item_parse_enum(input, std::move(attrs), std::move(vis));
  if (input.peek_ident("union") && input.peek_plain_ident(1)) {
    return item_parse_union(input, std::move(attrs), std::move(vis));
  }
  if (item_peek_impl(input)) {
    return item_parse_without_vis(input, std::move(attrs), std::move(vis), item_parse_impl);
  }
  if (input.peek_ident("mod") || (input.peek_ident("unsafe") && input.peek_ident("mod", 1))) {
    return item_parse_mod(input, std::move(attrs), std::move(vis));
  }
  {
    std::size_t n = input.peek_ident("unsafe") ? 1 : 0;
    if (input.peek_ident("auto", n) && input.peek_ident("trait", n + 1)) ++n;
    if (input.peek_ident("trait", n)) {
      return item_parse_trait(input, std::move(attrs), std::move(vis));
    }
  }
  if (input.peek_ident("extern") && input.peek_ident("crate", 1)) {
    return item_parse_extern_crate(input, std::move(attrs), std::move(vis));
  }
  if (item_peek_foreign_mod(input)) {
    return item_parse_foreign_mod(input, std::move(attrs), std::move(vis));
  }
  if (input.peek_ident("use")) return item_parse_use(input, std::move(attrs), std::move(vis));
  if (input.peek_ident("type")) {
    MOORAGE_TRY_ASSIGN(Node item, item_parse_type(input, std::move(attrs), std::move(vis)));
    return associated ? std::move(item) : item_to_verbatim(std::move(item));
  }
  if (input.peek_ident("macro") && input.peek_plain_ident(1)) {
    return item_parse_macro2(input, std::move(attrs), std::move(vis));
  }
  if (item_peek_macro_path(input)) {
    return item_parse_without_vis(input, std::move(attrs), std::move(vis), item_parse_macro);
  }
  return input.error_expected("item");
}

Result<Node> item_parse_after_attrs(ParseStream& input, std::vector<Node> attrs, ItemPlace place) {
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  if (input.peek_group(Delimiter::None)) {
    Node item;
    if (item_try_group(input, attrs, place, item)) return item;
  }
  MOORAGE_TRY_ASSIGN(Node vis, parse_visibility(input));
  MOORAGE_TRY_ASSIGN(Node item,
                     item_parse_after_vis(input, std::move(attrs), std::move(vis), place));
  if (place == ItemPlace::Module) return item;
  switch (item.kind()) {
    case NodeKind::ItemFn:
    case NodeKind::TraitItemFn:
    case NodeKind::ImplItemConst:
    case NodeKind::ImplItemType:
    case NodeKind::ItemMacro:
    case NodeKind::ItemVerbatim:
      return item;
    default:
      // A struct or a module inside an impl does not compile, but it is
      // still an item with a known extent: keep its tokens.
      return item_to_verbatim(std::move(item));
  }
}

Result<Node> item_parse_in(ParseStream& input, ItemPlace place) {
  std::vector<Node> attrs;
  MOORAGE_TRY(parse_outer_attributes(input, attrs));
  return item_parse_after_attrs(input, std::move(attrs), place);
}

}  // namespace

Result<Node> parse_item(ParseStream& input) {
  return item_parse_in(input, ItemPlace::Module);
}

Result<Node> parse_derive_input(ParseStream& input) {
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  std::vector<Node> attrs;
  MOORAGE_TRY(parse_outer_attributes(input, attrs));
  MOORAGE_TRY_ASSIGN(Node vis, parse_visibility(input));
  Lookahead lookahead(input);
  if (lookahead.peek_ident("struct")) {
    return item_parse_struct(input, std::move(attrs), std::move(vis));
  }
  if (lookahead.peek_ident("enum")) return item_parse_enum(input, std::move(attrs), std::move(vis));
  if (lookahead.peek_ident("union") && input.peek_plain_ident(1)) {
    return item_parse_union(input, std::move(attrs), std::move(vis));
  }
  return lookahead.error();
}

Result<Node> parse_item_impl(ParseStream& input) {
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  Node item(NodeKind::ItemImpl);
  std::vector<Node>& parts = item.children();
  MOORAGE_TRY(parse_outer_attributes(input, parts));
  if (input.peek_ident("default") && input.peek(1) != nullptr && input.peek(1)->is_ident()) {
    parts.push_back(input.leaf());
  }
  input.eat_keyword("unsafe", parts);
  if (!input.peek_ident("impl")) return input.error_expected("`impl`");
  bool negative_inherent = false;
  MOORAGE_TRY(item_parse_impl_rest(input, parts, negative_inherent));
  if (negative_inherent) {
    for (const Node& part : parts) {
      if (part.is_punct('!'))
        return Error::at(part.token().span(), "inherent impls cannot be negative");
    }
  }
  return item;
}

Result<Node> parse_file(ParseStream& input) {
  DepthGuard guard(input);
  if (guard.too_deep()) return DepthGuard::error(input);
  Node file(NodeKind::File);
  MOORAGE_TRY(parse_inner_attributes(input, file.children()));
  while (!input.empty()) {
    MOORAGE_TRY_ASSIGN(Node item, parse_item(input));
    file.children().push_back(std::move(item));
  }
  return file;
}

Result<Node> parse_item_name(ParseStream& input) {
  static constexpr std::string_view edition_keywords[] = {"async", "await", "dyn", "try"};
  for (std::string_view keyword : edition_keywords) {
    if (input.peek_ident(keyword)) return input.leaf();
  }
  return input.parse_ident();
}

Node parse_abi(ParseStream& input) {
  Node abi(NodeKind::Abi);
  abi.children().push_back(input.leaf());  // `extern`
  const TokenTree* name = input.peek();
  if (name != nullptr && name->is_literal()) abi.children().push_back(input.leaf());
  return abi;
}

}  // namespace moorage::syntax

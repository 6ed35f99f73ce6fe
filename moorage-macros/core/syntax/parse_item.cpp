// Items the macro reads: structs, enums and unions (what a derive
// receives), implementation blocks with their items, and function
// signatures. The tools' full grammar adds every other item
// (syntax/full/parse_items.cpp) on top of these.
#include "syntax/parse.h"
#include "token/keywords.h"

namespace moorage::syntax {

using token::Delimiter;
using token::TokenTree;

Node item_node(NodeKind kind, Vec<Node> attrs, Node vis) {
  Node item(kind);
  // The assignment replaces the whole child list, so it must come before the visibility is pushed.
  // Item parsers then append their keyword and the rest, which gives the order attributes,
  // visibility, keyword.
  item.children() = moorage::move(attrs);
  item.children().push_back(moorage::move(vis));
  return item;
}

// Counts the trees an ABI takes at position `n` without consuming them: 0 without `extern`, 1 for
// a bare `extern`, 2 for `extern "C"`. The count matches what parse_abi consumes.
std::size_t peek_abi(const ParseStream& input, std::size_t n) {
  if (!input.peek_ident(kw::extern_, n)) return 0;
  const TokenTree* name = input.peek(n + 1);
  return name != nullptr && name->is_literal() ? 2 : 1;
}

namespace {

// ---- structs, enums, unions -----------------------------------------------

Result<Node> item_parse_field(ParseStream& input, bool named) {
  Node field(NodeKind::Field);
  Vec<Node>& parts = field.children();
  MOORAGE_TRY(parse_outer_attributes(input, parts));
  MOORAGE_TRY_ASSIGN(Node vis, parse_visibility(input));
  parts.push_back(moorage::move(vis));
  // A tuple field goes straight from its visibility to its type; only a named one has a name and a
  // `:` in between.
  if (named) {
    MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
    parts.push_back(moorage::move(name));
    MOORAGE_TRY(input.expect_punct(":", parts));
  }
  MOORAGE_TRY_ASSIGN(Node type, input.grammar().type(input));
  parts.push_back(moorage::move(type));
  return field;
}

// parse_comma_group is given a function that takes just the stream, so these two wrappers fix the
// `named` flag.
Result<Node> item_parse_named_field(ParseStream& input) {
  return item_parse_field(input, true);
}

Result<Node> item_parse_tuple_field(ParseStream& input) {
  return item_parse_field(input, false);
}

// `{ a: A, pub b: B }` or `(A, pub B)`, the next tree of `input`.
Result<Node> item_parse_fields(ParseStream& input) {
  // Whatever is not a brace group is treated as a tuple list, so callers check for one of the two
  // groups before calling.
  const bool named = input.peek_group(Delimiter::Brace);
  MOORAGE_TRY_ASSIGN(Node fields, parse_comma_group(input, named ? item_parse_named_field
                                                                 : item_parse_tuple_field));
  Node node(named ? NodeKind::FieldsNamed : NodeKind::FieldsUnnamed);
  node.children().push_back(moorage::move(fields));
  return node;
}

// On success this adds exactly two children. The Generics node is pushed even for `struct A;`,
// where it is empty.
Status item_parse_name_and_generics(ParseStream& input, Vec<Node>& parts) {
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(moorage::move(name));
  MOORAGE_TRY_ASSIGN(Node generics, parse_generics(input));
  parts.push_back(moorage::move(generics));
  return token::Ok{};
}

Status item_parse_where(ParseStream& input, Vec<Node>& parts) {
  // A WhereClause node is pushed whether or not `where` is present, so one call always means one
  // more child on success.
  MOORAGE_TRY_ASSIGN(Node where, parse_where_clause(input));
  parts.push_back(moorage::move(where));
  return token::Ok{};
}

Result<Node> item_parse_struct(ParseStream& input, Vec<Node> attrs, Node vis) {
  Node item = item_node(NodeKind::ItemStruct, moorage::move(attrs), moorage::move(vis));
  Vec<Node>& parts = item.children();
  parts.push_back(input.leaf());  // `struct`
  MOORAGE_TRY(item_parse_name_and_generics(input, parts));
  // A tuple struct has its where clause after the fields, `struct A<T>(T) where T: Copy;`, and the
  // other forms have it before them. The parenthesis must therefore be tested before any clause is
  // parsed.
  if (input.peek_group(Delimiter::Parenthesis)) {
    MOORAGE_TRY_ASSIGN(Node fields, item_parse_fields(input));
    parts.push_back(moorage::move(fields));
    MOORAGE_TRY(item_parse_where(input, parts));
    MOORAGE_TRY(input.expect_punct(";", parts));
    return item;
  }
  // Recorded now because the clause parser consumes the keyword. After a clause, neither a second
  // `where` nor a `(` can follow, and the error below leaves them out.
  const bool had_where = input.peek_ident(kw::where);
  MOORAGE_TRY(item_parse_where(input, parts));
  if (input.peek_group(Delimiter::Brace)) {
    MOORAGE_TRY_ASSIGN(Node fields, item_parse_fields(input));
    parts.push_back(moorage::move(fields));
    return item;
  }
  // A unit struct ends here with the `;` as its last child and no fields node at all.
  if (input.eat_punct(";", parts)) return item;
  Lookahead lookahead(input);
  if (!had_where) lookahead.peek_ident(kw::where);
  lookahead.peek_group(Delimiter::Brace, "`{`");
  if (!had_where) lookahead.peek_group(Delimiter::Parenthesis, "`(`");
  lookahead.peek_punct(";");
  return lookahead.error();
}

Result<Node> item_parse_union(ParseStream& input, Vec<Node> attrs, Node vis) {
  Node item = item_node(NodeKind::ItemUnion, moorage::move(attrs), moorage::move(vis));
  Vec<Node>& parts = item.children();
  parts.push_back(input.leaf());  // `union`
  MOORAGE_TRY(item_parse_name_and_generics(input, parts));
  MOORAGE_TRY(item_parse_where(input, parts));
  // A union has only the braced form, so there is no `;` or tuple alternative as there is for a
  // struct.
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  MOORAGE_TRY_ASSIGN(Node fields, item_parse_fields(input));
  parts.push_back(moorage::move(fields));
  return item;
}

Result<Node> item_parse_variant(ParseStream& input) {
  Node variant(NodeKind::Variant);
  Vec<Node>& parts = variant.children();
  MOORAGE_TRY(parse_outer_attributes(input, parts));
  MOORAGE_TRY_ASSIGN(Node vis, parse_visibility(input));
  parts.push_back(moorage::move(vis));
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(moorage::move(name));
  // Fields and discriminant are each optional, so `A`, `A(u8)`, `A { x: u8 }` and `A = 3` all come
  // through here.
  if (input.peek_group(Delimiter::Brace) || input.peek_group(Delimiter::Parenthesis)) {
    MOORAGE_TRY_ASSIGN(Node fields, item_parse_fields(input));
    parts.push_back(moorage::move(fields));
  }
  // `=>` starts with `=` as well and must not be taken for a discriminant.
  if (input.peek_punct("=") && !input.peek_punct("=>")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node discriminant, input.grammar().expr(input));
    parts.push_back(moorage::move(discriminant));
  }
  return variant;
}

Result<Node> item_parse_enum(ParseStream& input, Vec<Node> attrs, Node vis) {
  Node item = item_node(NodeKind::ItemEnum, moorage::move(attrs), moorage::move(vis));
  Vec<Node>& parts = item.children();
  parts.push_back(input.leaf());  // `enum`
  MOORAGE_TRY(item_parse_name_and_generics(input, parts));
  MOORAGE_TRY(item_parse_where(input, parts));
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  // The comma group becomes a direct child of the item, while the fields of a struct are wrapped
  // in a FieldsNamed or FieldsUnnamed node.
  MOORAGE_TRY_ASSIGN(Node variants, parse_comma_group(input, item_parse_variant));
  parts.push_back(moorage::move(variants));
  return item;
}

// ---- functions ----------------------------------------------------------

// Whether the parameter ahead, past its attributes, is a receiver: `self`,
// `mut self`, `&self`, `&'a mut self`, ... but not a path like `self::T`.
bool item_peek_receiver(const ParseStream& input) {
  // `n` is the number of trees stepped over, and a lifetime is two of them, the tick and the name.
  // For `&'a mut self` it goes 1, 3, 4, and `self` is looked for at 4.
  std::size_t n = 0;
  if (input.peek_punct("&")) {
    n = 1;
    if (input.peek_lifetime(n)) n += 2;
  }
  if (input.peek_ident(kw::mut, n)) ++n;
  return input.peek_ident(kw::self_value, n) && !input.peek_punct("::", n + 1);
}

Result<Node> item_parse_receiver(ParseStream& input, Vec<Node> attrs) {
  Node receiver(NodeKind::Receiver);
  receiver.children() = moorage::move(attrs);
  Vec<Node>& parts = receiver.children();
  const bool reference = input.eat_punct("&", parts);
  // A lifetime belongs to a receiver only after `&`. The flag also matters further down, where it
  // rules out a type annotation.
  if (reference && input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
    parts.push_back(moorage::move(lifetime));
  }
  input.eat_keyword(kw::mut, parts);
  MOORAGE_TRY(input.expect_keyword(kw::self_value, parts));
  // Only a receiver without `&` may state its type, as in `self: Box<Self>`. After `&self` a colon
  // is left unread.
  if (!reference && input.peek_punct(":") && !input.peek_punct("::")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node type, input.grammar().type(input));
    parts.push_back(moorage::move(type));
  }
  return receiver;
}

// One parameter: a receiver, `pattern: Type`, a variadic `...` (named or
// not), or, in 2015 trait methods, a bare type with no name.
Result<Node> item_parse_fn_arg(ParseStream& input) {
  // Held apart until the kind of parameter is known: a receiver owns its attributes itself, and
  // otherwise they go directly on the FnArg.
  Vec<Node> attrs;
  MOORAGE_TRY(parse_outer_attributes(input, attrs));
  Node arg(NodeKind::FnArg);
  if (item_peek_receiver(input)) {
    MOORAGE_TRY_ASSIGN(Node receiver, item_parse_receiver(input, moorage::move(attrs)));
    arg.children().push_back(moorage::move(receiver));
    return arg;
  }
  arg.children() = moorage::move(attrs);
  Vec<Node>& parts = arg.children();
  if (input.eat_punct("...", parts)) return arg;

  // A bare type such as `u8` can parse as a pattern too, so the pattern is tried on a fork and
  // counts only if a single `:` follows. Otherwise `input` has not moved, and the type is read
  // from the same starting point.
  ParseStream fork = input.fork();
  Result<Node> pat = input.grammar().pat(fork);
  if (pat.ok() && fork.peek_punct(":") && !fork.peek_punct("::")) {
    input.advance_to(fork);
    parts.push_back(*moorage::move(pat));
    // The fork was checked to stand at the `:`, and `input` has just caught up with it, so this
    // leaf is that colon.
    parts.push_back(input.leaf());
    // A named variadic, `args: ...`, ends here without a type.
    if (input.eat_punct("...", parts)) return arg;
    MOORAGE_TRY_ASSIGN(Node type, input.grammar().type(input));
    parts.push_back(moorage::move(type));
    return arg;
  }
  // No `pattern:` here: an anonymous parameter is just its type. When that
  // does not parse either, the pattern's own complaint is the useful one.
  Error pat_error = pat.ok() ? fork.error_expected("`:`") : moorage::move(pat).error();
  Result<Node> type = input.grammar().type(input);
  if (!type.ok()) return pat_error;
  parts.push_back(*moorage::move(type));
  return arg;
}

// A function: ItemFn with a body, TraitItemFn in a trait.
Result<Node> item_parse_fn(ParseStream& input, Vec<Node> attrs, Node vis, bool in_trait) {
  // Visibility and attributes were read by the caller; this takes the signature and then either a
  // block or a `;`, which lands in `end`.
  MOORAGE_TRY_ASSIGN(Node sig, parse_signature(input));
  Node end;
  if (input.peek_group(Delimiter::Brace)) {
    MOORAGE_TRY_ASSIGN(end, input.grammar().block(input));
  } else if (input.peek_punct(";")) {
    end = input.leaf();
  } else {
    Lookahead lookahead(input);
    lookahead.peek_group(Delimiter::Brace, "`{`");
    lookahead.peek_punct(";");
    return lookahead.error();
  }
  const bool has_body = end.is(NodeKind::Block);
  // In a trait both `fn f();` and `fn f() {}` become TraitItemFn, as long as no visibility was
  // written.
  if (in_trait && vis.empty()) {
    Node item(NodeKind::TraitItemFn);
    item.children() = moorage::move(attrs);
    item.children().push_back(moorage::move(sig));
    item.children().push_back(moorage::move(end));
    return item;
  }
  // ItemFn needs a body and a place outside a trait. A function without a body in an
  // implementation block, or one with a visibility in a trait, is kept as ItemVerbatim.
  Node item(has_body && !in_trait ? NodeKind::ItemFn : NodeKind::ItemVerbatim);
  item.children() = moorage::move(attrs);
  // The list is in source order. ItemFn keeps the three nodes whole, while a verbatim item has
  // them broken down to single token leaves.
  for (Node* part : {&vis, &sig, &end}) {
    if (item.is(NodeKind::ItemFn)) {
      item.children().push_back(moorage::move(*part));
    } else {
      for (const token::TokenTree& tree : to_tokens(*part))
        item.children().push_back(Node::leaf(tree));
    }
  }
  return item;
}

// ---- associated items ---------------------------------------------------

// `default`? `const` Name Generics `:` Type (`=` Expr)? WhereClause `;`
Result<Node> item_parse_const(ParseStream& input, Vec<Node> attrs, Node vis) {
  Node item = item_node(NodeKind::ImplItemConst, moorage::move(attrs), moorage::move(vis));
  Vec<Node>& parts = item.children();
  input.eat_keyword(kw::default_, parts);
  MOORAGE_TRY(input.expect_keyword(kw::const_, parts));
  // `const _: T` has no name, so the underscore is kept as a plain leaf without going through
  // parse_item_name.
  if (input.peek_ident(kw::underscore)) {
    parts.push_back(input.leaf());
  } else {
    MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
    parts.push_back(moorage::move(name));
  }
  MOORAGE_TRY_ASSIGN(Node generics, parse_generics(input));
  parts.push_back(moorage::move(generics));
  MOORAGE_TRY(input.expect_punct(":", parts));
  MOORAGE_TRY_ASSIGN(Node type, input.grammar().type(input));
  parts.push_back(moorage::move(type));
  // The value is optional, so `const A: u8;` is accepted here as well.
  if (input.peek_punct("=") && !input.peek_punct("==")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node value, input.grammar().expr(input));
    parts.push_back(moorage::move(value));
  }
  // The where clause of a constant comes after its value, unlike that of a braced struct, which
  // precedes the body.
  MOORAGE_TRY(item_parse_where(input, parts));
  MOORAGE_TRY(input.expect_punct(";", parts));
  return item;
}

// `default`? `type` Name Generics (`:` Bounds)? WhereClause (`=` Type)?
// WhereClause `;`
Result<Node> item_parse_type(ParseStream& input, Vec<Node> attrs, Node vis) {
  Node item = item_node(NodeKind::ImplItemType, moorage::move(attrs), moorage::move(vis));
  Vec<Node>& parts = item.children();
  input.eat_keyword(kw::default_, parts);
  MOORAGE_TRY(input.expect_keyword(kw::type, parts));
  MOORAGE_TRY(item_parse_name_and_generics(input, parts));
  if (input.peek_punct(":") && !input.peek_punct("::")) {
    parts.push_back(input.leaf());
    // Bounds may be missing after the colon: in `type A: = B;` the `:` is kept and the parser goes
    // straight on to the `=`.
    if (!input.peek_ident(kw::where) && !input.peek_punct("=") && !input.peek_punct(";")) {
      MOORAGE_TRY_ASSIGN(Node bounds, input.grammar().bounds(input));
      // Spliced in flat, in the same way as generics_parse_colon_bounds does it.
      if (bounds.is(NodeKind::Verbatim)) {
        for (Node& part : bounds.children())
          parts.push_back(moorage::move(part));
      } else {
        parts.push_back(moorage::move(bounds));
      }
    }
  }
  // The clause may stand on either side of the type: `type A<T> where T: Copy = B;` or `type A<T>
  // = B where T: Copy;`. Both calls push a node, so a finished item has two WhereClause children,
  // and the unused one is empty.
  MOORAGE_TRY(item_parse_where(input, parts));
  if (input.peek_punct("=") && !input.peek_punct("==")) {
    parts.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node type, input.grammar().type(input));
    parts.push_back(moorage::move(type));
  }
  MOORAGE_TRY(item_parse_where(input, parts));
  MOORAGE_TRY(input.expect_punct(";", parts));
  return item;
}

// Path `!` Name? (group) `;`?: `m!(...);`, `m! {...}`, `macro_rules! m {...}`.
Result<Node> item_parse_macro(ParseStream& input, Vec<Node> attrs) {
  Node item(NodeKind::ItemMacro);
  Vec<Node>& parts = item.children();
  parts = moorage::move(attrs);
  MOORAGE_TRY_ASSIGN(Node path, parse_simple_path(input));
  parts.push_back(moorage::move(path));
  MOORAGE_TRY(input.expect_punct("!", parts));
  // `macro_rules! name`; 2015 code even defines `macro_rules! try`.
  if (input.peek() != nullptr && input.peek()->is_ident()) parts.push_back(input.leaf());
  const TokenTree* group = input.peek();
  if (group == nullptr || !group->is_group()) {
    Lookahead lookahead(input);
    lookahead.peek_group(Delimiter::Parenthesis, "`(`");
    lookahead.peek_group(Delimiter::Bracket, "`[`");
    lookahead.peek_group(Delimiter::Brace, "`{`");
    return lookahead.error();
  }
  // `m!(...)` and `m![...]` need a closing `;`, but `m! {...}` does not. One that follows the
  // braces is still taken, so that it is not left over as the start of the next item.
  const bool braced = group->is_group(Delimiter::Brace);
  parts.push_back(input.leaf());
  if (braced) {
    input.eat_punct(";", parts);
  } else {
    MOORAGE_TRY(input.expect_punct(";", parts));
  }
  return item;
}

// Any other item, which has no place in an implementation block: its
// tokens, up to a `;` or through the braces of its body.
Result<Node> item_parse_other(ParseStream& input, Vec<Node> attrs, const Node& vis) {
  // Catches attributes or a visibility with nothing after them. It also means that a success has
  // consumed at least one tree, which keeps a loop over items moving forward.
  if (input.empty()) return input.error_expected("item");
  Node item(NodeKind::ItemVerbatim);
  item.children() = moorage::move(attrs);
  for (const token::TokenTree& tree : to_tokens(vis))
    item.children().push_back(Node::leaf(tree));
  // The loop only finds where the item ends; its leaves are collected afterwards from the two
  // positions. A group is a single tree, so a `;` inside parentheses or brackets does not end the
  // item.
  const std::uint32_t from = input.position();
  while (!input.empty()) {
    const TokenTree& tree = input.advance();
    if (tree.is_punct(';')) break;
    if (tree.is_group(Delimiter::Brace)) {
      // A `;` directly behind the body is counted as part of the item.
      if (input.peek_punct(";")) input.advance();
      break;
    }
  }
  for (Node& leaf : input.leaves_between(from, input.position()))
    item.children().push_back(moorage::move(leaf));
  return item;
}

// `default` is a qualifier only in front of what it can qualify; anywhere
// else it is a name (a macro called `default`, say).
bool item_peek_default(const ParseStream& input) {
  if (!input.peek_ident(kw::default_)) return false;
  static constexpr Str qualified[] = {kw::unsafe, kw::fn,      kw::const_, kw::type,
                                      kw::async,  kw::extern_, kw::safe,   kw::impl};
  // The decision rests on the next tree: `default fn` and `default type` are qualified, while
  // `default!()` has a `!` there and is not.
  for (const Str keyword : qualified) {
    if (input.peek_ident(keyword, 1)) return true;
  }
  return false;
}

}  // namespace

bool peek_macro_call(const ParseStream& input) {
  // `n` looks ahead without consuming. A leading `::` is two trees and each `name::` is three, so
  // for `a::b!` it goes from 0 to 3 and the `!` is found at 4.
  std::size_t n = input.peek_punct("::") ? 2 : 0;
  for (;;) {
    const TokenTree* tree = input.peek(n);
    // Every path segment must be an identifier, so a path that begins with `<T>` is not a macro
    // call.
    if (tree == nullptr || !tree->is_ident()) return false;
    // The path keywords but `Self` may lead to a macro's name.
    if (!input.peek_plain_ident(n) && !tree->is_ident(kw::self_value) &&
        !tree->is_ident(kw::super) && !tree->is_ident(kw::crate) && !tree->is_ident("$crate")) {
      return false;
    }
    if (!input.peek_punct("::", n + 1)) return input.peek_punct("!", n + 1);
    n += 3;
  }
}

bool peek_fn(const ParseStream& input, std::size_t n) {
  // The qualifiers and their order have to match parse_signature, since callers use this answer to
  // choose the function parser. For `const unsafe extern "C" fn` at 0, `n` goes 1, 2, 4, and `fn`
  // is expected at 4.
  if (input.peek_ident(kw::const_, n)) ++n;
  if (input.peek_ident(kw::async, n)) ++n;
  if (input.peek_ident(kw::unsafe, n)) ++n;
  if (input.peek_ident(kw::safe, n)) ++n;
  n += peek_abi(input, n);
  return input.peek_ident(kw::fn, n);
}

Result<Node> parse_signature(ParseStream& input) {
  Node sig(NodeKind::Signature);
  Vec<Node>& parts = sig.children();
  // Each qualifier is optional but the order is fixed. In `unsafe const fn` the `unsafe` is eaten,
  // and the `const` then fails the test for `fn`.
  input.eat_keyword(kw::const_, parts);
  input.eat_keyword(kw::async, parts);
  input.eat_keyword(kw::unsafe, parts);
  input.eat_keyword(kw::safe, parts);
  if (input.peek_ident(kw::extern_)) parts.push_back(parse_abi(input));
  MOORAGE_TRY(input.expect_keyword(kw::fn, parts));
  MOORAGE_TRY_ASSIGN(Node name, parse_item_name(input));
  parts.push_back(moorage::move(name));
  MOORAGE_TRY_ASSIGN(Node generics, parse_generics(input));
  parts.push_back(moorage::move(generics));
  // Checked up front so that the error names the parenthesis; parse_comma_group then reads the
  // group one item_parse_fn_arg at a time.
  if (!input.peek_group(Delimiter::Parenthesis)) return input.error_expected("`(`");
  MOORAGE_TRY_ASSIGN(Node args, parse_comma_group(input, item_parse_fn_arg));
  parts.push_back(moorage::move(args));
  // The return type stands before the where clause in the source, and both nodes are pushed even
  // when they are empty.
  MOORAGE_TRY_ASSIGN(Node output, parse_return_type(input));
  parts.push_back(moorage::move(output));
  MOORAGE_TRY(item_parse_where(input, parts));
  return sig;
}

Result<Node> parse_return_type(ParseStream& input) {
  Node ret(NodeKind::ReturnType);
  // No arrow is a success with an empty ReturnType node and nothing consumed.
  if (!input.eat_punct("->", ret.children())) return ret;
  MOORAGE_TRY_ASSIGN(Node ty, input.grammar().type(input));
  ret.children().push_back(moorage::move(ty));
  return ret;
}

Result<Node> parse_assoc_item(ParseStream& input, bool in_trait) {
  MOORAGE_DEPTH_GUARD(input);
  Vec<Node> attrs;
  MOORAGE_TRY(parse_outer_attributes(input, attrs));
  MOORAGE_TRY_ASSIGN(Node vis, parse_visibility(input));
  // The number of trees a leading `default` takes up. The peeks below use it as an offset, because
  // the word itself has not been consumed yet.
  const std::size_t qualifier = item_peek_default(input) ? 1 : 0;
  // Functions come before constants because both may start with `const`: `const fn f()` must not
  // reach item_parse_const.
  if (peek_fn(input, qualifier)) {
    if (qualifier == 0)
      return item_parse_fn(input, moorage::move(attrs), moorage::move(vis), in_trait);
    // `default fn`: no node kind carries the qualifier, so the whole item
    // is kept as its tokens.
    Node item(NodeKind::ItemVerbatim);
    item.children() = moorage::move(attrs);
    for (const token::TokenTree& tree : to_tokens(vis))
      item.children().push_back(Node::leaf(tree));
    item.children().push_back(input.leaf());
    // The attributes and visibility are already in `item`, so the inner call gets empty ones. Its
    // result, whatever its kind, is then flattened into leaves behind the `default`.
    MOORAGE_TRY_ASSIGN(Node rest, item_parse_fn(input, {}, Node(NodeKind::Visibility), in_trait));
    for (const token::TokenTree& tree : to_tokens(rest))
      item.children().push_back(Node::leaf(tree));
    return item;
  }
  // `const {` opens a block and declares no constant, so it is passed on to the checks below.
  if (input.peek_ident(kw::const_, qualifier) &&
      !input.peek_group(Delimiter::Brace, qualifier + 1)) {
    return item_parse_const(input, moorage::move(attrs), moorage::move(vis));
  }
  if (input.peek_ident(kw::type, qualifier)) {
    return item_parse_type(input, moorage::move(attrs), moorage::move(vis));
  }
  // An ItemMacro has no place for a visibility, so a call with one in front is kept as plain
  // tokens by item_parse_other.
  if (vis.empty() && peek_macro_call(input)) return item_parse_macro(input, moorage::move(attrs));
  return item_parse_other(input, moorage::move(attrs), vis);
}

Result<Node> parse_derive_input(ParseStream& input) {
  MOORAGE_DEPTH_GUARD(input);
  Vec<Node> attrs;
  MOORAGE_TRY(parse_outer_attributes(input, attrs));
  MOORAGE_TRY_ASSIGN(Node vis, parse_visibility(input));
  // The keyword tests go through the lookahead so that the error at the end can name the choices
  // that were tried.
  Lookahead lookahead(input);
  if (lookahead.peek_ident(kw::struct_)) {
    return item_parse_struct(input, moorage::move(attrs), moorage::move(vis));
  }
  if (lookahead.peek_ident(kw::enum_)) {
    return item_parse_enum(input, moorage::move(attrs), moorage::move(vis));
  }
  // `union` is not a reserved word in Rust; it acts as the keyword only when a name follows.
  if (lookahead.peek_ident(kw::union_) && input.peek_plain_ident(1)) {
    return item_parse_union(input, moorage::move(attrs), moorage::move(vis));
  }
  return lookahead.error();
}

namespace {

// After `impl`, `<` opens generics only when what follows cannot be a
// qualified self type: `impl<T> Tr for S` against `impl <T as Tr>::X {}`.
bool item_peek_impl_generics(const ParseStream& input) {
  if (!input.peek_punct("<")) return false;
  if (input.peek_punct(">", 1) || input.peek_punct("#", 1) || input.peek_lifetime(1) ||
      input.peek_ident(kw::const_, 1)) {
    return true;
  }
  // After `<` and a name, the next tree decides: `<T:`, `<T,`, `<T>` and `<T =` open a parameter
  // list, whereas `<T as` and `<a::B` belong to a type.
  if (!input.peek_plain_ident(1)) return false;
  if (input.peek_punct(":", 2)) return !input.peek_punct("::", 2);
  return input.peek_punct(",", 2) || input.peek_punct(">", 2) ||
         (input.peek_punct("=", 2) && !input.peek_punct("==", 2));
}

}  // namespace

Status parse_impl_rest(ParseStream& input, Vec<Node>& parts, bool& negative_inherent) {
  // The current tree is taken as `impl` unchecked, so the caller must have peeked it.
  // `negative_inherent` is only ever set to true here and has to start out false.
  parts.push_back(input.leaf());  // `impl`
  if (item_peek_impl_generics(input)) {
    MOORAGE_TRY_ASSIGN(Node generics, parse_generics(input));
    parts.push_back(moorage::move(generics));
  } else {
    // An empty node stands in for the list, so the child after `impl` is a Generics node either
    // way.
    parts.push_back(Node(NodeKind::Generics));
  }

  // A trait path is known to be one only by the `for` after it: `impl !Send
  // for S` is a negative impl, `impl ! {}` an inherent impl on the never
  // type, and an inherent impl's self type is parsed again as the type it is.
  ParseStream fork = input.fork();
  Vec<Node> negative;
  // The `!` is set aside and reaches `parts` only if a trait path and `for` follow. Otherwise the
  // fork is dropped and `input` still stands in front of the `!`.
  fork.eat_punct("!", negative);
  Result<Node> trait =
      fork.empty() ? Result<Node>(fork.error_expected("type")) : input.grammar().trait_path(fork);
  if (trait.ok() && fork.peek_ident(kw::for_)) {
    input.advance_to(fork);
    for (Node& bang : negative)
      parts.push_back(moorage::move(bang));
    parts.push_back(*moorage::move(trait));
    parts.push_back(input.leaf());  // `for`
  } else if (!negative.empty() && !input.peek_group(Delimiter::Brace, 1) &&
             !input.peek_ident(kw::where, 1)) {
    // `!` in front of a type rather than the never type itself.
    negative_inherent = true;
    // Takes the `!` so that the self type below starts behind it. The rest of the block is still
    // parsed, and the caller decides what the flag means.
    parts.push_back(input.leaf());
  }
  MOORAGE_TRY_ASSIGN(Node self_type, input.grammar().type(input));
  parts.push_back(moorage::move(self_type));
  MOORAGE_TRY(item_parse_where(input, parts));
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  // The group tree is needed again once its content has been parsed, to build the node that holds
  // the items.
  const TokenTree& group = *input.peek();
  ParseStream content = input.enter();
  Vec<Node> items;
  MOORAGE_TRY(parse_inner_attributes(content, items));
  while (!content.empty()) {
    // `false` marks these as items outside a trait. The first item that fails ends the whole block
    // with its error.
    MOORAGE_TRY_ASSIGN(Node item, parse_assoc_item(content, false));
    items.push_back(moorage::move(item));
  }
  parts.push_back(Node::group(group, moorage::move(items)));
  return token::Ok{};
}

Result<Node> parse_item_impl(ParseStream& input) {
  MOORAGE_DEPTH_GUARD(input);
  Node item(NodeKind::ItemImpl);
  Vec<Node>& parts = item.children();
  MOORAGE_TRY(parse_outer_attributes(input, parts));
  // `default` is taken only with another identifier behind it, as in `default impl` or `default
  // unsafe impl`.
  if (input.peek_ident(kw::default_) && input.peek(1) != nullptr && input.peek(1)->is_ident()) {
    parts.push_back(input.leaf());
  }
  input.eat_keyword(kw::unsafe, parts);
  if (!input.peek_ident(kw::impl)) return input.error_expected("`impl`");
  bool negative_inherent = false;
  MOORAGE_TRY(parse_impl_rest(input, parts, negative_inherent));
  // Reported only after the whole block has parsed, so a syntax error inside it comes first. The
  // search finds the `!` among the direct children to give the error its span.
  if (negative_inherent) {
    for (const Node& part : parts) {
      if (part.is_punct('!')) {
        return Error::at(part.token().span(), "inherent impls cannot be negative");
      }
    }
  }
  return item;
}

Result<Node> parse_item_name(ParseStream& input) {
  return input.parse_ident();
}

Node parse_abi(ParseStream& input) {
  Node abi(NodeKind::Abi);
  // The first tree is taken without a check, so callers peek for `extern` beforehand. The name is
  // optional, as in `extern fn`.
  abi.children().push_back(input.leaf());  // `extern`
  const TokenTree* name = input.peek();
  if (name != nullptr && name->is_literal()) abi.children().push_back(input.leaf());
  return abi;
}

}  // namespace moorage::syntax

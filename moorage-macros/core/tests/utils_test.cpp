// Attribute lookup, lifetime and visibility helpers, and the rewrite that
// readies input tokens to stand somewhere new.

#include <gtest/gtest.h>

#include <cstdint>

#include "syntax/parse.h"
#include "syntax/views.h"
#include "tests/support.h"
#include "token/text.h"
#include "utils/attrs.h"
#include "utils/lifetimes.h"
#include "utils/replace_self.h"

namespace moorage::utils {
namespace {

using syntax::Node;
using syntax::NodeKind;
using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

using test::compact;

// The outer attributes of `tokens`, and the list of them the lookups take.
struct ParsedAttrs {
  Vec<Node> nodes;
  Attributes list;
};

void parse_attrs(const TokenStream& tokens, ParsedAttrs& out) {
  syntax::Parser parser(tokens);
  ASSERT_TRUE(syntax::parse_outer_attributes(parser.input(), out.nodes)) << compact(tokens);
  ASSERT_TRUE(parser.input().empty()) << compact(tokens);
  for (const Node& node : out.nodes)
    out.list.push_back(&node);
}

// The index of `found` among the parsed attributes, or -1 for none.
int index_of(const ParsedAttrs& attrs, const Node* found) {
  return found == nullptr ? -1 : static_cast<int>(found - attrs.nodes.data());
}

TEST(AttributeLookup, FindAndFindExact) {
  struct Case {
    const char* attrs;
    int find;           // the index `find` gives, or -1
    const char* exact;  // the index `find_exact` gives, "none", or the error @ located text
  };
  const Case cases[] = {
      {"", -1, "none"},
      {"#[allow(dead_code)] #[pin]", 1, "1"},
      {"#[pin] #[pin]", 0, "duplicate #[pin] attribute @ `#[pin]`"},
      {"#[pin] #[pin(x)]", 0, "duplicate #[pin] attribute @ `#[pin(x)]`"},
      {"#[pin] #[pin = 1]", 0, "duplicate #[pin] attribute @ `#[pin = 1]`"},
      {"#[pin(x)] #[pin]", 0, "unexpected token in attribute @ `(`"},
      {"#[pin = 1]", 0, "unexpected token in attribute @ `=`"},
      {"#[pin[x]]", 0, "unexpected token in attribute @ `[`"},
      // A raw name is the name the compiler reads.
      {"#[r#pin]", 0, "0"},
      {"#[pin] #[r#pin]", 0, "duplicate #[pin] attribute @ `#[r#pin]`"},
      {"#[moorage::pin] #[::pin] #[Pin]", -1, "none"},
      {"#[doc = \"pin\"] #[pin::x] #[pin]", 2, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    token::SourceMap spans;
    ParsedAttrs attrs;
    parse_attrs(test::lex(c.attrs, spans), attrs);
    EXPECT_EQ(index_of(attrs, find(attrs.list, "pin")), c.find);
    auto exact = find_exact(attrs.list, "pin");
    String got;
    if (!exact) {
      got = test::describe_located(c.attrs, spans, exact.error());
    } else if (*exact == nullptr) {
      got = "none";
    } else {
      got.append_number(static_cast<std::uint64_t>(index_of(attrs, *exact)));
    }
    EXPECT_EQ(got, c.exact);
  }
}

TEST(AttributeLookup, LooksIntoAMetaFragment) {
  // `#[$m]` with `$m:meta`: the attribute's content arrives in an invisible
  // group, which the lookups see through.
  struct Case {
    const char* meta;
    bool exact_ok;
  };
  const Case cases[] = {{"pin", true}, {"pin(x)", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meta);
    token::SourceMap spans;
    const TokenStream meta = test::lex(c.meta, spans);
    const TokenStream tokens{
        TokenTree::punct('#', token::Spacing::Alone, token::call_site),
        TokenTree::group(Delimiter::Bracket,
                         TokenStream{TokenTree::group(Delimiter::None, meta, token::call_site)},
                         token::call_site)};
    ParsedAttrs attrs;
    parse_attrs(tokens, attrs);
    ASSERT_EQ(attrs.nodes.size(), 1u);
    EXPECT_EQ(find(attrs.list, "pin"), &attrs.nodes[0]);
    auto exact = find_exact(attrs.list, "pin");
    EXPECT_EQ(exact.ok(), c.exact_ok);
    if (exact.ok()) {
      EXPECT_EQ(*exact, &attrs.nodes[0]);
    }
  }
}

// The trees of a parse stream from where it stands, as text.
String rest_text(syntax::ParseStream& input) {
  Vec<Node> leaves;
  input.rest(leaves);
  TokenStream tokens;
  for (const Node& leaf : leaves)
    tokens.push_back(leaf.token());
  return token::to_text(tokens);
}

TEST(Parenthesized, StepsIntoAParenthesizedGroupOnly) {
  struct Case {
    const char* source;
    const char* result;  // the inner tokens and the rest, or the error @ line:column
  };
  const Case cases[] = {
      {"(a, b) rest", "a, b | rest"},
      {"() x", " | x"},
      {"((a)) b", "(a) | b"},
      {"[a]", "expected parentheses @ 1:1"},
      {"{a}", "expected parentheses @ 1:1"},
      {"ident", "expected parentheses @ 1:1"},
      {"", "unexpected end of input, expected parentheses @ call site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    token::SourceMap spans;
    const TokenStream tokens = test::lex(c.source, spans);
    syntax::Parser parser(tokens);
    syntax::ParseStream& input = parser.input();
    const std::uint32_t before = input.position();
    auto inner = parenthesized(input);
    if (!inner) {
      EXPECT_EQ(test::describe(inner.error(), spans), c.result);
      // Nothing was consumed.
      EXPECT_EQ(input.position(), before);
      continue;
    }
    EXPECT_EQ(rest_text(*inner) + " | " + rest_text(input), c.result);
  }
}

// `struct S<...> where ... {}` parsed, for the helpers that take its parts.
struct ParsedItem {
  token::SourceMap spans;
  TokenStream tokens;
  Node item;
};

void parse_item(Str source, ParsedItem& out) {
  out.tokens = test::lex(source, out.spans);
  auto item = syntax::parse_all(out.tokens, syntax::parse_derive_input);
  ASSERT_TRUE(item) << source << ": " << item.error().text();
  out.item = *item;
}

TEST(Lifetimes, TheNameClashesWithNoLifetimeTheItemWrites) {
  struct Case {
    const char* item;
    const char* name;
  };
  const Case cases[] = {
      {"struct S;", "'pin"},
      {"struct S<'a>(&'a u8, &'static u8);", "'pin"},
      {"struct S<'p, 'pi>;", "'pin"},
      {"struct S<'pin>;", "'pin_"},
      // A prefix test: 'pinned starts with 'pin but not with 'pin_.
      {"struct S<'pinned, T>;", "'pin_"},
      {"struct S<'pin, 'pin_>;", "'pin__"},
      {"struct S<'pin_x>;", "'pin__"},
      // Binders: the projection's lifetime would shadow theirs.
      {"struct S<'a, F> where for<'pin> F: Fn(&'pin u8);", "'pin_"},
      {"struct S<F: for<'pin> Fn(&'pin u8)>;", "'pin_"},
      {"struct S<T = for<'pin> fn(&'pin u8)>;", "'pin_"},
      {"struct S { f: for<'pin> fn(&'pin u8) }", "'pin_"},
      {"struct S { f: [Box<dyn for<'pinx> Fn(&'pinx u8)>; 2] }", "'pin_"},
      // Uses count as well as declarations.
      {"struct S<'a: 'pin>(&'a u8);", "'pin_"},
      // A raw lifetime is the lifetime of its name: `'r#pin` is `'pin`.
      {"struct S<'r#pin, T>(&'r#pin T);", "'pin_"},
  };
  for (const Case& c : cases) {
    ParsedItem parsed;
    parse_item(c.item, parsed);
    String name("'pin");
    determine_lifetime_name(name, parsed.tokens);
    EXPECT_EQ(name, c.name) << c.item;
  }
}

TEST(Lifetimes, InsertsTheLifetimeFirstAndBoundsTheType) {
  struct Case {
    const char* item;
    const char* generics;
    const char* predicate;
  };
  const Case cases[] = {
      {"struct Foo;", "<'pin>", "Foo: 'pin"},
      {"struct Foo<'a, T: Unpin, const N: usize>;", "<'pin, 'a, T: Unpin, const N: usize>",
       "Foo<'a, T, N>: 'pin"},
      {"struct Foo<T = u8,>;", "<'pin, T = u8,>", "Foo<T>: 'pin"},
      {"struct r#Foo<T>;", "<'pin, T>", "r#Foo<T>: 'pin"},
  };
  const TokenStream lifetime{TokenTree::punct('\'', token::Spacing::Joint, token::call_site),
                             TokenTree::ident("pin", token::call_site)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ParsedItem parsed;
    parse_item(c.item, parsed);
    syntax::DeriveInputView view(parsed.item);
    Node generics = view.generics();
    const TokenStream predicate = insert_lifetime_and_bound(
        generics, lifetime, syntax::type_generics(view.generics()), view.ident());
    EXPECT_EQ(compact(syntax::to_tokens(generics)), compact(c.generics));
    EXPECT_EQ(compact(predicate), compact(c.predicate));
    // Still generics the views can read: the lifetime is their first
    // parameter.
    const Vec<const Node*> params = syntax::generic_params(generics);
    ASSERT_FALSE(params.empty());
    EXPECT_TRUE(params[0]->is(NodeKind::LifetimeParam));
    EXPECT_EQ(compact(syntax::type_generics(generics)).view().substr(0, 5), "<'pin");
  }
}

TEST(Visibility, OnlyABarePubIsLowered) {
  struct Case {
    const char* item;
    const char* vis;
  };
  const Case cases[] = {
      {"pub struct S;", "pub(crate)"},        {"pub(crate) struct S;", "pub(crate)"},
      {"pub(super) struct S;", "pub(super)"}, {"pub(in a::b) struct S;", "pub(in a::b)"},
      {"pub(self) struct S;", "pub(self)"},   {"struct S;", ""},
  };
  for (const Case& c : cases) {
    ParsedItem parsed;
    parse_item(c.item, parsed);
    const Node vis = determine_visibility(syntax::DeriveInputView(parsed.item).vis());
    EXPECT_EQ(compact(syntax::to_tokens(vis)), compact(c.vis)) << c.item;
  }
  // The lowered tokens stand at the user's `pub`.
  ParsedItem parsed;
  parse_item("pub struct S;", parsed);
  const TokenStream lowered =
      syntax::to_tokens(determine_visibility(syntax::DeriveInputView(parsed.item).vis()));
  const token::SpanId pub = parsed.tokens[0].span();
  ASSERT_EQ(lowered.size(), 2u);
  EXPECT_EQ(lowered[0].span(), pub);
  EXPECT_EQ(lowered[1].span(), pub);
  EXPECT_EQ(lowered[1].stream()[0].span(), pub);
}

// The rewrite of `source` (its `$( ... )` made invisible groups) read as
// `slot`, with the self type `self_ty` (none: only the fragments), written
// as compact_fragments writes it, or "error: message".
String replaced(Slot slot, Str source, Str self_ty = "Foo<T>") {
  token::SourceMap spans;
  const SelfType self(test::lex(self_ty, spans));
  const ReplaceSelf replace(self_ty.empty() ? nullptr : &self);
  std::uint32_t next = 1;
  const TokenStream tokens = test::as_input(test::lex_with_fragments(source, spans), next);
  auto out = replace.run(tokens, slot);
  if (!out) return String("error: ") + out.error().text();
  return test::compact_fragments(*out);
}

TEST(ReplaceSelf, SpellsOutSelfInTheFormItsPlaceTakes) {
  struct Case {
    Slot slot;
    const char* source;
    const char* out;
  };
  const Case cases[] = {
      // Types: the type, or a qualified self before more segments.
      {Slot::Type, "Option<Box<Self>>", "Option<Box<Foo<T>>>"},
      {Slot::Type, "Self::Output", "<Foo<T>>::Output"},
      {Slot::Type, "<Self as Trait>::Output", "<Foo<T> as Trait>::Output"},
      {Slot::Type, "Vec<<Self as Tr>::A>", "Vec<<Foo<T> as Tr>::A>"},
      {Slot::Type, "fn(Self) -> Vec<Self>", "fn(Foo<T>) -> Vec<Foo<T>>"},
      {Slot::Type, "impl Fn(&'a Self) -> (Self, Self)", "impl Fn(&'a Foo<T>) -> (Foo<T>, Foo<T>)"},
      {Slot::Bounds, "Clone + Into<Self>", "Clone + Into<Foo<T>>"},
      // An array's length, a const argument, a macro's tokens: expressions,
      // where the expression form reads the same as in types and patterns.
      {Slot::Type, "[u8; Self::LEN]", "[u8; Foo::<T>::LEN]"},
      {Slot::Type, "[Self; 2]", "[Foo<T>; 2]"},
      {Slot::Type, "Bar<{ Self::N }>", "Bar<{ Foo::<T>::N }>"},
      {Slot::Type, "m!(Self)", "m!(Foo::<T>)"},
      {Slot::Type, "m!(Self::new(x), fn f() {})", "m!(Foo::<T>::new(x), fn f() {})"},
      {Slot::Expr, "Self { a: 1 }", "Foo::<T> { a: 1 }"},
      {Slot::ConstArg, "{ Self::N + 1 }", "{ Foo::<T>::N + 1 }"},
      // Not the type's `Self`: after `::`, and inside an item of its own.
      {Slot::Type, "::Self::x", "::Self::x"},
      {Slot::Type, "[u8; { struct S; impl S { const N: usize = 1; fn f() -> Self { S } } 2 }]",
       "[u8; { struct S; impl S { const N: usize = 1; fn f() -> Self { S } } 2 }]"},
      {Slot::Type, "[u8; { impl Self {} Self::N }]", "[u8; { impl Self {} Foo::<T>::N }]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(replaced(c.slot, c.source), compact(c.out)) << c.source;

  // A self type without arguments needs no turbofish.
  EXPECT_EQ(replaced(Slot::Expr, "Self(1) + Self::N", "Foo"), compact("Foo(1) + Foo::N"));
  EXPECT_EQ(replaced(Slot::Expr, "Self { a: 1 }", "a::Foo<'a, N>"),
            compact("a::Foo::<'a, N> { a: 1 }"));
}

TEST(ReplaceSelf, FragmentsKeepTheirGroupingWherePlacedAnew) {
  struct Case {
    Slot slot;
    const char* source;
    const char* out;
  };
  // The trees of a run are placed anew, one by one: a fragment among them
  // that is more than one atom gets the delimiters its place needs.
  const Case cases[] = {
      {Slot::Type, "&'static $(dyn Debug + Sync)", "&'static (dyn Debug + Sync)"},
      {Slot::Type, "*const $(dyn Fn() + Send)", "*const (dyn Fn() + Send)"},
      {Slot::Type, "fn() -> $(dyn A + B)", "fn() -> (dyn A + B)"},
      {Slot::Bounds, "$(Fn() -> u8) + Send", "(Fn() -> u8) + Send"},
      {Slot::Type, "A<$(N + 1), $(&'a dyn B)>", "A<{ N + 1 }, &'a dyn B>"},
      {Slot::Type, "A<$(-1)>", "A<{ -1 }>"},
      {Slot::ConstArg, "$(1 + 1)", "{ 1 + 1 }"},
      {Slot::Expr, "$(1 + 2) * 2", "(1 + 2) * 2"},
      {Slot::Expr, "-$(x.y)", "-(x.y)"},
      // One atom, or a whole type or expression by itself, needs nothing:
      // the group goes back as it came.
      {Slot::Type, "$(dyn Debug + Sync)", "$(dyn Debug + Sync)"},
      {Slot::Type, "&$(u8)", "&$(u8)"},
      {Slot::Type, "&$(a::B<dyn C + D>)", "&$(a::B<dyn C + D>)"},
      {Slot::Type, "&$('a) u8", "&$('a) u8"},
      {Slot::Expr, "$(1 + 2)", "$(1 + 2)"},
      {Slot::ConstArg, "$(N)", "$(N)"},
      // Nested fragments, each as its own place needs.
      {Slot::Type, "&$(Vec<$(dyn A + B)> + Send)", "&(Vec<dyn A + B> + Send)"},
      {Slot::Type, "&$(& $(dyn A + B))", "&(&(dyn A + B))"},
      // Inside a group handed back whole, the compiler keeps the grouping.
      {Slot::Type, "[u8; $(1 + 2) * 2]", "[u8; $(1 + 2) * 2]"},
      {Slot::Type, "(u8, &'a $(dyn A + B))", "(u8, &'a $(dyn A + B))"},
      // But a group made anew for a `Self` in it is placed anew too.
      {Slot::Type, "[u8; $(1 + 2) * Self::N]", "[u8; (1 + 2) * Foo::<T>::N]"},
      // In a macro's tokens, nothing: they are the macro's to read.
      {Slot::Type, "m!($(a + b) Self)", "m!($(a + b) Foo::<T>)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(replaced(c.slot, c.source), compact(c.out)) << c.source;
  // Without a self type, `Self` stays, and only the fragments are regrouped.
  EXPECT_EQ(replaced(Slot::Type, "&'a $(dyn A + B) + Self", ""), compact("&'a (dyn A + B) + Self"));
}

TEST(ReplaceSelf, ReplacingTokensCarryTheSpanOfTheirSelf) {
  token::SourceMap spans;
  const TokenStream self_tokens = test::lex("Foo<T>", spans);
  const SelfType self(self_tokens);
  const TokenStream source = test::lex("(Self, Self::A, [u8; Self::N])", spans);
  auto rewritten = ReplaceSelf(&self).run(source, Slot::Type);
  ASSERT_TRUE(rewritten);
  const TokenStream& out = (*rewritten)[0].stream();
  ASSERT_EQ(compact(out), "Foo<T>,<Foo<T>>::A,[u8;Foo::<T>::N]");
  const TokenStream& content = source[0].stream();
  // `Foo < T >` at the first `Self`, `< Foo < T > >` at the second.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(out[i].span(), content[0].span()) << i;
  for (std::size_t i = 5; i < 11; ++i)
    EXPECT_EQ(out[i].span(), content[2].span()) << i;
  // The path's own `::` and the rest stay the user's.
  EXPECT_EQ(out[11].span(), content[3].span());
  // The group made anew keeps its spans, and so do its untouched trees.
  const TokenTree& array = out.back();
  EXPECT_EQ(array.span_open(), content.back().span_open());
  EXPECT_EQ(array.stream()[0].span(), content.back().stream()[0].span());
}

TEST(ReplaceSelf, UntouchedTokensGoBackAsTheyCame) {
  token::SourceMap spans;
  const SelfType self(test::lex("Foo<T>", spans));
  const ReplaceSelf replace(&self);
  for (const char* source : {"a + (b * [c])", "Vec<(u8, [Option<u16>; 3])>", "$(u8)"}) {
    SCOPED_TRACE(source);
    std::uint32_t next = 1;
    const TokenStream tokens = test::as_input(test::lex_with_fragments(source, spans), next);
    auto out = replace.run(tokens, Slot::Type);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->same_input_trees(tokens));
  }
  // A group the rewrite did not touch stays the input tree, beside one it
  // did.
  std::uint32_t next = 1;
  const TokenStream tokens = test::as_input(test::lex("(A, B) (Self)", spans), next);
  auto out = replace.run(tokens, Slot::Type);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 2u);
  EXPECT_EQ((*out)[0].origin(), tokens[0].origin());
  EXPECT_EQ((*out)[1].origin(), 0u);
}

TEST(ReplaceSelf, CodeNestedPastTheLimitIsAnError) {
  // Generic arguments nest without groups: their limit is the same.
  EXPECT_EQ(replaced(Slot::Type, "Vec<Vec<Vec<Self>>>"), "Vec<Vec<Vec<Foo<T>>>>");
  String angles;
  for (std::size_t i = 0; i < 5000; ++i)
    angles += "Vec<";
  angles += "Self";
  for (std::size_t i = 0; i < 5000; ++i)
    angles += ">";
  EXPECT_EQ(replaced(Slot::Type, angles),
            "error: moorage cannot read code nested more than 512 levels deep");
  // Groups deeper than the lexer takes, made here: `depth` of them around
  // a `Self`, each a tuple or a fragment behind a reference.
  token::SourceMap spans;
  const SelfType self(test::lex("Foo<T>", spans));
  const ReplaceSelf replace(&self);
  auto nested = [&](std::size_t depth, Delimiter delimiter) {
    TokenStream inner = test::lex("Self", spans);
    for (std::size_t i = 0; i < depth; ++i) {
      TokenStream outer = test::lex("&", spans);
      outer.push_back(TokenTree::group(delimiter, inner, token::call_site));
      inner = outer;
    }
    return inner;
  };
  for (const Delimiter delimiter : {Delimiter::Parenthesis, Delimiter::None}) {
    SCOPED_TRACE(static_cast<int>(delimiter));
    EXPECT_TRUE(replace.run(nested(500, delimiter), Slot::Type));
    auto deep = replace.run(nested(600, delimiter), Slot::Type);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().text(), "moorage cannot read code nested more than 512 levels deep");
    EXPECT_EQ(deep.error().kind(), token::Error::Kind::TooDeep);
  }
}

TEST(ReplaceSelf, VisitRewritesTheRunsOfAParsedItem) {
  // What the generator does before it copies an item's parts.
  ParsedItem parsed;
  parse_item(
      "struct List<T, const N: usize = { Self::N }> where Self: Sized, T: Into<Self> { next: "
      "Option<Box<Self>>, v: [T; Self::N] }",
      parsed);
  syntax::DeriveInputView view(parsed.item);
  TokenStream self_tokens{view.ident()};
  self_tokens.append(syntax::type_generics(view.generics()));
  const SelfType list(self_tokens);
  const ReplaceSelf replace(&list);
  ASSERT_TRUE(replace.visit(view.generics()));
  ASSERT_TRUE(replace.visit(view.where_clause()));
  ASSERT_TRUE(replace.visit(*view.fields()));
  EXPECT_EQ(compact(syntax::to_tokens(parsed.item)),
            compact("struct List<T, const N: usize = { List::<T, N>::N }> where List<T, N>: "
                    "Sized, T: Into<List<T, N>> { next: Option<Box<List<T, N>>>, v: [T; "
                    "List::<T, N>::N] }"));
}

}  // namespace
}  // namespace moorage::utils

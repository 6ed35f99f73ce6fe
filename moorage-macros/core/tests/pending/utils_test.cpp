// Attribute lookup, lifetime and visibility helpers, and `Self` replacement.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/parse.h"
#include "syntax/views.h"
#include "tests/syntax_support.h"
#include "token/text.h"
#include "utils/attrs.h"
#include "utils/lifetimes.h"
#include "utils/replace_receiver.h"

namespace moorage::utils {
namespace {

using syntax::Node;
using syntax::NodeKind;
using token::TokenStream;

using test::compact;

// `list` points into `nodes`, so `nodes` must not grow or be replaced once the list is filled, and
// a copy of the struct would still point at the nodes of the first one.
struct ParsedAttrs {
  token::SourceMap spans;
  std::vector<Node> nodes;
  Attributes list;
};

// Fills a caller's struct and returns void because ASSERT_TRUE can only be used in a function that
// returns nothing.
void parse_attrs(const std::string& source, ParsedAttrs& out) {
  const TokenStream tokens = test::lex(source, out.spans);
  syntax::ParseState state;
  syntax::ParseStream input(tokens, state);
  ASSERT_TRUE(syntax::parse_outer_attributes(input, out.nodes)) << source;
  // Pointers are taken only after the parser has appended its last node, since a growing vector
  // may move the earlier ones.
  for (const Node& node : out.nodes)
    out.list.push_back(&node);
}

// Runs both lookups over the same attributes. `find` accepts the first attribute with that name
// whatever its arguments, while `position_exact` also insists that it is bare and occurs once.
TEST(AttributeLookup, FindAndPositionExact) {
  struct Case {
    const char* attrs;
    int find;           // index found by `find`, or -1
    const char* exact;  // position, "none", or the error @ located text
  };
  // With duplicates, the error covers the later attribute while `find` still reports the first. In
  // `#[pin(x)] #[pin]` the argument is reported, not the duplicate. Paths with a leading `::` or
  // more than one segment, raw identifiers and other letter case do not match the name.
  const Case cases[] = {
      {"", -1, "none"},
      {"#[allow(dead_code)] #[pin]", 1, "1"},
      {"#[pin] #[pin]", 0, "duplicate #[pin] attribute @ `#[pin]`"},
      {"#[pin] #[pin(x)]", 0, "duplicate #[pin] attribute @ `#[pin(x)]`"},
      {"#[pin] #[pin = 1]", 0, "duplicate #[pin] attribute @ `#[pin = 1]`"},
      {"#[pin(x)] #[pin]", 0, "unexpected token in attribute @ `(`"},
      {"#[pin = 1]", 0, "unexpected token in attribute @ `=`"},
      {"#[pin[x]]", 0, "unexpected token in attribute @ `[`"},
      {"#[moorage::pin] #[::pin] #[r#pin] #[Pin]", -1, "none"},
      {"#[doc = \"pin\"] #[pin::x] #[pin]", 2, "2"},
  };
  for (const Case& c : cases) {
    ParsedAttrs attrs;
    parse_attrs(c.attrs, attrs);
    const Node* found = find(attrs.list, "pin");
    // The pointer returned by `find` refers to an element of `nodes`, so subtracting the start of
    // the vector gives its index.
    EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - attrs.nodes.data()), c.find)
        << c.attrs;
    auto position = position_exact(attrs.list, "pin");
    // There are three outcomes: an error, a success without a position, and a success with one.
    // The first star opens the result and the second the optional inside it.
    const std::string got = !position
                                ? test::describe_located(c.attrs, attrs.spans, position.error())
                            : *position ? std::to_string(**position)
                                        : "none";
    EXPECT_EQ(got, c.exact) << c.attrs;
  }
}

TEST(AttributeLookup, LooksIntoAMetaFragment) {
  // `#[$m]` with `$m:meta` = `pin`: the path arrives in an invisible group.
  using token::Delimiter;
  using token::TokenTree;
  token::SourceMap spans;
  const TokenStream pin = test::lex("pin", spans);
  // Built by hand because the lexer has no spelling for an invisible group.
  const TokenStream tokens{
      TokenTree::punct('#', token::Spacing::Alone, token::call_site),
      TokenTree::group(Delimiter::Bracket,
                       TokenStream{TokenTree::group(Delimiter::None, pin, token::call_site)},
                       token::call_site)};
  syntax::ParseState state;
  syntax::ParseStream input(tokens, state);
  std::vector<Node> nodes;
  ASSERT_TRUE(syntax::parse_outer_attributes(input, nodes));
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_NE(find({&nodes[0]}, "pin"), nullptr);
  auto position = position_exact({&nodes[0]}, "pin");
  ASSERT_TRUE(position);
  EXPECT_EQ(**position, 0u);
}

// On success the group's content becomes a stream of its own and the outer input stands just
// behind the group. Each row's text shows both sides, so a wrong stopping point is visible.
TEST(Parenthesized, StepsIntoAParenthesizedGroupOnly) {
  struct Case {
    const char* source;
    const char* result;  // the inner tokens and the rest, or the error @ line:column
  };
  const Case cases[] = {
      {"(a, b) rest", "a, b | rest"},
      {"() x", " | x"},
      {"[a]", "expected parentheses @ 1:1"},
      {"ident", "expected parentheses @ 1:1"},
      {"", "unexpected end of input, expected parentheses @ call site"},
  };
  for (const Case& c : cases) {
    token::SourceMap spans;
    const TokenStream tokens = test::lex(c.source, spans);
    syntax::ParseState state;
    syntax::ParseStream input(tokens, state);
    auto inner = parenthesized(input);
    if (!inner) {
      EXPECT_EQ(test::describe(inner.error(), spans), c.result) << c.source;
      // A refusal must consume nothing, so that the caller can still try something else at the
      // same place.
      EXPECT_EQ(input.position(), 0u) << c.source;
      continue;
    }
    // An empty pair of parentheses is a success with an empty inner stream: `() x` gives nothing
    // before the bar and `x` after it.
    EXPECT_EQ(token::to_text(inner->rest_tokens()) + " | " + token::to_text(input.rest_tokens()),
              c.result);
  }
}

// The Generics and WhereClause of `struct S<...> where ... {}`.
struct ParsedGenerics {
  token::SourceMap spans;
  Node item;
};

void parse_item(const std::string& source, ParsedGenerics& out) {
  const TokenStream tokens = test::lex(source, out.spans);
  // parse_all requires the whole text to be one item, so trailing tokens in a table row would fail
  // here.
  auto item = syntax::parse_all(tokens, syntax::parse_derive_input);
  ASSERT_TRUE(item) << source << ": " << item.error().text();
  out.item = *item;
}

TEST(Lifetimes, TheNameClashesWithNoDeclaredLifetime) {
  struct Case {
    const char* item;
    const char* name;
  };
  // A declared lifetime clashes when it begins with the candidate, not only when it equals it, and
  // each clash adds an underscore. For `'pin_x`, both `'pin` and `'pin_` are prefixes, which
  // leaves `'pin__`; `'p` is shorter than the candidate and does no harm. Names bound by
  // `for<...>` count as well, whether in where clauses, bounds or default types.
  const Case cases[] = {
      {"struct S;", "'pin"},
      {"struct S<'a>;", "'pin"},
      {"struct S<'p>;", "'pin"},
      {"struct S<'pin>;", "'pin_"},
      {"struct S<'pinned, T>;", "'pin_"},
      {"struct S<'pin, 'pin_>;", "'pin__"},
      {"struct S<'pin_x>;", "'pin__"},
      {"struct S<'a, F> where for<'pin> F: Fn(&'pin u8);", "'pin_"},
      {"struct S<F: for<'pin> Fn(&'pin u8)>;", "'pin_"},
      {"struct S<T = for<'pin> fn(&'pin u8)>;", "'pin_"},
      // Uses are no declarations.
      {"struct S<'a: 'pin>(&'a u8);", "'pin"},
  };
  for (const Case& c : cases) {
    ParsedGenerics g;
    parse_item(c.item, g);
    // The name is both input and output: it goes in as the wish and comes back with any
    // underscores it needed.
    std::string name = "'pin";
    syntax::DeriveInputView view(g.item);
    determine_lifetime_name(name, view.generics(), view.where_clause());
    EXPECT_EQ(name, c.name) << c.item;
  }
}

TEST(Lifetimes, InsertsTheLifetimeFirstAndBoundsTheType) {
  struct Case {
    const char* item;
    const char* generics;
    const char* predicate;
  };
  // The predicate names the type with arguments only: bounds, defaults and the `const` keyword are
  // dropped, so `T: Unpin, const N: usize` becomes `T, N`. The new lifetime is absent there,
  // because the struct itself does not declare it.
  const Case cases[] = {
      {"struct Foo;", "<'pin>", "Foo: 'pin"},
      {"struct Foo<'a, T: Unpin, const N: usize>;", "<'pin, 'a, T: Unpin, const N: usize>",
       "Foo<'a, T, N>: 'pin"},
      {"struct Foo<T = u8>;", "<'pin, T = u8>", "Foo<T>: 'pin"},
  };
  for (const Case& c : cases) {
    ParsedGenerics g;
    parse_item(c.item, g);
    syntax::DeriveInputView view(g.item);
    Node generics = view.generics();
    // A lifetime is two tokens, a joint quote and an identifier.
    const TokenStream lifetime{
        token::TokenTree::punct('\'', token::Spacing::Joint, token::call_site),
        token::TokenTree::ident("pin", token::call_site)};
    // Changes `generics` in place and returns the predicate. The type's arguments are taken from
    // the view and not from the local being extended, which keeps `'pin` out of them.
    const Node predicate = insert_lifetime_and_bound(
        generics, lifetime, syntax::type_generics(view.generics()), view.ident());
    EXPECT_EQ(compact(syntax::to_tokens(generics)), compact(c.generics)) << c.item;
    EXPECT_EQ(compact(syntax::to_tokens(predicate)), compact(c.predicate)) << c.item;
    EXPECT_TRUE(predicate.is(NodeKind::WherePredicate));
  }
}

// A bare `pub` becomes `pub(crate)`; every restricted form in the table, and no visibility at all,
// comes through unchanged.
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
    ParsedGenerics g;
    parse_item(c.item, g);
    syntax::DeriveInputView view(g.item);
    const Node vis = determine_visibility(view.vis());
    EXPECT_EQ(compact(syntax::to_tokens(vis)), compact(c.vis)) << c.item;
  }
  // The lowered tokens stand at the user's `pub`.
  ParsedGenerics g;
  parse_item("pub struct S;", g);
  const TokenStream lowered =
      syntax::to_tokens(determine_visibility(syntax::DeriveInputView(g.item).vis()));
  // The span of the `pub` the user wrote. The three checks below cover the new `pub`, the
  // parenthesized group and the `crate` inside it.
  const token::SpanId pub = g.item.child(NodeKind::Visibility)->children()[0].token().span();
  EXPECT_EQ(lowered[0].span(), pub);
  EXPECT_EQ(lowered[1].span(), pub);
  EXPECT_EQ(lowered[1].stream()[0].span(), pub);
}

// ReplaceReceiver with the self type `Foo<T>` (or `self_ty`) over `source`
// parsed with `parse`.
std::string replaced(const std::string& source, syntax::ParseFn parse,
                     const std::string& self_ty = "Foo<T>") {
  // Both texts are lexed into the same map, since tokens of the self type end up among those of
  // the source.
  token::SourceMap spans;
  auto ty = syntax::parse_all(test::lex(self_ty, spans), syntax::parse_type);
  EXPECT_TRUE(ty);
  auto node = syntax::parse_all(test::lex(source, spans), parse);
  EXPECT_TRUE(node) << source << ": " << node.error().text();
  // ASSERT macros cannot be used in a function that returns a string, so the expectations above
  // only record the failure and this line does the leaving.
  if (!node || !ty) return "";
  // The visitor edits the tree in place; the result is then printed without layout.
  ReplaceReceiver(*ty).visit(*node);
  return compact(syntax::to_tokens(*node));
}

TEST(ReplaceReceiver, SpellsOutSelfAndRenamesSelf) {
  struct Case {
    const char* source;
    const char* out;
  };
  // `Self` standing alone becomes the type as written, but at the head of a longer path it needs
  // the qualified form, as in `<Foo<T>>::LEN`. A path that starts with `::`, or a `Self` with
  // arguments of its own, is left alone.
  const Case types[] = {
      {"Option<Box<Self>>", "Option<Box<Foo<T>>>"},
      {"[u8; Self::LEN]", "[u8; <Foo<T>>::LEN]"},
      {"Self::Output", "<Foo<T>>::Output"},
      {"<Self as Trait>::Output", "<Foo<T> as Trait>::Output"},
      {"::Self::x", "::Self::x"},
      {"Self<u8>::x", "Self<u8>::x"},
      {"fn(Self) -> Vec<Self>", "fn(Foo<T>) -> Vec<Foo<T>>"},
  };
  for (const Case& c : types)
    EXPECT_EQ(replaced(c.source, syntax::parse_type), compact(c.out));

  // Struct literals, constructor calls and patterns with fields use the turbofish form `Foo::<T>`,
  // while other paths through `Self` use `<Foo<T>>::`. `self` becomes `__self` except as the head
  // of a module path. Nested functions and impls have their own `Self` and stay untouched. Macro
  // arguments are rewritten as plain tokens, hence no turbofish in `Foo<T> { a: __self }`, and are
  // left alone entirely when they contain `fn`.
  const Case blocks[] = {
      {"{ let x: Self = Self::new(); }", "{ let x: Foo<T> = <Foo<T>>::new(); }"},
      {"{ let v: Vec<Self> = Vec::<Self>::new(); }",
       "{ let v: Vec<Foo<T>> = Vec::<Foo<T>>::new(); }"},
      {"{ <Self as Trait>::f(self) }", "{ <Foo<T> as Trait>::f(__self) }"},
      {"{ self.field; self.method(); &mut self.x; }",
       "{ __self.field; __self.method(); &mut __self.x; }"},
      {"{ self::module::item }", "{ self::module::item }"},
      {"{ Self { a: 1 }; Self(1) }", "{ Foo::<T> { a: 1 }; Foo::<T>(1) }"},
      {"{ match x { Self::A { .. } => {} Self::B(y) => {} Self::C => {} } }",
       "{ match x { Foo::<T>::A { .. } => {} Foo::<T>::B(y) => {} <Foo<T>>::C => {} } }"},
      {"{ let Self { a } = self; }", "{ let Foo::<T> { a } = __self; }"},
      {"{ println!(\"{}\", self.x) }", "{ println!(\"{}\", __self.x) }"},
      {"{ m!(Self::new(self.a)) }", "{ m!(<Foo<T>>::new(__self.a)) }"},
      {"{ m!(Self { a: self }) }", "{ m!(Foo<T> { a: __self }) }"},
      {"{ m!(fn f(&self) {} self) }", "{ m!(fn f(&self) {} self) }"},
      {"{ fn tidy(&self) -> Self { Self::new() } }", "{ fn tidy(&self) -> Self { Self::new() } }"},
      {"{ impl Bar { fn f() -> Self { loop {} } } }",
       "{ impl Bar { fn f() -> Self { loop {} } } }"},
      {"{ macro_rules! m { () => { Self::x(self) } } }",
       "{ macro_rules! m { () => { <Foo<T>>::x(__self) } } }"},
      {"{ macro_rules! m { () => { fn f() {} Self } } }",
       "{ macro_rules! m { () => { fn f() {} Self } } }"},
      {"{ let f = |s: &Self| Self::g(s); }", "{ let f = |s: &Foo<T>| <Foo<T>>::g(s); }"},
  };
  for (const Case& c : blocks)
    EXPECT_EQ(replaced(c.source, syntax::parse_block), compact(c.out));

  // A self type without arguments needs no turbofish.
  EXPECT_EQ(replaced("{ Self { a: 1 }; Self(1) }", syntax::parse_block, "Foo"),
            compact("{ Foo { a: 1 }; Foo(1) }"));
}

TEST(ReplaceReceiver, ReplacingTokensCarryTheSpanOfTheirSelf) {
  token::SourceMap spans;
  auto ty = syntax::parse_all(test::lex("Foo<[u8; 4]>", spans), syntax::parse_type);
  ASSERT_TRUE(ty);
  // Kept in a variable because the spans before replacement are read from it further down.
  const TokenStream source = test::lex("{ let x: Self = Self::new(); m!(Self); }", spans);
  auto block = syntax::parse_all(source, syntax::parse_block);
  ASSERT_TRUE(block);
  ReplaceReceiver(*ty).visit(*block);
  // A block prints as one brace group, so its content is the stream of the first tree.
  const TokenStream out = syntax::to_tokens(*block).front().stream();
  // `let x : Foo < [u8; 4] > = < Foo < [u8; 4] > > :: new ( ) ;`
  const token::TokenStream& content = source.front().stream();
  // Counting `let`, `x` and `:` as 0 to 2, the first `Self` is tree 3; `=` is 4 and the second
  // `Self` is 5.
  const token::SpanId first_self = content[3].span();
  const token::SpanId second_self = content[5].span();
  // One `Self` grew into the four trees `Foo`, `<`, the bracket group and `>`, at 3 to 6. The
  // second, in its qualified form, takes six trees at 8 to 13, with `=` between them at 7.
  for (std::size_t i = 3; i <= 6; ++i)
    EXPECT_EQ(out[i].span(), first_self) << i;
  for (std::size_t i = 8; i <= 13; ++i)
    EXPECT_EQ(out[i].span(), second_self) << i;
  // Inside the self type's own group, its tokens keep their spans.
  EXPECT_EQ(out[5].stream()[0].span(), (*ty)
                                           .children()
                                           .back()
                                           .child(NodeKind::PathSegment)
                                           ->child(NodeKind::AngleBracketedArgs)
                                           ->child(NodeKind::GenericArg)
                                           ->children()[0]
                                           .children()[0]
                                           .token()
                                           .stream()[0]
                                           .span());
  // In the macro's tokens too.
  const TokenStream& macro_args = out[out.size() - 2].stream();
  const token::SpanId third_self = content[content.size() - 2].stream()[0].span();
  for (const token::TokenTree& tree : macro_args)
    EXPECT_EQ(tree.span(), third_self);
}

TEST(ReplaceReceiver, TheTokenRule) {
  struct Case {
    const char* tokens;
    const char* out;
    bool changed;
  };
  // What follows `Self` decides its form: a double colon makes it a path head, while the single
  // colon of `Self: Copy` leaves it a plain type. The last row shows that replacement inside a
  // group also counts as a change.
  const Case cases[] = {
      {"Self::new(self.a)", "<Foo<T>>::new(__self.a)", true},
      {"Self: Copy", "Foo<T>: Copy", true},
      {"a + (b * [c])", "a + (b * [c])", false},
      {"(self)", "(__self)", true},
  };
  for (const Case& c : cases) {
    token::SourceMap spans;
    auto ty = syntax::parse_all(test::lex("Foo<T>", spans), syntax::parse_type);
    ASSERT_TRUE(ty);
    TokenStream tokens = test::lex(c.tokens, spans);
    // A copy from before the visit, to check below that an unchanged stream was not rebuilt.
    const TokenStream before = tokens;
    EXPECT_EQ(ReplaceReceiver(*ty).visit_token_stream(tokens), c.changed) << c.tokens;
    EXPECT_EQ(compact(tokens), compact(c.out)) << c.tokens;
    if (!c.changed) {
      // Equal text would not show this: a false return also means that the groups still hold the
      // trees that came in, although the visitor looked inside them.
      EXPECT_TRUE(tokens.same_input_trees(before));
    }
  }
  token::SourceMap spans;
  // The keyword is found at any depth, here two groups down. A string literal that spells it, or
  // the separate identifiers `f` and `n`, must not count.
  EXPECT_TRUE(contains_fn(test::lex("a { b ( fn ) }", spans)));
  EXPECT_FALSE(contains_fn(test::lex("a { b ( \"fn\" f n ) }", spans)));
}

}  // namespace
}  // namespace moorage::utils

// Attribute lookup, lifetime and visibility helpers, and `Self` replacement.

#include <gtest/gtest.h>

#include <cstdint>

#include "syntax/parse.h"
#include "syntax/views.h"
#include "tests/support.h"
#include "token/text.h"
#include "utils/attrs.h"
#include "utils/lifetimes.h"
#include "utils/replace_receiver.h"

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

enum class Rewrite { Type, Bounds, Expr, Pat, Stmts, MacroTokens };

// The rewrite of `source` (for Stmts, the content of the block `source`
// is) with the self type `self_ty`, compact, or "error: message".
String replaced(Rewrite run, Str source, Str self_ty = "Foo<T>") {
  token::SourceMap spans;
  const SelfType self(test::lex(self_ty, spans));
  const ReplaceSelf replace(self);
  const TokenStream tokens = test::lex(source, spans);
  token::Result<TokenStream> out = token::Error::at(token::call_site, "not run");
  switch (run) {
    case Rewrite::Type:
      out = replace.type(tokens);
      break;
    case Rewrite::Bounds:
      out = replace.bounds(tokens);
      break;
    case Rewrite::Expr:
      out = replace.expr(tokens);
      break;
    case Rewrite::Pat:
      out = replace.pat(tokens);
      break;
    case Rewrite::Stmts:
      if (tokens.size() != 1 || !tokens[0].is_group(Delimiter::Brace)) return "not a block";
      out = replace.stmts(tokens[0].stream());
      break;
    case Rewrite::MacroTokens:
      out = replace.macro_tokens(tokens);
      break;
  }
  if (!out) return String("error: ") + out.error().text();
  return compact(*out);
}

TEST(ReplaceReceiver, SpellsOutSelfAndRenamesSelf) {
  struct Case {
    Rewrite run;
    const char* source;
    const char* out;
  };
  const Case cases[] = {
      // Types: the self type, or a qualified self before more segments.
      {Rewrite::Type, "Option<Box<Self>>", "Option<Box<Foo<T>>>"},
      {Rewrite::Type, "[u8; Self::LEN]", "[u8; <Foo<T>>::LEN]"},
      {Rewrite::Type, "Self::Output", "<Foo<T>>::Output"},
      {Rewrite::Type, "<Self as Trait>::Output", "<Foo<T> as Trait>::Output"},
      {Rewrite::Type, "Vec<<Self as Tr>::A>", "Vec<<Foo<T> as Tr>::A>"},
      {Rewrite::Type, "fn(Self) -> Vec<Self>", "fn(Foo<T>) -> Vec<Foo<T>>"},
      {Rewrite::Type, "impl Fn(&'a Self) -> (Self, Self)",
       "impl Fn(&'a Foo<T>) -> (Foo<T>, Foo<T>)"},
      {Rewrite::Type, "Bar<{ Self::N }>", "Bar<{ <Foo<T>>::N }>"},
      {Rewrite::Type, "m!(Self)", "m!(Foo<T>)"},
      // Not a `Self` path: after `::`, with arguments, or a trait.
      {Rewrite::Type, "::Self::x", "::Self::x"},
      {Rewrite::Type, "Self<u8>::x", "Self<u8>::x"},
      {Rewrite::Type, "dyn Self", "dyn Self"},
      {Rewrite::Bounds, "Clone + Into<Self> + Self", "Clone + Into<Foo<T>> + Self"},
      // Expressions and patterns: the path in expression form.
      {Rewrite::Expr, "Self::new(self.a)", "<Foo<T>>::new(__self.a)"},
      {Rewrite::Expr, "Self { a: self }", "Foo::<T> { a: __self }"},
      {Rewrite::Expr, "Self", "Foo::<T>"},
      {Rewrite::Pat, "Self { a, .. }", "Foo::<T> { a, .. }"},
      {Rewrite::Pat, "Self::A(x) | Self(y)", "Foo::<T>::A(x) | Foo::<T>(y)"},
      // Statements.
      {Rewrite::Stmts, "{ let x: Self = Self::new(); }", "let x: Foo<T> = <Foo<T>>::new();"},
      {Rewrite::Stmts, "{ let v: Vec<Self> = Vec::<Self>::new(); }",
       "let v: Vec<Foo<T>> = Vec::<Foo<T>>::new();"},
      {Rewrite::Stmts, "{ <Self as Trait>::f(self) }", "<Foo<T> as Trait>::f(__self)"},
      {Rewrite::Stmts, "{ self.field; self.method(); &mut self.x; }",
       "__self.field; __self.method(); &mut __self.x;"},
      {Rewrite::Stmts, "{ self::module::item; x.self_method(); y.self; }",
       "self::module::item; x.self_method(); y.self;"},
      {Rewrite::Stmts, "{ Self { a: 1 }; Self(1); Self.f(); }",
       "Foo::<T> { a: 1 }; Foo::<T>(1); Foo::<T>.f();"},
      {Rewrite::Stmts, "{ match x { Self::A { .. } => {} Self::B(y) => {} Self::C => {} } }",
       "match x { Foo::<T>::A { .. } => {} Foo::<T>::B(y) => {} <Foo<T>>::C => {} }"},
      {Rewrite::Stmts, "{ let Self { a } = self; }", "let Foo::<T> { a } = __self;"},
      {Rewrite::Stmts, "{ if let Self::A(x) = self { x } else { Self::B } }",
       "if let Foo::<T>::A(x) = __self { x } else { <Foo<T>>::B }"},
      {Rewrite::Stmts, "{ for i in Self::iter() {} while let Some(Self { a }) = it.next() {} }",
       "for i in <Foo<T>>::iter() {} while let Some(Foo::<T> { a }) = it.next() {}"},
      {Rewrite::Stmts, "{ let x = S { a: self, b: Self::B }; }",
       "let x = S { a: __self, b: <Foo<T>>::B };"},
      {Rewrite::Stmts, "{ let _ = self as *const Self; let r: &Self = &*self; }",
       "let _ = __self as *const Foo<T>; let r: &Foo<T> = &*__self;"},
      {Rewrite::Stmts, "{ 'a: loop { break 'a self; } unsafe { self.f() } async move { self } }",
       "'a: loop { break 'a __self; } unsafe { __self.f() } async move { __self }"},
      {Rewrite::Stmts, "{ let f = |s: &Self| Self::g(s); let c = move || self.x; }",
       "let f = |s: &Foo<T>| <Foo<T>>::g(s); let c = move || __self.x;"},
      // Macro calls, token by token, unless a `fn` gives them a `self` of
      // their own.
      {Rewrite::Stmts, "{ println!(\"{}\", self.x) }", "println!(\"{}\", __self.x)"},
      {Rewrite::Stmts, "{ m!(Self::new(self.a)) }", "m!(<Foo<T>>::new(__self.a))"},
      {Rewrite::Stmts, "{ m!(Self { a: self }) }", "m!(Foo<T> { a: __self })"},
      {Rewrite::Stmts, "{ m!(fn f(&self) {} self) }", "m!(fn f(&self) {} self)"},
      {Rewrite::Stmts, "{ macro_rules! m { () => { Self::x(self) } } }",
       "macro_rules! m { () => { <Foo<T>>::x(__self) } }"},
      {Rewrite::Stmts, "{ macro_rules! m { () => { fn f() {} Self } } }",
       "macro_rules! m { () => { fn f() {} Self } }"},
      // Nested items keep their own `Self` and `self`.
      {Rewrite::Stmts, "{ fn tidy(&self) -> Self { Self::new() } }",
       "fn tidy(&self) -> Self { Self::new() }"},
      {Rewrite::Stmts, "{ impl Bar { fn f() -> Self { loop {} } } }",
       "impl Bar { fn f() -> Self { loop {} } }"},
      {Rewrite::Stmts, "{ struct Inner(Self); trait T { fn f(&self); } const C: Self = Self::D; }",
       "struct Inner(Self); trait T { fn f(&self); } const C: Self = Self::D;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(replaced(c.run, c.source), compact(c.out)) << c.source;

  // A self type without arguments needs no turbofish.
  EXPECT_EQ(replaced(Rewrite::Stmts, "{ Self { a: 1 }; Self(1) }", "Foo"),
            compact("Foo { a: 1 }; Foo(1)"));
  EXPECT_EQ(replaced(Rewrite::Stmts, "{ Self { a: 1 }; Self::B }", "a::Foo<'a, [u8; 2]>"),
            compact("a::Foo::<'a, [u8; 2]> { a: 1 }; <a::Foo<'a, [u8; 2]>>::B"));
}

TEST(ReplaceReceiver, ReplacingTokensCarryTheSpanOfTheirSelf) {
  token::SourceMap spans;
  const TokenStream self_tokens = test::lex("Foo<[u8; 4]>", spans);
  const SelfType self(self_tokens);
  const TokenStream source = test::lex("{ let x: Self = Self::new(); m!(Self); }", spans);
  auto rewritten = ReplaceSelf(self).stmts(source[0].stream());
  ASSERT_TRUE(rewritten);
  const TokenStream& out = *rewritten;
  ASSERT_EQ(compact(out), "letx:Foo<[u8;4]>=<Foo<[u8;4]>>::new();m!(Foo<[u8;4]>);");
  // `let x : Foo < [u8; 4] > = < Foo < [u8; 4] > > :: new ( ) ; m ! ( ... ) ;`
  const TokenStream& content = source[0].stream();
  const token::SpanId first_self = content[3].span();
  const token::SpanId second_self = content[5].span();
  for (std::size_t i = 3; i <= 6; ++i)
    EXPECT_EQ(out[i].span(), first_self) << i;
  for (std::size_t i = 8; i <= 13; ++i)
    EXPECT_EQ(out[i].span(), second_self) << i;
  // The path's own `::` stays the user's.
  EXPECT_EQ(out[14].span(), content[6].span());
  // Inside the self type's own groups, its tokens keep their spans.
  EXPECT_EQ(out[5].stream()[0].span(), self_tokens[2].stream()[0].span());
  // In the macro's tokens too.
  const TokenStream& macro_args = out[21].stream();
  const token::SpanId third_self = content[content.size() - 2].stream()[0].span();
  ASSERT_EQ(macro_args.size(), 4u);
  for (const TokenTree& tree : macro_args)
    EXPECT_EQ(tree.span(), third_self);
}

TEST(ReplaceReceiver, UntouchedTokensGoBackAsTheyCame) {
  struct Case {
    const char* tokens;
    const char* out;
  };
  const Case cases[] = {
      {"Self::new(self.a)", "<Foo<T>>::new(__self.a)"},
      {"Self: Copy", "Foo<T>: Copy"},
      {"(self)", "(__self)"},
      {"Self { a }", "Foo<T> { a }"},
      {"a + (b * [c])", "a + (b * [c])"},
      {"x.self_ (y) self_", "x.self_ (y) self_"},
  };
  token::SourceMap spans;
  const SelfType self(test::lex("Foo<T>", spans));
  const ReplaceSelf replace(self);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    std::uint32_t next = 1;
    const TokenStream tokens = test::as_input(test::lex(c.tokens, spans), next);
    auto out = replace.macro_tokens(tokens);
    ASSERT_TRUE(out);
    EXPECT_EQ(compact(*out), compact(c.out));
    // Nothing changed: the very input trees, which the compiler gets back
    // as its own.
    EXPECT_EQ(out->same_input_trees(tokens), compact(c.tokens).view() == compact(c.out).view());
  }
  // A group the rewrite did not touch stays the input tree, beside one it
  // did.
  std::uint32_t next = 1;
  const TokenStream tokens = test::as_input(test::lex("(a + b) (self)", spans), next);
  auto out = replace.macro_tokens(tokens);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 2u);
  EXPECT_EQ((*out)[0].origin(), tokens[0].origin());
  EXPECT_EQ((*out)[1].origin(), 0u);

  EXPECT_TRUE(contains_fn(test::lex("a { b ( fn ) }", spans)));
  EXPECT_FALSE(contains_fn(test::lex("a { b ( \"fn\" f n r#fn ) }", spans)));
}

TEST(ReplaceReceiver, CodeNestedPastTheParsersDepthIsAnError) {
  // Deep enough to take the stack were the rewrite to recurse without a
  // bound; the lexer takes groups only so deep, the angle brackets of a
  // type are no groups.
  auto nested = [](std::size_t depth, Str inner = "Self") {
    String type;
    for (std::size_t i = 0; i < depth; ++i)
      type += "Vec<";
    type += inner;
    for (std::size_t i = 0; i < depth; ++i)
      type += ">";
    return type;
  };
  token::SourceMap spans;
  const SelfType self(test::lex("Foo", spans));
  const ReplaceSelf replace(self);
  auto shallow = replace.type(test::lex(nested(100), spans));
  ASSERT_TRUE(shallow);
  EXPECT_EQ(compact(*shallow), nested(100, "Foo"));
  auto deep = replace.type(test::lex(nested(2000), spans));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().kind(), token::Error::Kind::TooDeep);
}

TEST(ReplaceReceiver, CutOffCodeIsRewrittenAsFarAsItGoes) {
  // Where an operand or a path is missing at the end of the tokens (the
  // compiler may hand such tokens over while it recovers from an error),
  // the rewrite keeps what is there and reads nothing past it.
  struct Case {
    Rewrite run;
    const char* source;
    const char* out;
  };
  const Case cases[] = {
      {Rewrite::Type, "<u8 as", "<u8 as"},
      {Rewrite::Type, "[u8; <Self as]", "[u8; <Foo<T> as]"},
      {Rewrite::Type, "<Self as ::", "<Foo<T> as ::"},
      {Rewrite::Pat, "<Self as", "<Foo<T> as"},
      {Rewrite::Bounds, "Fn() -> <Self as", "Fn() -> <Foo<T> as"},
      {Rewrite::Expr, "box", "box"},
      {Rewrite::Expr, "'a:", "'a:"},
      {Rewrite::Expr, "'a: box 'b:", "'a: box 'b:"},
      {Rewrite::Expr, "self = box", "__self = box"},
      {Rewrite::Expr, "return box", "return box"},
      {Rewrite::Stmts, "{ <u8 as }", "<u8 as"},
      {Rewrite::Stmts, "{ self; 'a: }", "__self; 'a:"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(replaced(c.run, c.source), compact(c.out)) << c.source;
  // A chain of prefix operators is a loop, not a recursion per operator.
  String chain;
  for (std::size_t i = 0; i < 100000; ++i)
    chain += "box 'a: ";
  chain += "self";
  const String out = replaced(Rewrite::Expr, chain);
  EXPECT_TRUE(out.view().ends_with("__self")) << out.view().substr(out.size() - 20);
  // Qualified selves nested in the trait position count as levels.
  String qualified;
  for (std::size_t i = 0; i < 100000; ++i)
    qualified += "<u8 as ";
  EXPECT_EQ(replaced(Rewrite::Type, qualified),
            "error: moorage cannot read code nested more than 512 levels deep");
}

TEST(ReplaceReceiver, NoChainOfTokensTakesTheStack) {
  // Every form that nests without a group, repeated far past the depth
  // limit: each is either rewritten (a loop) or refused as too deep (a
  // counted level), never a recursion per repetition.
  struct Case {
    Rewrite run;
    const char* repeated;
    const char* end;
  };
  const Case cases[] = {
      {Rewrite::Expr, "- ", "self"},
      {Rewrite::Expr, "! ", "self"},
      {Rewrite::Expr, "& ", "self"},
      {Rewrite::Expr, "&mut ", "self"},
      {Rewrite::Expr, "* ", "self"},
      {Rewrite::Expr, "return ", "self"},
      {Rewrite::Expr, "break ", "self"},
      {Rewrite::Expr, "|x| ", "self"},
      {Rewrite::Expr, "move || ", "self"},
      {Rewrite::Expr, "..", "self"},
      {Rewrite::Expr, "self as u8 + ", "self"},
      {Rewrite::Expr, "self.a.", "b"},
      {Rewrite::Expr, "x = ", "self"},
      {Rewrite::Expr, "let _ = ", "self"},
      {Rewrite::Expr, "if a { } else if b { } else ", "{ self }"},
      {Rewrite::Expr, "a::", "Self"},
      {Rewrite::Expr, "Self::<", ""},
      {Rewrite::Type, "&", "Self"},
      {Rewrite::Type, "&'a mut ", "Self"},
      {Rewrite::Type, "*const ", "Self"},
      {Rewrite::Type, "fn() -> ", "Self"},
      {Rewrite::Type, "dyn Fn() -> ", "Self"},
      {Rewrite::Type, "impl Fn() -> ", "Self"},
      {Rewrite::Type, "for<'a> fn() -> ", "Self"},
      {Rewrite::Type, "Vec<", "Self"},
      {Rewrite::Type, "<Self as Tr>::A<", "Self"},
      {Rewrite::Type, "a::", "b"},
      {Rewrite::Pat, "&", "Self"},
      {Rewrite::Pat, "&mut ", "x"},
      {Rewrite::Pat, "x @ ", "Self"},
      {Rewrite::Pat, "box ", "Self"},
      {Rewrite::Bounds, "Fn() -> ", "Self"},
      {Rewrite::Bounds, "A + ", "Self"},
  };
  for (const Case& c : cases) {
    String source;
    for (std::size_t i = 0; i < 20000; ++i)
      source += c.repeated;
    source += c.end;
    const String out = replaced(c.run, source);
    EXPECT_TRUE(!out.view().starts_with("error:") ||
                out == "error: moorage cannot read code nested more than 512 levels deep")
        << c.repeated << ": " << out.view().substr(0, 200);
  }
}

TEST(ReplaceReceiver, VisitRewritesTheRunsOfAParsedItem) {
  // What the generator does before it copies an item's parts.
  ParsedItem parsed;
  parse_item(
      "struct List<T> where Self: Sized, T: Into<Self> { next: Option<Box<Self>>, v: [T; "
      "Self::N] }",
      parsed);
  syntax::DeriveInputView view(parsed.item);
  TokenStream self_tokens{view.ident()};
  self_tokens.append(syntax::type_generics(view.generics()));
  const SelfType list(self_tokens);
  const ReplaceSelf replace(list);
  ASSERT_TRUE(replace.visit(view.where_clause()));
  ASSERT_TRUE(replace.visit(*view.fields()));
  EXPECT_EQ(compact(syntax::to_tokens(parsed.item)),
            compact("struct List<T> where List<T>: Sized, T: Into<List<T>> { next: "
                    "Option<Box<List<T>>>, v: [T; <List<T>>::N] }"));
}

}  // namespace
}  // namespace moorage::utils

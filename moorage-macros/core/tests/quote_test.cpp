// The template builder.

#include "quote/quote.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "tests/support.h"
#include "token/text.h"

namespace moorage::quote {
namespace {

using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

// The trees of `text` as the lexer makes them, spans aside.
String lexed_shape(Str text) {
  token::SourceMap spans;
  return test::shape(test::lex(text, spans));
}

TEST(Quote, ReadsTemplatesAsTheCompilerReadsSource) {
  struct Case {
    const char* text;
    const char* shape;
  };
  const Case cases[] = {
      {"_moorage::__private::Pin", "i:_moorage p::J p:: i:__private p::J p:: i:Pin"},
      {"-> Self", "p:-J p:> i:Self"},
      {"#[allow(dead_code)]", "p:# [ i:allow ( i:dead_code ) ]"},
      {"#![doc(hidden)]", "p:#J p:! [ i:doc ( i:hidden ) ]"},
      {"&'pin mut (T)", "p:& p:'J i:pin i:mut ( i:T )"},
      {"let r#type = 0;", "i:let i:r#type p:= l:0 p:;"},
      {"{ a, } [] ()", "{ i:a p:, } [] ()"},
      {"const _: () = { };", "i:const i:_ p:: () p:= {} p:;"},
      {"a..=b", "i:a p:.J p:.J p:= i:b"},
      {"T: 'a + ?Sized", "i:T p:: p:'J i:a p:+ p:? i:Sized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TokenStream trees;
    const char* fault = catch_fault([&] { trees = quote_trees(c.text); });
    if (fault != nullptr) ADD_FAILURE() << "internal fault: " << fault;
    EXPECT_EQ(test::shape(trees), c.shape);
    EXPECT_EQ(test::shape(trees), lexed_shape(c.text));
    for (const TokenTree& tree : trees)
      EXPECT_EQ(tree.span(), token::call_site);
  }
}

TEST(Quote, FixedTextAtTheCallSiteIsTextRunsAroundTheArguments) {
  const TokenStream ty{TokenTree::ident("Foo", 7), TokenTree::punct('<', Spacing::Alone, 8),
                       TokenTree::ident("T", 9), TokenTree::punct('>', Spacing::Alone, 10)};
  // Groups without an argument are part of a run; a group around one is a
  // tree of its own at the call site.
  const TokenStream out = quote("impl Unpin for #ty { fn f(x: #ty) {} }", {{"ty", ty}});
  EXPECT_EQ(test::shape(out),
            "t:impl Unpin for i:Foo p:< i:T p:> { t:fn f ( t:x: i:Foo p:< i:T p:> ) t:{} }");
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[1].span(), 7u);
  EXPECT_EQ(out[5].span(), token::call_site);
  EXPECT_EQ(out[5].span_open(), token::call_site);
  // The text runs borrow the template itself: nothing is copied per call.
  const char* text = "impl #ty {}";
  EXPECT_EQ(quote(text, {{"ty", ty}})[0].text().data(), text);
  // As text, the stream reads as the template with the argument in place.
  EXPECT_EQ(test::compact(out), "implUnpinforFoo<T>{fnf(x:Foo<T>){}}");
  // A template with no argument is one run.
  EXPECT_EQ(test::shape(quote("#[doc(hidden)] pub fn f() {}")), "t:#[doc(hidden)] pub fn f() {}");
  EXPECT_TRUE(quote("").empty());
}

TEST(Quote, SpannedTemplatesAreTreesAtTheGivenSpanAndArgumentsKeepTheirOwn) {
  const TokenStream ty{TokenTree::ident("Foo", 7), TokenTree::punct('<', Spacing::Alone, 8),
                       TokenTree::ident("T", 9), TokenTree::punct('>', Spacing::Alone, 10)};
  const TokenStream out = quote_spanned("impl Unpin for #ty { }", 3, {{"ty", ty}});
  ASSERT_EQ(test::shape(out), "i:impl i:Unpin i:for i:Foo p:< i:T p:> {}");
  const SpanId spans[] = {3, 3, 3, 7, 8, 9, 10, 3};
  for (std::size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(out[i].span(), spans[i]) << i;
  EXPECT_EQ(out[7].span_open(), 3u);
  EXPECT_EQ(out[7].span_close(), 3u);

  // A group around an argument takes the span too, and so does its fixed
  // content; a span at the mixed site stays as asked.
  const SpanId mixed = token::resolved_at_mixed_site(4);
  const TokenStream call = quote_spanned("f(#ty, 1)", mixed, {{"ty", ty}});
  ASSERT_EQ(test::shape(call), "i:f ( i:Foo p:< i:T p:> p:, l:1 )");
  EXPECT_EQ(call[0].span(), mixed);
  EXPECT_EQ(call[1].span(), mixed);
  EXPECT_EQ(call[1].stream()[0].span(), 7u);
  EXPECT_EQ(call[1].stream()[4].span(), mixed);

  // At the call site a spanned template is the same as a plain one.
  EXPECT_EQ(test::shape(quote_spanned("impl Unpin for #ty { }", token::call_site, {{"ty", ty}})),
            test::shape(quote("impl Unpin for #ty { }", {{"ty", ty}})));

  TokenStream appended{TokenTree::ident("a", 1)};
  append_spanned(appended, "::b", 5);
  EXPECT_EQ(test::shape(appended), "i:a p::J p:: i:b");
  EXPECT_EQ(appended[3].span(), 5u);
}

TEST(Quote, ArgumentsAreHandedOnAsTheTreesTheyWere) {
  // Input trees keep their origin as well as their span, so that the
  // response hands the compiler its own tokens back.
  const TokenTree input = TokenTree::ident("field", 6).with_origin(3);
  const TokenStream out = quote("self.#f", {{"f", input}});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].origin(), 3u);
  EXPECT_EQ(out[1].span(), 6u);

  const TokenStream trees = quote_trees("self.#f", {{"f", input}});
  ASSERT_EQ(test::shape(trees), "i:self p:. i:field");
  EXPECT_EQ(trees[2].origin(), 3u);
}

TEST(Quote, PlaceholdersAreNotPunctuation) {
  const TokenStream lifetime{TokenTree::punct('\'', Spacing::Joint, 1), TokenTree::ident("a", 1)};
  // `&` before a placeholder is alone: nothing joins it.
  EXPECT_EQ(test::shape(quote_trees("&#lt T", {{"lt", lifetime}})), "p:& p:'J i:a i:T");
  EXPECT_EQ(test::shape(quote("&#lt T", {{"lt", lifetime}})), "t:& p:'J i:a t:T");
  // Placeholders may stand anywhere, empty ones vanish, a name may repeat.
  const TokenStream x{TokenTree::ident("x", 1)};
  EXPECT_EQ(test::shape(quote_trees("(#a, #b, #a)", {{"a", x}, {"b", TokenStream{}}})),
            "( i:x p:, p:, i:x )");
  // `#` before anything but a name is plain punctuation.
  EXPECT_EQ(test::shape(quote_trees("#[a] #! #(x)")), "p:# [ i:a ] p:#J p:! p:# ( i:x )");
}

TEST(Quote, AnArgumentRefersToItsTokens) {
  TokenStream stream{TokenTree::ident("a", 1)};
  const TokenTree tree = TokenTree::ident("b", 2);
  const syntax::Node node = syntax::Node::leaf(TokenTree::ident("c", 3));
  const Arg of_stream("s", stream);
  const Arg of_tree("t", tree);
  const Arg of_node("n", node);
  EXPECT_EQ(of_stream.kind, Arg::Stream);
  EXPECT_EQ(of_stream.tokens, &stream);
  EXPECT_EQ(of_tree.kind, Arg::Tree);
  EXPECT_EQ(of_tree.tree, &tree);
  EXPECT_EQ(of_node.kind, Arg::Syntax);
  EXPECT_EQ(of_node.node, &node);
  // Nothing is copied when the argument is made: what the stream holds when
  // the template is built is what goes in.
  stream.push_back(TokenTree::ident("z", 4));
  EXPECT_EQ(test::shape(quote_trees("#s #t #n", {of_stream, of_tree, of_node})), "i:a i:z i:b i:c");
}

TEST(Quote, AppendBuildsStreamsPieceByPiece) {
  TokenStream out;
  for (std::size_t i = 0; i < 3; ++i)
    append(out, "#name,", {{"name", format_ident("_{}", i)}});
  EXPECT_EQ(test::shape(out), "i:_0 t:, i:_1 t:, i:_2 t:,");
  EXPECT_EQ(test::compact(out), "_0,_1,_2,");
}

TEST(Quote, MalformedTemplatesAreBugsAndFault) {
  // Every template runs in the tests, so a fault here is a fault caught.
  const char* bad[] = {"{", "(]", ")", "{ #x )", "#missing", "\"str\"", "a ` b"};
  for (const char* text : bad) {
    EXPECT_FAULT(quote(text, {{"x", TokenStream{}}})) << text;
    EXPECT_FAULT(quote_trees(text, {{"x", TokenStream{}}})) << text;
  }
  EXPECT_FAULT(quote("a #x", {{"y", TokenStream{}}}));
  // lex_fixed takes the fixed text of a template; anything else is a bug.
  for (const char* text : {"{", ")", "\"str\"", "a ` b"}) {
    TokenStream out;
    EXPECT_FAULT(lex_fixed(out, text, 1)) << text;
  }
}

TEST(FormatIdent, TakesTheTextWithoutRawPrefixAndTheSpanOfTheArgument) {
  const TokenTree raw = TokenTree::ident("r#Foo", 5);
  const TokenTree made = format_ident("__{}Projection", raw);
  EXPECT_EQ(made.text(), "__FooProjection");
  EXPECT_FALSE(made.is_raw());
  EXPECT_EQ(made.span(), 5u);
  EXPECT_EQ(format_ident("__field{}", 12).text(), "__field12");
  EXPECT_EQ(format_ident("__field{}", 12).span(), token::call_site);
  EXPECT_EQ(format_ident("__field{}", 12, 4).span(), 4u);
  EXPECT_EQ(format_ident("{}MustNotImplDrop", TokenTree::ident("Foo", 2)).text(),
            "FooMustNotImplDrop");
  EXPECT_FAULT(format_ident("no hole", 1));
}

}  // namespace
}  // namespace moorage::quote

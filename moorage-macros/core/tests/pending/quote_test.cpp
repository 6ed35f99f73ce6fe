// The template builder.

#include "quote/quote.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "token/text.h"

namespace moorage::quote {
namespace {

using token::Delimiter;
using token::Spacing;
using token::TokenStream;
using token::TokenTree;

// Kind and spacing of every tree, depth first: `i:impl p:'j i:a g{ ... }`.
std::string shape(const TokenStream& stream) {
  std::string out;
  for (const TokenTree& t : stream) {
    if (!out.empty()) out += ' ';
    if (t.is_ident()) out += "i:" + std::string(t.text());
    if (t.is_literal()) out += "l:" + std::string(t.text());
    if (t.is_punct())
      out += std::string("p:") + t.punct_char() + (t.spacing() == Spacing::Joint ? "j" : "");
    if (t.is_group()) {
      // Both arrays are indexed by the numeric value of the delimiter, so their entries must stay
      // in the order of the Delimiter enumerators.
      const char* open[] = {"(", "{", "[", "<<"};
      const char* close[] = {")", "}", "]", ">>"};
      const auto d = static_cast<std::size_t>(t.delimiter());
      // The recursive call starts with an empty string, so no space follows the opening delimiter
      // and an empty group prints as `g{}`.
      out += std::string("g") + open[d] + shape(t.stream()) + close[d];
    }
  }
  return out;
}

TEST(Quote, ReadsTemplatesAsTheCompilerReadsSource) {
  struct Case {
    const char* text;
    const char* shape;
  };
  // A punctuation mark is joint when another follows directly: `::` gives `p::j p::`, and `..=`
  // marks both dots. A delimiter does not count, so `#[` has a lone `#` while `#!` has a joint
  // one. A lifetime is a joint `'` followed by its name, `_` is an identifier, and `r#type` stays
  // one identifier with its prefix.
  const Case cases[] = {
      {"_moorage::__private::Pin", "i:_moorage p::j p:: i:__private p::j p:: i:Pin"},
      {"-> Self", "p:-j p:> i:Self"},
      {"#[allow(dead_code)]", "p:# g[i:allow g(i:dead_code)]"},
      {"#![doc(hidden)]", "p:#j p:! g[i:doc g(i:hidden)]"},
      {"&'pin mut (T)", "p:& p:'j i:pin i:mut g(i:T)"},
      {"let r#type = 0;", "i:let i:r#type p:= l:0 p:;"},
      {"{ a, } [] ()", "g{i:a p:,} g[] g()"},
      {"const _: () = { };", "i:const i:_ p:: g() p:= g{} p:;"},
      {"a..=b", "i:a p:.j p:.j p:= i:b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shape(quote(c.text)), c.shape) << c.text;
}

TEST(Quote, FixedTokensTakeTheGivenSpanAndArgumentsKeepTheirOwn) {
  const TokenStream ty{TokenTree::ident("Foo", 7), TokenTree::punct('<', Spacing::Alone, 8),
                       TokenTree::ident("T", 9), TokenTree::punct('>', Spacing::Alone, 10)};
  // The argument's tokens are spliced in flat, not wrapped in a group, so they can keep the spans
  // 7 to 10 next to the template's 3.
  const TokenStream out = quote_spanned(3, "impl Unpin for #ty { }", {{"ty", ty}});
  // An ASSERT, because it also fixes the length at eight trees, the number of entries in `spans`
  // that the loop below relies on.
  ASSERT_EQ(shape(out), "i:impl i:Unpin i:for i:Foo p:< i:T p:> g{}");
  const unsigned spans[] = {3, 3, 3, 7, 8, 9, 10, 3};
  for (std::size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(out[i].span(), spans[i]) << i;
  // The delimiters of a group written in the template take the given span as well; plain `quote`
  // uses the call site instead.
  EXPECT_EQ(out[7].span_open(), 3u);
  EXPECT_EQ(quote("x")[0].span(), token::call_site);
}

TEST(Quote, PlaceholdersAreNotPunctuation) {
  // The template reads `&#lt`, where two punctuation marks seem to touch. The `#` only introduces
  // the placeholder, so `&` must come out alone, while the lifetime inserted after it keeps its
  // own joint `'`.
  const TokenStream lifetime{TokenTree::punct('\'', Spacing::Joint, 1), TokenTree::ident("a", 1)};
  // `&` before a placeholder is alone: nothing joins it.
  EXPECT_EQ(shape(quote("&#lt T", {{"lt", lifetime}})), "p:& p:'j i:a i:T");
  // Placeholders may stand anywhere, empty ones vanish, a name may repeat.
  EXPECT_EQ(shape(quote("(#a, #b, #a)",
                        {{"a", TokenStream{TokenTree::ident("x", 1)}}, {"b", TokenStream{}}})),
            "g(i:x p:, p:, i:x)");
}

TEST(Quote, AppendBuildsStreamsPieceByPiece) {
  TokenStream out;
  for (std::size_t i = 0; i < 3; ++i) {
    // Each call adds to what `out` already holds, so the three rounds give `_0,`, `_1,` and `_2,`
    // in turn. The comma right after `#name` ends the placeholder's name.
    append(out, "#name,", {{"name", format_ident("_{}", i)}});
  }
  EXPECT_EQ(token::to_text(out), "_0, _1, _2,");
}

TEST(Quote, MalformedTemplatesAreBugsAndThrow) {
  // In order: an unclosed group, a mismatched closer, a closer without an opener, a placeholder
  // with no argument, and a string literal. Number literals are accepted in templates, as the `0`
  // further up shows, but strings are not.
  const char* bad[] = {"{", "(]", ")", "#missing", "\"str\""};
  for (const char* text : bad)
    EXPECT_THROW(quote(text), std::logic_error) << text;
}

TEST(FormatIdent, TakesTheTextWithoutRawPrefixAndTheSpanOfTheArgument) {
  // The `r#` has to go because it is only valid at the start of an identifier: `__r#FooProjection`
  // would not be one. Span 5 stays with the new name, so messages about it point at the user's
  // identifier.
  const TokenTree raw = TokenTree::ident("r#Foo", 5);
  const TokenTree made = format_ident("__{}Projection", raw);
  EXPECT_EQ(made.text(), "__FooProjection");
  EXPECT_FALSE(made.is_raw());
  EXPECT_EQ(made.span(), 5u);
  EXPECT_EQ(format_ident("__field{}", 12).text(), "__field12");
  // A number has no place in the source, so a name made from one falls back to the call site.
  EXPECT_EQ(format_ident("__field{}", 12).span(), token::call_site);
  EXPECT_EQ(format_ident("{}MustNotImplDrop", TokenTree::ident("Foo", 2)).text(),
            "FooMustNotImplDrop");
}

}  // namespace
}  // namespace moorage::quote

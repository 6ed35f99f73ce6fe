/*
 * Pins down the text that `to_text` gives for tokens, above all where it puts spaces. Streams come
 * either from lexing a source or from trees built by hand, and the printed text is compared
 * character by character with the expected one. The round trip instead lexes the printed text
 * again and compares the shapes of the two streams, so it holds for whatever layout the printer
 * chooses as long as the tokens survive.
 */
#include "token/text.h"

#include <gtest/gtest.h>

#include "tests/support.h"
#include "token/lexer.h"

namespace moorage::token {
namespace {

// The span map is gone on return, so these streams suit only checks that leave positions aside, as
// text and shapes do.
TokenStream lex_ok(Str source) {
  SourceMap spans;
  return test::lex(source, spans);
}

// The sources are spaced unlike the expected text on purpose: `a , b ; c . d . 0` has to come out
// as `a, b; c.d.0`, which shows that the printer works from the tokens and does not copy the
// source's layout.
TEST(Text, Layout) {
  struct Case {
    const char* source;
    const char* text;
  };
  const Case cases[] = {
      {"fn   main ( )  {  }", "fn main() {}"},
      {"a :: b::<C>", "a::b::< C >"},
      {"T: ::core::X", "T: ::core::X"},
      {"x -> y => z", "x -> y => z"},
      {"a , b ; c . d . 0", "a, b; c.d.0"},
      {"#[derive(Debug)] #![no_std]", "#[derive(Debug)] #![no_std]"},
      {"println ! (\"{}\" , x) ; v ! [1] ; m ! { }", "println!(\"{}\", x); v![1]; m! {}"},
      {"foo (x) a [0] a . b (c)", "foo(x) a[0] a.b(c)"},
      {"& 'a mut T", "& 'a mut T"},
      {"- 1 + x", "- 1 + x"},
      {"a != b", "a != b"},
      {"( ) [ ] { } ( ( ) )", "() [] {} (())"},
      // Doc comments print as the attributes they are.
      {"/// d\n//! i", "#[doc = \" d\"] # ![doc = \" i\"]"},
      // Where a missing space would change the tokens, it stays: after an
      // alone punctuation character, and between a number and a `.`.
      {"+ , - ; . .", "+ , - ; . ."},
      {"1 . foo ( ) 1.0 . x 1. . y", "1 .foo() 1.0 .x 1. .y"},
      {"x . 0 . 1 x.0.1", "x.0 .1 x.0.1"},
      {"r \"s\" 1 u8 \"a\" b", "r \"s\" 1 u8 \"a\" b"},
      // Printed first, `#!` without a `[` would be a shebang line.
      {" #!x", " #! x"},
      {"\xEF\xBB\xBF \xEF\xBB\xBF", " \xEF\xBB\xBF"},
      {"#![x]", "#![x]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(to_text(lex_ok(c.source)), c.text);
  }
}

TEST(Text, MadeTrees) {
  // Joint spacing alone would print the next character right behind the slash, as the `/= x` case
  // shows. Before a star that would open a comment, so there the printer has to add a space.
  const TokenTree joint_slash = TokenTree::punct('/', Spacing::Joint, call_site);
  const TokenTree star = TokenTree::punct('*', Spacing::Alone, call_site);
  const TokenTree x = TokenTree::ident("x", call_site);
  const TokenTree dot = TokenTree::punct('.', Spacing::Alone, call_site);
  struct Case {
    TokenStream stream;
    const char* text;
  };
  const Case cases[] = {
      // A None group stands for its content.
      {TokenStream{x, TokenTree::group(Delimiter::None, TokenStream{x, dot, x}, call_site), dot, x},
       "x x.x.x"},
      {TokenStream{TokenTree::group(Delimiter::None, TokenStream{}, call_site), x}, "x"},
      {TokenStream{TokenTree::group(Delimiter::Parenthesis,
                                    TokenStream{TokenTree::group(Delimiter::None, {}, call_site)},
                                    call_site)},
       "()"},
      // `/` joint with `/` or `*` would start a comment.
      {TokenStream{joint_slash, star, x}, "/ * x"},
      {TokenStream{joint_slash, TokenTree::punct('=', Spacing::Alone, call_site), x}, "/= x"},
      {TokenStream{TokenTree::literal("0x1", call_site), dot, x}, "0x1 .x"},
      // A text run is whole tokens: spaces keep it apart on both sides, and
      // an empty one prints as nothing.
      {TokenStream{x, TokenTree::text_run(Text::borrowed("a::b")), dot, x}, "x a::b .x"},
      {TokenStream{
           TokenTree::text_run(Text::borrowed("#[a]")),
           TokenTree::group(Delimiter::Parenthesis,
                            TokenStream{TokenTree::text_run(Text::borrowed("y"))}, call_site)},
       "#[a] (y)"},
      {TokenStream{x, TokenTree::text_run(Text()), x}, "x x"},
  };
  for (const Case& c : cases) {
    // These streams have no source text, so the expected text identifies the case in a failure
    // message.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(to_text(c.stream), c.text);
  }
  const TokenTree group =
      TokenTree::group(Delimiter::Brace,
                       TokenStream{x, TokenTree::punct(';', Spacing::Alone, call_site)}, call_site);
  // `to_text` takes a single tree as well as a stream; a group then prints with its own
  // delimiters.
  EXPECT_EQ(to_text(group), "{x;}");
  EXPECT_EQ(to_text(x), "x");
}

TEST(Text, DeepNesting) {
  // The nesting is built from the inside out: the first pass gives `[x]`, the second `[[x]]`.
  // After 2000 passes the text must be 2000 opening brackets, the `x` and 2000 closing ones, 4001
  // characters in all.
  TokenStream stream{TokenTree::ident("x", call_site)};
  for (int i = 0; i < 2000; ++i) {
    stream = TokenStream{TokenTree::group(Delimiter::Bracket, stream, call_site)};
  }
  String expected;
  for (int i = 0; i < 2000; ++i)
    expected += '[';
  expected += 'x';
  for (int i = 0; i < 2000; ++i)
    expected += ']';
  EXPECT_EQ(to_text(stream), expected);
}

// Printing and lexing again gives the same trees.
TEST(Text, RoundTrip) {
  // Many lines hold the same characters both glued and apart, such as `x!= y` and `x ! = y`,
  // because a space lost or added in printing could change a token's spacing or join two tokens.
  // The literal broken after `\x85` has to stay in two pieces: the `b` that follows is a hex digit
  // and would otherwise be read as part of the escape.
  Vec<String> sources = {
      "a::b::<C>::d -> e => f == g != h <= i >= j && k || l += m -= n *= o /= p %= q",
      "u <<= v >>= w << x >> y .. z ..= aa ... bb ; cc , dd @ ee ~ ff ? gg $hh # ii",
      "h+/*c*/+i h+ +i h++i (+) [-] {*} + ( - ) ; . , ; .. ., ,. ;. .;",
      "#![x] #[y] #! [z] # [w] !x !! x? ? && &&& &mut &&x #!x",
      "|x| x || y |a, b| {} a<b<c>> a<<b>>=c a< -b a<-b",
      "::std::vec![1, 2,] println!(\"{}\", 1); m!{} m! [] x!= y x ! = y",
      "+'a' +'a +\"s\" +b\"x\" +1 +x +_ +r#x &'a e-'a' <'a -'a' 'a: 'r#b '_",
      "1..2 1. ; 1.foo() x.0.1 1.0.1 2.e3 1.e 0x1.. 1.0f32.. 1u8.x 1..=2 1.... .5 ..5",
      "r \"s\" r#\"raw\"# b 'c' br#\"x\"# c\"c\" 1 u8 \"a\" b \"a\"b 'a' b",
      "/// doc \"q\"\n//! inner\n/** block */ /*! inner block */ x",
      "a / b a /= b a/ /b a/ *b */ a* /b",
      " #!x",
      " #! [x]",
      " #!/x\n",
      " \xEF\xBB\xBF"
      "x",
      "a\xC2\x85"
      "b \xC3\xBC\xC3\xB1 x\xCC\x81 \"\xC3\xA9\"",
      "fn f<T: Clone>(x: &[T]) -> Option<(T, T)> where T: 'static { x.get(0).cloned() }",
  };
  for (const char* name :
       {"doc_comments", "lifetimes", "literals", "spacing", "unicode", "bom", "groups"}) {
    // The String has to come first, since two C strings cannot be joined with `+`.
    sources.push_back(test::read_test_data(String("lexer/") + name + ".rs"));
  }
  for (const String& source : sources) {
    SCOPED_TRACE(source.c_str());
    const TokenStream first = lex_ok(source);
    const String text = to_text(first);
    // With this second trace a failure shows the printed text beside the source it came from.
    SCOPED_TRACE(text.c_str());
    // The printed layout moves tokens to other positions, so the streams are compared by shape,
    // which ignores spans but still tells joint from alone punctuation. If the printed text does
    // not lex at all, `lex_ok` records that as a failure of its own.
    EXPECT_EQ(test::shape(lex_ok(text)), test::shape(first));
  }
}

}  // namespace
}  // namespace moorage::token

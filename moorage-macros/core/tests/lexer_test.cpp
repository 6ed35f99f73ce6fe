#include "token/lexer.h"

#include <gtest/gtest.h>

#include "tests/support.h"
#include "token/wire.h"

namespace moorage::token {
namespace {

// The trees own their text: the source is gone before they are read.
String lex_shape(Str source) {
  SourceMap spans;
  Result<TokenStream> result = [&] {
    const String copy(source);
    return lex(copy, spans);
  }();
  if (!result.ok()) return String("error: ") + result.error().text();
  return test::shape(*result);
}

String range_text(const SourceMap& spans, SpanId span) {
  const SourceRange* range = spans.find(span);
  if (range == nullptr) return "?";
  String text;
  text.append_number(range->start.line);
  text += ':';
  text.append_number(range->start.column);
  text += '-';
  text.append_number(range->end.line);
  text += ':';
  text.append_number(range->end.column);
  return text;
}

// The dump format of tests/token-dump, which the goldens are written in.
void dump_into(const TokenStream& stream, const SourceMap& spans, std::size_t depth, String& out) {
  for (const TokenTree& tree : stream) {
    for (std::size_t i = 0; i < depth; ++i)
      out += "  ";
    switch (tree.kind()) {
      case TokenTree::Kind::Group: {
        static constexpr Str names[] = {"Parenthesis", "Brace", "Bracket", "None"};
        out += "Group ";
        out += names[static_cast<std::size_t>(tree.delimiter())];
        out += ' ';
        out += range_text(spans, tree.span());
        out += " open ";
        out += range_text(spans, tree.span_open());
        out += " close ";
        out += range_text(spans, tree.span_close());
        out += '\n';
        dump_into(tree.stream(), spans, depth + 1, out);
        break;
      }
      case TokenTree::Kind::Ident:
      case TokenTree::Kind::Literal:
        out += tree.is_ident() ? "Ident " : "Literal ";
        out += tree.text();
        out += ' ';
        out += range_text(spans, tree.span());
        out += '\n';
        break;
      case TokenTree::Kind::Punct:
        out += "Punct '";
        out += tree.punct_char();
        out += tree.spacing() == Spacing::Joint ? "' Joint " : "' Alone ";
        out += range_text(spans, tree.span());
        out += '\n';
        break;
      case TokenTree::Kind::TextRun:
        ADD_FAILURE() << "the lexer made a text run";
        break;
    }
  }
}

// Depth first, groups before their content.
void flatten(const TokenStream& stream, Vec<const TokenTree*>& out) {
  for (const TokenTree& tree : stream) {
    out.push_back(&tree);
    if (tree.is_group()) flatten(tree.stream(), out);
  }
}

struct Case {
  const char* source;
  const char* expected;
};

void expect_compact(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(lex_shape(c.source), c.expected);
  }
}

TEST(Lexer, Structure) {
  expect_compact({
      {"", ""},
      {"  \t\n ", ""},
      {"fn main() {}", "i:fn i:main () {}"},
      {"a [b (c {d})] e", "i:a [ i:b ( i:c { i:d } ) ] i:e"},
      {"_ __ _x x_1", "i:_ i:__ i:_x i:x_1"},
      {"r#type r#fn r b c br cr rb", "i:r#type i:r#fn i:r i:b i:c i:br i:cr i:rb"},
      // Plain comments vanish, nested ones as a whole.
      {"a /* b /* c */ d */ e // f\ng", "i:a i:e i:g"},
      {"a //// four\nb /*** three */ c /**/ d /***/ e", "i:a i:b i:c i:d i:e"},
      // The compiler's whitespace beyond ASCII: NEXT LINE, the bidi marks,
      // the line and paragraph separators, and a lone CR.
      {"a\xC2\x85"
       "b\xE2\x80\x8E"
       "c\xE2\x80\x8F"
       "d\xE2\x80\xA8"
       "e\xE2\x80\xA9"
       "f\rg\v\fh",
       "i:a i:b i:c i:d i:e i:f i:g i:h"},
      // Any other non-ASCII character is an identifier character.
      {"\xC3\xBCn\xC3\xAF x\xCC\x81 \xE5\x90\x8D",
       "i:\xC3\xBCn\xC3\xAF i:x\xCC\x81 i:\xE5\x90\x8D"},
      // A byte order mark and a shebang line are skipped; `#![` is an
      // attribute, also with whitespace or a plain comment before the `[`.
      {"\xEF\xBB\xBF"
       "a",
       "i:a"},
      {"#!/usr/bin/env run\nx", "i:x"},
      {"#![allow(x)]", "p:#J p:! [ i:allow ( i:x ) ]"},
      {"#! /* c */ [x]", "p:#J p:! [ i:x ]"},
      {"#!//! inner doc\nx", "i:x"},
      {"x #!y", "i:x p:#J p:! i:y"},
  });
}

TEST(Lexer, Spacing) {
  expect_compact({
      {"a::b", "i:a p::J p:: i:b"},
      {"-> => ..= <<= ...", "p:-J p:> p:=J p:> p:.J p:.J p:= p:<J p:<J p:= p:.J p:.J p:."},
      {"#![x]", "p:#J p:! [ i:x ]"},
      {"1..2", "l:1 p:.J p:. l:2"},
      // A comment or whitespace between two characters separates them.
      {"h+/*c*/+i", "i:h p:+ p:+ i:i"},
      {"h+//c\n+i h+ +i", "i:h p:+ p:+ i:i i:h p:+ p:+ i:i"},
      {"+/// d\nx", "p:+ p:# [ i:doc p:= l:\" d\" ] i:x"},
      // So does a lifetime or a character literal: its quote starts no
      // punctuation token.
      {"&'a e-'a' <'a", "p:& p:'J i:a i:e p:- l:'a' p:< p:'J i:a"},
      // A character before a group, an identifier or a literal is alone.
      {"+(x) -x *1 /\"s\"", "p:+ ( i:x ) p:- i:x p:* l:1 p:/ l:\"s\""},
      {"!x? ;", "p:! i:x p:? p:;"},
      {"a/b a/=b", "i:a p:/ i:b i:a p:/J p:= i:b"},
      {"$x #y @z ~w", "p:$ i:x p:# i:y p:@ i:z p:~ i:w"},
  });
}

TEST(Lexer, Numbers) {
  expect_compact({
      {"0 123 1_000 0x1F 0xdead_BEEF 0o17 0b1010",
       "l:0 l:123 l:1_000 l:0x1F l:0xdead_BEEF l:0o17 l:0b1010"},
      {"1u8 1i128 0x1F_u32 0b1_u8 1f32 0xf32", "l:1u8 l:1i128 l:0x1F_u32 l:0b1_u8 l:1f32 l:0xf32"},
      {"1.0 1.5e10 1e3 1E+3 1e-3 1_000.5e-3_f64 1.0f32 2.5E-_3 1e_3",
       "l:1.0 l:1.5e10 l:1e3 l:1E+3 l:1e-3 l:1_000.5e-3_f64 l:1.0f32 l:2.5E-_3 l:1e_3"},
      // `x.0.1` has the float `0.1`; `1.` is a float unless a `.` or an
      // identifier follows.
      {"x.0.1", "i:x p:. l:0.1"},
      {"1. ;", "l:1. p:;"},
      {"1.", "l:1."},
      {"1.foo()", "l:1 p:. i:foo ()"},
      {"1..=2 1...2", "l:1 p:.J p:.J p:= l:2 l:1 p:.J p:.J p:. l:2"},
      {"2.e3 1.e", "l:2 p:. i:e3 l:1 p:. i:e"},
      {"1.0.1 .5", "l:1.0 p:. l:1 p:. l:5"},
      {"1.\xC3\xA9", "l:1 p:. i:\xC3\xA9"},
      {"1\xC3\xA9", "l:1\xC3\xA9"},
  });
}

TEST(Lexer, QuotedLiterals) {
  expect_compact({
      {R"("" "text" "a\"b" "\\" "\n\r\t\0" "\x7f" "\u{0}" "\u{10FFFF}" "\u{1_F6_00}")",
       R"(l:"" l:"text" l:"a\"b" l:"\\" l:"\n\r\t\0" l:"\x7f" l:"\u{0}" l:"\u{10FFFF}" l:"\u{1_F6_00}")"},
      {"\"multi\nline\" \"cont\\\n   inued\"", "l:\"multi\nline\" l:\"cont\\\n   inued\""},
      {R"("s"suffix "s"_x r"x"y)", R"(l:"s"suffix l:"s"_x l:r"x"y)"},
      {R"(r"" r"raw \n" r#"a "q" b"# r##"x"#y"## r###"z"####)",
       R"(l:r"" l:r"raw \n" l:r#"a "q" b"# l:r##"x"#y"## l:r###"z"### p:#)"},
      {R"(b"" b"\xff\n" b'a' b'\0' b'\'' b'\xff' br"r" br#"h"# b"x"sfx)",
       R"(l:b"" l:b"\xff\n" l:b'a' l:b'\0' l:b'\'' l:b'\xff' l:br"r" l:br#"h"# l:b"x"sfx)"},
      {"c\"\" c\"\\xff \xC3\xA9 \\u{e9}\" cr\"r\" cr#\"h\"#",
       "l:c\"\" l:c\"\\xff \xC3\xA9 \\u{e9}\" l:cr\"r\" l:cr#\"h\"#"},
      {R"('a' '\n' ' ' '\'' '"' '\\' '\u{1F600}' '\x7f' '\0' 'a'sfx)",
       R"(l:'a' l:'\n' l:' ' l:'\'' l:'"' l:'\\' l:'\u{1F600}' l:'\x7f' l:'\0' l:'a'sfx)"},
      {"'\xC3\xA9' '\xF0\x9F\x98\x80'", "l:'\xC3\xA9' l:'\xF0\x9F\x98\x80'"},
      // A lifetime is a joint quote and an identifier.
      {"'a 'static '_ 'r#a '\xC3\xA9",
       "p:'J i:a p:'J i:static p:'J i:_ p:'J i:r#a p:'J i:\xC3\xA9"},
      {"'a: loop {}", "p:'J i:a p:: i:loop {}"},
  });
}

TEST(Lexer, DocComments) {
  expect_compact({
      {"/// outer doc \"q\" #", R"(p:# [ i:doc p:= l:" outer doc \"q\" #" ])"},
      {"//! x", R"(p:# p:! [ i:doc p:= l:" x" ])"},
      {"///", R"(p:# [ i:doc p:= l:"" ])"},
      {"/** block */", R"(p:# [ i:doc p:= l:" block " ])"},
      {"/*! inner */", R"(p:# p:! [ i:doc p:= l:" inner " ])"},
      {"/*!*/", R"(p:# p:! [ i:doc p:= l:"" ])"},
      {"/**\n     * multi\n     */", R"(p:# [ i:doc p:= l:"\n     * multi\n     " ])"},
      {"/** a /* nested */ b */", R"(p:# [ i:doc p:= l:" a /* nested */ b " ])"},
      // Escaped as the compiler escapes characters, which, unlike string
      // literal escaping, also escapes `'` and invisible and combining
      // characters.
      {"/// it's \\ \t \x7f", R"(p:# [ i:doc p:= l:" it\'s \\ \t \u{7f}" ])"},
      {"/// e\xE2\x80\x8B\xCC\x81 \xC3\xA9 \xF0\x9F\x98\x80",
       "p:# [ i:doc p:= l:\" e\\u{200b}\\u{301} \xC3\xA9 \xF0\x9F\x98\x80\" ]"},
      {"/// \xC2\xA0\xC2\xAD\xE2\x80\xA8", R"(p:# [ i:doc p:= l:" \u{a0}\u{ad}\u{2028}" ])"},
      // The line ends of a CRLF file are read as LF, also inside literals.
      {"/// a\r\n/** b\r\n */ \"c\r\nd\"",
       "p:# [ i:doc p:= l:\" a\" ] p:# [ i:doc p:= l:\" b\\n \" ] l:\"c\nd\""},
  });
}

// A chosen tree (depth first, counting groups before their content) and its
// range, `line:column-line:column`.
TEST(Lexer, Spans) {
  struct SpanCase {
    const char* source;
    std::size_t index;
    const char* expected;
  };
  const SpanCase cases[] = {
      {"fn main", 1, "1:4-1:8"},
      {"a\n  bc", 1, "2:3-2:5"},
      // Columns count code points, not bytes.
      {"\xC3\xA9\xF0\x9F\x98\x80 = x", 1, "1:4-1:5"},
      {"\"\xC3\xA9\xC3\xA9\" x", 1, "1:6-1:7"},
      {"\xE5\x90\x8D\xE5\x89\x8D", 0, "1:1-1:3"},
      // A CR before LF is gone; a lone CR is whitespace within the line.
      {"a\r\nb\r\n  c", 2, "3:3-3:4"},
      {"a\rb", 1, "1:3-1:4"},
      // The byte order mark takes no column.
      {"\xEF\xBB\xBF"
       "ab",
       0, "1:1-1:3"},
      // Multi-line tokens end on their last line.
      {"x \"a\nbc\" y", 1, "1:3-2:4"},
      {"r#\"\n\"# y", 1, "2:4-2:5"},
      // Both trees of a lifetime carry its whole span.
      {"&'abc", 1, "1:2-1:6"},
      {"&'abc", 2, "1:2-1:6"},
      // Every tree of a doc comment carries the comment's span.
      {"  /// d\nx", 0, "1:3-1:8"},
      {"  /// d\nx", 1, "1:3-1:8"},
      {"  /// d\nx", 4, "1:3-1:8"},
      {"/*!\n*/ x", 1, "1:1-2:3"},
      {"a (b\n c)", 1, "1:3-2:4"},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.source);
    SourceMap spans;
    Result<TokenStream> result = lex(c.source, spans);
    ASSERT_TRUE(result.ok()) << result.error().text();
    Vec<const TokenTree*> trees;
    flatten(*result, trees);
    ASSERT_LT(c.index, trees.size());
    EXPECT_EQ(range_text(spans, trees[c.index]->span()), c.expected);
  }
}

TEST(Lexer, GroupDelimiterSpans) {
  SourceMap spans;
  Result<TokenStream> result = lex("x [\n  a\xC3\xA9 ]\n/// d", spans);
  ASSERT_TRUE(result.ok()) << result.error().text();
  const TokenTree& group = (*result)[1];
  EXPECT_EQ(range_text(spans, group.span()), "1:3-2:7");
  EXPECT_EQ(range_text(spans, group.span_open()), "1:3-1:4");
  EXPECT_EQ(range_text(spans, group.span_close()), "2:6-2:7");
  // A doc comment's brackets both carry the comment's span.
  const TokenTree& doc = (*result)[3];
  ASSERT_TRUE(doc.is_group(Delimiter::Bracket));
  EXPECT_EQ(range_text(spans, doc.span()), "3:1-3:6");
  EXPECT_EQ(range_text(spans, doc.span_open()), "3:1-3:6");
  EXPECT_EQ(range_text(spans, doc.span_close()), "3:1-3:6");
}

// Every error, its message and where it points (`line:column`).
TEST(Lexer, Errors) {
  struct ErrorCase {
    const char* source;
    const char* message;
    const char* at;
  };
  const ErrorCase cases[] = {
      {"x \"abc", "unterminated double quote string", "1:3"},
      {"x\n b\"abc", "unterminated double quote byte string", "2:3"},
      {"c\"abc", "unterminated C string", "1:2"},
      {"'\\n", "unterminated character literal", "1:1"},
      {"'", "unterminated character literal", "1:1"},
      {" b'x", "unterminated byte constant", "1:3"},
      {"a /* x /* y */", "unterminated block comment", "1:3"},
      {"/** x", "unterminated block doc-comment", "1:1"},
      {"r#\"abc\"", "unterminated raw string", "1:1"},
      {"x br##\"abc\"#", "unterminated raw string", "1:3"},
      {"r#", "unterminated raw string", "1:1"},
      {"x r# \"x\"",
       "found invalid character; only `#` is allowed in raw string delimitation:  ", "1:3"},
      {"br#\n\"x\"", "found invalid character; only `#` is allowed in raw string delimitation: \\n",
       "1:1"},
      {"\xC3\xA9 \\", "unknown start of token: \\", "1:3"},
      {"`", "unknown start of token: `", "1:1"},
      {"\x01", "unknown start of token: \\u{1}", "1:1"},
      {"x ) y", "unexpected closing delimiter: `)`", "1:3"},
      {"{} }", "unexpected closing delimiter: `}`", "1:4"},
      // Located from the unclosed opening delimiter, as the compiler does.
      {"a\n( ]", "mismatched closing delimiter: `]`", "2:1"},
      {"{ ( }", "mismatched closing delimiter: `}`", "1:3"},
      {"fn f() {\n  (", "unclosed delimiter", "2:3"},
      // Numbers.
      {"1e", "expected at least one digit in exponent", "1:1"},
      {"x 1.5e+_", "expected at least one digit in exponent", "1:3"},
      {"1em", "expected at least one digit in exponent", "1:1"},
      {"0x", "no valid digits found for number", "1:1"},
      {"0b_", "no valid digits found for number", "1:1"},
      {"0b1012", "invalid digit for a base 2 literal", "1:6"},
      {"0o8", "invalid digit for a base 8 literal", "1:3"},
      {"0b1e3", "binary float literal is not supported", "1:1"},
      {"0x1.5", "hexadecimal float literal is not supported", "1:1"},
      // Prefixes and raw identifiers.
      {"foo\"x\"", "prefix `foo` is unknown", "1:1"},
      {"k#x", "prefix `k` is unknown", "1:1"},
      {"c'x'", "prefix `c` is unknown", "1:1"},
      {"'a#", "prefix `'a` is unknown", "1:1"},
      {"'0", "lifetimes cannot start with a number", "1:1"},
      {"r#_", "`_` cannot be a raw identifier", "1:1"},
      {"r#self", "`self` cannot be a raw identifier", "1:1"},
      {"'r#crate", "`crate` cannot be a raw lifetime", "1:1"},
      {"\"a\"_", "underscore literal suffix is not allowed", "1:4"},
      // Character literals.
      {"''", "empty character literal", "1:2"},
      {"'ab'", "character literal may only contain one codepoint", "1:1"},
      {"x 'r#a'", "character literal may only contain one codepoint", "1:3"},
      {"b'\\nx'", "character literal may only contain one codepoint", "1:1"},
      {"'\t'", "character constant must be escaped: `\\t`", "1:2"},
      {"b'\xC3\xA9'", "non-ASCII character in byte literal", "1:3"},
      // Escapes.
      {"\"\\q\"", "unknown character escape: `q`", "1:3"},
      {"b'\\q'", "unknown byte escape: `q`", "1:4"},
      {"\"\\\xC3\xA9\"", "unknown character escape: `\\u{e9}`", "1:3"},
      {"\"\\x80\"", "out of range hex escape", "1:2"},
      {"\"\\x4\"", "numeric character escape is too short", "1:2"},
      {"\"\\xg0\"", "invalid character in numeric character escape: `g`", "1:4"},
      {"\"\\u41\"", "incorrect unicode escape sequence", "1:2"},
      {"\"\\u{}\"", "empty unicode escape", "1:2"},
      {"\"\\u{_1}\"", "invalid start of unicode escape: `_`", "1:5"},
      {"\"\\u{41\"", "unterminated unicode escape", "1:2"},
      {"\"\\u{1234567}\"", "overlong unicode escape", "1:2"},
      {"\"\\u{D800}\"", "invalid unicode character escape", "1:2"},
      {"'\\u{110000}'", "invalid unicode character escape", "1:2"},
      {"\"\\u{4g}\"", "invalid character in unicode escape: `g`", "1:6"},
      {"b\"\\u{41}\"", "unicode escape in byte string", "1:3"},
      {"b\"\xC3\xA9\"", "non-ASCII character in byte string literal", "1:3"},
      {"br\"\xC3\xA9\"", "non-ASCII character in raw byte string literal", "1:4"},
      {"c\"\\0\"", "null characters in C string literals are not supported", "1:3"},
      {"c\"\\u{0}\"", "null characters in C string literals are not supported", "1:3"},
      // A CR that is not part of a line end.
      {"\"a\rb\"", "bare CR not allowed in string, use `\\r` instead", "1:3"},
      {"r\"a\rb\"", "bare CR not allowed in raw string", "1:4"},
      {"/// a\rb", "bare CR not allowed in doc-comment", "1:6"},
      {"/*! a\rb */", "bare CR not allowed in block doc-comment", "1:6"},
      {"x \xFF", "source is not valid UTF-8", "1:3"},
      {"\xC3\xA9\n \xED\xA0\x80", "source is not valid UTF-8", "2:2"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    SourceMap spans;
    Result<TokenStream> result = lex(c.source, spans);
    ASSERT_FALSE(result.ok()) << test::shape(*result);
    EXPECT_EQ(result.error().text(), c.message);
    EXPECT_EQ(spans.describe(result.error().messages().front().start), c.at);
  }
}

TEST(Lexer, MismatchedDelimiterSpansBothDelimiters) {
  SourceMap spans;
  Result<TokenStream> result = lex("(\n x ]", spans);
  ASSERT_FALSE(result.ok());
  const Message& message = result.error().messages().front();
  EXPECT_EQ(range_text(spans, message.start), "1:1-1:2");
  EXPECT_EQ(range_text(spans, message.end), "2:4-2:5");
}

TEST(Lexer, NestingIsBoundedNotRecursive) {
  const auto nested = [](std::size_t depth) {
    String text;
    for (std::size_t i = 0; i < depth; ++i)
      text += '(';
    text += 'x';
    for (std::size_t i = 0; i < depth; ++i)
      text += ')';
    return text;
  };
  SourceMap spans;
  Result<TokenStream> deepest = lex(nested(max_nesting), spans);
  ASSERT_TRUE(deepest.ok()) << deepest.error().text();
  std::size_t depth = 0;
  for (const TokenTree* tree = &deepest->front(); tree->is_group();
       tree = &tree->stream().front()) {
    ++depth;
  }
  EXPECT_EQ(depth, max_nesting);

  for (const std::size_t too_deep : {max_nesting + 1, std::size_t{1} << 20}) {
    SourceMap more;
    Result<TokenStream> result = lex(nested(too_deep), more);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), "moorage cannot read code nested more than 512 levels deep");
    EXPECT_EQ(more.describe(result.error().messages().front().start), "1:513");
  }
}

// Cutting a sample anywhere leaves text that must still lex or fail with a
// located error, never crash or hang: the cuts land inside every kind of
// token and comment.
TEST(Lexer, EveryPrefixOfTheSamples) {
  for (const char* name : {"doc_comments", "lifetimes", "literals", "spacing", "unicode"}) {
    SCOPED_TRACE(name);
    const String source = test::read_test_data(String("lexer/") + name + ".rs");
    ASSERT_FALSE(source.empty());
    for (std::size_t size = 0; size <= source.size(); ++size) {
      SourceMap spans;
      Result<TokenStream> result = lex(source.view().substr(0, size), spans);
      if (!result.ok()) {
        ASSERT_NE(spans.find(result.error().messages().front().start), nullptr) << size;
      }
    }
  }
}

// The samples that tests/token-dump holds the compiler to: our lexer must
// find the same trees and spans in them as the compiler.
TEST(Lexer, MatchesCompilerGoldens) {
  for (const char* name :
       {"doc_comments", "lifetimes", "literals", "spacing", "unicode", "bom", "groups"}) {
    SCOPED_TRACE(name);
    const String base = String("lexer/") + name;
    const String source = test::read_test_data(base + ".rs");
    const String golden = test::read_test_data(base + ".tokens");
    ASSERT_FALSE(source.empty());
    ASSERT_FALSE(golden.empty());
    SourceMap spans;
    Result<TokenStream> result = lex(source, spans);
    ASSERT_TRUE(result.ok()) << result.error().text() << " at "
                             << spans.describe(result.error().messages().front().start);
    // `token_dump :: dump ! { ... }`: the macro gets the brace group's content.
    const TokenStream& trees = *result;
    ASSERT_EQ(trees.size(), 6u);
    ASSERT_TRUE(trees[4].is_punct('!'));
    ASSERT_TRUE(trees[5].is_group(Delimiter::Brace));
    String dump;
    dump_into(trees[5].stream(), spans, 0, dump);
    // Line by line first, so that a difference shows as the one line.
    std::size_t want_at = 0;
    std::size_t got_at = 0;
    const auto next_line = [](Str text, std::size_t& at) {
      const Str line = text.substr(at).substr(0, text.substr(at).find('\n'));
      at += line.size() + 1;
      return line;
    };
    for (std::size_t line = 1; want_at < golden.size(); ++line) {
      ASSERT_EQ(next_line(dump, got_at), next_line(golden, want_at))
          << "first difference at golden line " << line;
    }
    EXPECT_EQ(dump, golden);
  }
}

}  // namespace
}  // namespace moorage::token

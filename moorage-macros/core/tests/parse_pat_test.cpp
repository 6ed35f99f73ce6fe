/*
 * Feeds Rust pattern source to the pattern parsers and compares the outcome with an expected tree
 * dump, or with an expected error text and position. These cases are tables handed to helpers that
 * take the parser as their first argument, so a new case is one more row. The nesting test calls
 * syntax::parse_all itself, since it looks at the kind of the error, and it builds part of its
 * input as token trees by hand. A dump lists a node's kind, then its tokens and children in source
 * order, with operators split into single puncts, so `..=` reads `. . =`.
 */
#include <gtest/gtest.h>

#include <string>

#include "syntax/full/parse_full.h"
#include "syntax/node.h"
#include "tests/full_support.h"

namespace moorage {
namespace {

using syntax::Node;
using token::Delimiter;
using token::Result;
using token::TokenStream;
using token::TokenTree;

// Close spellings are told apart here. A lone name is a PatIdent even for `None`, since syntax
// alone cannot tell a binding from a constant, while `Self` or a path with `::` gives a PatPath.
// Parentheses around one pattern make a PatParen, but a trailing comma, as in `(a,)`, or a bare
// `..` makes a PatTuple. The `..` that ends a struct pattern stays plain tokens, whereas in a
// tuple or slice it is a PatRest. A leading `|` yields a PatOr even with one alternative.
TEST(ParsePat, Forms) {
  // A range changes what its bounds become: `A` alone is a PatIdent, but in `A..` it is a PatPath.
  // A minus sign belongs to the literal, so `-5..-1` has the bounds `- 5` and `- 1`.
  test::check_full_brief_dumps(
      syntax::parse_pat,
      {
          {"_", "(PatWild _)"},
          {"..", "(PatRest . .)"},
          {"x", "(PatIdent x)"},
          {"None", "(PatIdent None)"},
          {"r#type", "(PatIdent r#type)"},
          {"ref x", "(PatIdent ref x)"},
          {"mut x", "(PatIdent mut x)"},
          {"ref mut x", "(PatIdent ref mut x)"},
          {"self", "(PatIdent self)"},
          {"mut self", "(PatIdent mut self)"},
          {"x @ 1..=5", "(PatIdent x @ (PatRange (PatLit 1) . . = (PatLit 5)))"},
          {"xs @ ..", "(PatIdent xs @ (PatRest . .))"},
          {"x @ Some(_)",
           "(PatIdent x @ (PatTupleStruct (Path (PathSegment Some)) ((PatWild _))))"},
          {"1", "(PatLit 1)"},
          {"-1", "(PatLit - 1)"},
          {"'a'", "(PatLit 'a')"},
          {"b'x'", "(PatLit b'x')"},
          {"\"s\"", "(PatLit \"s\")"},
          {"1.5", "(PatLit 1.5)"},
          {"true", "(PatLit true)"},
          {"0..=9", "(PatRange (PatLit 0) . . = (PatLit 9))"},
          {"'a'..='z'", "(PatRange (PatLit 'a') . . = (PatLit 'z'))"},
          {"-5..-1", "(PatRange (PatLit - 5) . . (PatLit - 1))"},
          {"..=5", "(PatRange . . = (PatLit 5))"},
          {"..5", "(PatRange . . (PatLit 5))"},
          {"5..", "(PatRange (PatLit 5) . .)"},
          {"0...9", "(PatRange (PatLit 0) . . . (PatLit 9))"},
          {"A::MIN..=B",
           "(PatRange (PatPath (Path (PathSegment A) : : (PathSegment MIN))) . . = (PatPath "
           "(Path (PathSegment B))))"},
          {"A..", "(PatRange (PatPath (Path (PathSegment A))) . .)"},
          {"A::B", "(PatPath (Path (PathSegment A) : : (PathSegment B)))"},
          {"::A", "(PatPath (Path : : (PathSegment A)))"},
          {"Self", "(PatPath (Path (PathSegment Self)))"},
          {"crate::A", "(PatPath (Path (PathSegment crate) : : (PathSegment A)))"},
          {"Some(x)", "(PatTupleStruct (Path (PathSegment Some)) ((PatIdent x)))"},
          {"Self(a, ..)",
           "(PatTupleStruct (Path (PathSegment Self)) ((PatIdent a) , (PatRest . .)))"},
          {"E::V(A | B,)",
           "(PatTupleStruct (Path (PathSegment E) : : (PathSegment V)) ((PatOr (PatIdent A) | "
           "(PatIdent B)) ,))"},
          {"Point { x, y: 0, ref mut z, .. }",
           "(PatStruct (Path (PathSegment Point)) {(FieldPat x) , (FieldPat y : (PatLit 0)) , "
           "(FieldPat ref mut z) , . .})"},
          {"S { 0: a, box b, }",
           "(PatStruct (Path (PathSegment S)) {(FieldPat 0 : (PatIdent a)) , (FieldPat box b) ,})"},
          {"S {}", "(PatStruct (Path (PathSegment S)) {})"},
          {"S { a: A | B }",
           "(PatStruct (Path (PathSegment S)) {(FieldPat a : (PatOr (PatIdent A) | (PatIdent "
           "B)))})"},
          {"()", "(PatTuple ())"},
          {"(a)", "(PatParen ((PatIdent a)))"},
          {"(a,)", "(PatTuple ((PatIdent a) ,))"},
          {"(a, b)", "(PatTuple ((PatIdent a) , (PatIdent b)))"},
          {"(..)", "(PatTuple ((PatRest . .)))"},
          {"(A | B)", "(PatParen ((PatOr (PatIdent A) | (PatIdent B))))"},
          {"[]", "(PatSlice [])"},
          {"[a, .., b]", "(PatSlice [(PatIdent a) , (PatRest . .) , (PatIdent b)])"},
          {"[first, rest @ ..]", "(PatSlice [(PatIdent first) , (PatIdent rest @ (PatRest . .))])"},
          {"&p", "(PatReference & (PatIdent p))"},
          {"&mut p", "(PatReference & mut (PatIdent p))"},
          {"&&p", "(PatReference & (PatReference & (PatIdent p)))"},
          {"&(a, b)", "(PatReference & (PatTuple ((PatIdent a) , (PatIdent b))))"},
          {"A | B | C", "(PatOr (PatIdent A) | (PatIdent B) | (PatIdent C))"},
          {"| A | B", "(PatOr | (PatIdent A) | (PatIdent B))"},
          {"| A", "(PatOr | (PatIdent A))"},
          {"m!(x)", "(PatMacro (Macro (Path (PathSegment m)) ! (x)))"},
          {"a::m![x]", "(PatMacro (Macro (Path (PathSegment a) : : (PathSegment m)) ! [x]))"},
          {"box p", "(PatBox box (PatIdent p))"},
          {"box (a, b)", "(PatBox box (PatTuple ((PatIdent a) , (PatIdent b))))"},
      });
}

// The restriction holds for the outermost pattern alone. Inside parentheses or a tuple struct the
// alternatives are parsed as usual, and `A | B` still becomes a PatOr there.
TEST(ParsePat, NoTopLevelAlternatives) {
  test::check_full_brief_dumps(syntax::parse_pat_no_top_alt,
                               {{"(A | B)", "(PatParen ((PatOr (PatIdent A) | (PatIdent B))))"},
                                {"Some(A | B)",
                                 "(PatTupleStruct (Path (PathSegment Some)) "
                                 "((PatOr (PatIdent A) | (PatIdent B))))"}});
  // The two refusals differ in where they arise. In `A | B` the parser stops after `A`, and the
  // `|` left over at column 3 is the unexpected token. In `| A` no pattern can start at the `|`,
  // so column 1 is reported.
  test::check_full_errors(syntax::parse_pat_no_top_alt,
                          {{"A | B", "unexpected token @ 1:3"}, {"| A", "expected pattern @ 1:1"}});
}

// In the sources `$(...)` stands for a group with no visible delimiters, such as a macro fragment
// leaves behind, and the dumps show it as `<<...>>`. A group holding a whole pattern keeps its own
// PatGroup node, so `$(a) | b` has the group as its first alternative.
TEST(ParsePat, InvisibleGroups) {
  test::check_full_brief_dumps(
      syntax::parse_pat,
      {
          {"$(Some(x))",
           "(PatGroup <<(PatTupleStruct (Path (PathSegment Some)) ((PatIdent x)))>>)"},
          {"$(A | B)", "(PatGroup <<(PatOr (PatIdent A) | (PatIdent B))>>)"},
          {"$(a) | b", "(PatOr (PatGroup <<(PatIdent a)>>) | (PatIdent b))"},
          // The bounds of a range are read through their groups.
          {"$(1)..=$(5)", "(PatRange (PatLit 1) . . = (PatLit 5))"},
          // So is a path that heads a tuple struct or a struct.
          {"$(a::B)(x)",
           "(PatTupleStruct (Path (PathSegment a) : : (PathSegment B)) ((PatIdent x)))"},
          {"$(B) { x }", "(PatStruct (Path (PathSegment B)) {(FieldPat x)})"},
          {"&$(x)", "(PatReference & (PatGroup <<(PatIdent x)>>))"},
      });
  // A group that is no whole pattern is read through.
  test::check_full_errors(syntax::parse_pat,
                          {{"($(a b), c)", "expected `,` @ 1:6"},
                           {"$()", "unexpected end of input, expected pattern @ call site"}});
}

// Rows flagged true are parsed from inside their outer group, which is why `()` fails here
// although it is an empty tuple in the Forms test. Running out of tokens there is reported at the
// closing delimiter: `(a |)` gives column 5. Other rows fix order and position: `ref` must come
// before `mut`, a `..` in a struct pattern must be last without a comma after it, and a numbered
// field such as `0` needs its `:`.
TEST(ParsePat, Errors) {
  test::check_full_errors(syntax::parse_pat,
                          {
                              {"()", "unexpected end of input, expected pattern @ 1:2", true},
                              {"(a |)", "unexpected end of input, expected pattern @ 1:5", true},
                              {"(1..=)", "unexpected end of input, expected pattern @ 1:6", true},
                              {"(x @)", "unexpected end of input, expected pattern @ 1:5", true},
                              {"(&)", "unexpected end of input, expected pattern @ 1:3", true},
                              {"+", "expected pattern @ 1:1"},
                              {"{}", "expected pattern @ 1:1"},
                              {"match", "expected pattern @ 1:1"},
                              {"ref 1", "expected identifier @ 1:5"},
                              {"ref match", "expected identifier, found keyword `match` @ 1:5"},
                              {"mut ref x", "expected identifier, found keyword `ref` @ 1:5"},
                              {"(a b)", "expected `,` @ 1:4"},
                              {"S { 0 }", "unexpected end of input, expected `:` @ 1:7"},
                              {"S { ref a: b }", "expected `,` @ 1:10"},
                              {"S { .., a }", "unexpected token @ 1:7"},
                              {"S { a b }", "expected `,` @ 1:7"},
                              {"[a b]", "expected `,` @ 1:4"},
                              {"1..=+", "expected pattern @ 1:5"},
                          });
}

// A pattern in a pattern counts one level: 256 of them parse, more than
// the limit are refused as too deep.
TEST(ParsePat, DeepNesting) {
  // The passing row sits exactly on the limit, with 256 `&` around `x`. The 100000 row goes far
  // past it, so the parser has to give up by counting levels and not by running out of stack.
  const struct {
    std::string source;
    bool ok;
  } cases[] = {
      {std::string(256, '&') + "x", true},
      {std::string(100000, '&') + "x", false},
      {[] {
         // Builds `a @ a @ ... b` with 5000 bindings. Each subpattern after `@` is a pattern
         // within a pattern, so this chain nests as `&&x` does, though no delimiter or prefix
         // operator is involved.
         std::string binds;
         for (int i = 0; i < 5000; ++i)
           binds += "a @ ";
         return binds + "b";
       }(),
       false},
  };
  for (const auto& c : cases) {
    token::SourceMap spans;
    Result<Node> result = syntax::parse_all(test::lex(test::str(c.source), spans),
                                            syntax::parse_pat, syntax::full_grammar());
    EXPECT_EQ(result.ok(), c.ok);
    // EXPECT_EQ lets the test go on after a mismatch, so error() is read only once the result is
    // known to have failed.
    if (!c.ok && !result.ok()) {
      EXPECT_EQ(result.error().kind(), token::Error::Kind::TooDeep);
    }
  }
  // The same limit must hold for tuples or parentheses, slices and invisible groups, which nest
  // through groups and not through prefix tokens.
  for (Delimiter delimiter : {Delimiter::Parenthesis, Delimiter::Bracket, Delimiter::None}) {
    for (const int depth : {256, 600}) {
      TokenStream stream{TokenTree::ident("x", token::call_site)};
      for (int i = 0; i < depth; ++i) {
        // Wraps the stream built so far in one more group, so the depth equals the number of
        // passes: with parentheses, two passes give `((x))`.
        stream = TokenStream{TokenTree::group(delimiter, stream, token::call_site)};
      }
      Result<Node> result = syntax::parse_all(stream, syntax::parse_pat, syntax::full_grammar());
      // Printing the depth tells the 256 run from the 600 run when this fails.
      EXPECT_EQ(result.ok(), depth == 256) << depth;
      if (!result.ok()) {
        EXPECT_EQ(result.error().kind(), token::Error::Kind::TooDeep);
      }
    }
  }
}

// Forms whose paths need types.
TEST(ParsePat, QualifiedPaths) {
  // The type and the optional trait go into a QSelf node, and the Path after it begins with the
  // `::` that follows `>`. The same prefix must work wherever a path can head a pattern: alone,
  // before tuple struct fields, and as the bound of a range.
  test::check_full_brief_dumps(
      syntax::parse_pat,
      {
          {"<T as Tr>::C",
           "(PatPath (QSelf < T as (Path (PathSegment Tr)) >) (Path : : (PathSegment C)))"},
          {"<T>::V(x)", "(PatTupleStruct (QSelf < T >) (Path : : (PathSegment V)) ((PatIdent x)))"},
          {"<T>::MIN..=0",
           "(PatRange (PatPath (QSelf < T >) (Path : : (PathSegment MIN))) . . = (PatLit 0))"},
      });
}

}  // namespace
}  // namespace moorage

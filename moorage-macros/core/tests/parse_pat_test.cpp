#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "syntax/node.h"
#include "syntax/parse.h"
#include "tests/syntax_support.h"

namespace moorage {
namespace {

using syntax::Node;
using syntax::ParseFn;
using syntax::ParseStream;
using token::Delimiter;
using token::Result;
using token::TokenStream;
using token::TokenTree;

// `$(...)` in a test source stands for an invisible group around `...`, the
// way a `macro_rules!` fragment reaches a macro.
TokenStream invisible_groups(const TokenStream& tokens) {
  TokenStream out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TokenTree& tree = tokens[i];
    if (tree.is_punct('$') && i + 1 < tokens.size() &&
        tokens[i + 1].is_group(Delimiter::Parenthesis)) {
      const TokenTree& paren = tokens[++i];
      out.push_back(TokenTree::group(Delimiter::None, invisible_groups(paren.stream()),
                                     paren.span(), paren.span_open(), paren.span_close()));
    } else if (tree.is_group()) {
      out.push_back(TokenTree::group(tree.delimiter(), invisible_groups(tree.stream()), tree.span(),
                                     tree.span_open(), tree.span_close()));
    } else {
      out.push_back(tree);
    }
  }
  return out;
}

// A dump with single-name paths written as the name alone: `a` for
// (ExprPath (Path (PathSegment a))), so that the tables show structure.
std::string brief(std::string text) {
  static constexpr std::string_view wrappers[] = {"(ExprPath (Path (PathSegment ",
                                                  "(TypePath (Path (PathSegment "};
  for (std::string_view wrapper : wrappers) {
    std::size_t pos = 0;
    while ((pos = text.find(wrapper, pos)) != std::string::npos) {
      const std::size_t name = pos + wrapper.size();
      const std::size_t end = text.find_first_of(" ()", name);
      if (end != std::string::npos && text.compare(end, 3, ")))") == 0) {
        text.replace(pos, end + 3 - pos, text.substr(name, end - name));
      } else {
        pos = name;
      }
    }
  }
  return text;
}

struct Outcome {
  bool ok = false;
  std::string text;        // the brief dump, or the described error
  std::string round_trip;  // empty when printing gave back the input tokens
};

// Parses `source` with `parse`; with `inner`, the content of the group that
// makes up the source, so that the input ends at a closing delimiter.
Outcome run(std::string_view source, ParseFn parse, bool inner = false) {
  token::SourceMap spans;
  TokenStream tokens = invisible_groups(test::lex(source, spans));
  token::SpanId end = token::call_site;
  if (inner && !tokens.empty()) {
    end = tokens[0].span_close();
    tokens = TokenStream(tokens[0].stream());
  }
  Result<Node> result = syntax::parse_all(tokens, parse, end);
  Outcome outcome;
  if (!result.ok()) {
    outcome.text = test::describe(result.error(), spans);
    return outcome;
  }
  outcome.ok = true;
  outcome.text = brief(test::dump(*result));
  if (!test::same_tokens(tokens, syntax::to_tokens(*result), &outcome.round_trip) &&
      outcome.round_trip.empty()) {
    outcome.round_trip = "differs";
  }
  return outcome;
}

struct Case {
  const char* source;
  const char* dump;
};

void check(ParseFn parse, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome outcome = run(c.source, parse);
    EXPECT_TRUE(outcome.ok) << c.source << "\n  " << outcome.text;
    EXPECT_EQ(outcome.text, c.dump) << c.source;
    EXPECT_EQ(outcome.round_trip, "") << c.source;
  }
}

struct ErrorCase {
  const char* source;
  const char* error;
  bool inner = false;
};

void check_errors(ParseFn parse, const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    const Outcome outcome = run(c.source, parse, c.inner);
    EXPECT_FALSE(outcome.ok) << c.source << " parsed as " << outcome.text;
    if (!outcome.ok) {
      EXPECT_EQ(outcome.text, c.error) << c.source;
    }
  }
}

TEST(ParsePat, Forms) {
  check(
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
          {"box p", "(Verbatim box p)"},
          {"box (a, b)", "(Verbatim box (a, b))"},
      });
}

TEST(ParsePat, NoTopLevelAlternatives) {
  check(syntax::parse_pat_no_top_alt,
        {{"(A | B)", "(PatParen ((PatOr (PatIdent A) | (PatIdent B))))"},
         {"Some(A | B)",
          "(PatTupleStruct (Path (PathSegment Some)) "
          "((PatOr (PatIdent A) | (PatIdent B))))"}});
  check_errors(syntax::parse_pat_no_top_alt,
               {{"A | B", "unexpected token @ 1:3"}, {"| A", "expected pattern @ 1:1"}});
}

TEST(ParsePat, InvisibleGroups) {
  check(syntax::parse_pat,
        {
            {"$(Some(x))",
             "(PatGroup <<(PatTupleStruct (Path (PathSegment Some)) ((PatIdent x)))>>)"},
            {"$(A | B)", "(PatGroup <<(PatOr (PatIdent A) | (PatIdent B))>>)"},
            {"$(a) | b", "(PatOr (PatGroup <<(PatIdent a)>>) | (PatIdent b))"},
            {"$(1)..=$(5)", "(PatRange (PatGroup <<(PatLit 1)>>) . . = (PatGroup <<(PatLit 5)>>))"},
            {"&$(x)", "(PatReference & (PatGroup <<(PatIdent x)>>))"},
        });
  check_errors(syntax::parse_pat,
               {{"($(a b), c)", "expected pattern @ 1:3"}, {"$()", "expected pattern @ 1:2"}});
}

TEST(ParsePat, Errors) {
  check_errors(syntax::parse_pat,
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

TEST(ParsePat, DeepNesting) {
  const std::string deep = "moorage cannot parse code nested more than 128 levels deep";
  std::string refs(100000, '&');
  refs += "x";
  std::string binds;
  for (int i = 0; i < 5000; ++i)
    binds += "a @ ";
  binds += "b";
  for (const std::string& source : {refs, binds}) {
    token::SourceMap spans;
    Result<Node> result = syntax::parse_all(test::lex(source, spans), syntax::parse_pat);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), deep);
  }
  for (Delimiter delimiter : {Delimiter::Parenthesis, Delimiter::Bracket, Delimiter::None}) {
    TokenStream stream{TokenTree::ident("x", token::call_site)};
    for (int i = 0; i < 300; ++i) {
      stream = TokenStream{TokenTree::group(delimiter, stream, token::call_site)};
    }
    Result<Node> result = syntax::parse_all(stream, syntax::parse_pat);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), deep);
  }
}

// Forms whose paths need types.
TEST(ParsePat, QualifiedPaths) {
  check(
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

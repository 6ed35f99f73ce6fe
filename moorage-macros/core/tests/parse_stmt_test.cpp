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

Result<Node> parse_stmt_fn(ParseStream& input) {
  return syntax::parse_stmt(input);
}

// Where one statement ends and the next begins.
TEST(ParseStmt, Splitting) {
  check(
      syntax::parse_block,
      {
          {"{}", "(Block {})"},
          {"{ a }", "(Block {(StmtExpr a)})"},
          {"{ a; b }", "(Block {(StmtExpr a ;) (StmtExpr b)})"},
          {"{ ;; }", "(Block {(StmtEmpty ;) (StmtEmpty ;)})"},
          {"{ if a {} -1 }",
           "(Block {(StmtExpr (ExprIf if a (Block {}))) (StmtExpr (ExprUnary - (ExprLit 1)))})"},
          {"{ {} - 1 }",
           "(Block {(StmtExpr (ExprBlock (Block {}))) (StmtExpr (ExprUnary - (ExprLit 1)))})"},
          {"{ {} {} }",
           "(Block {(StmtExpr (ExprBlock (Block {}))) (StmtExpr (ExprBlock (Block {})))})"},
          {"{ {} *x }", "(Block {(StmtExpr (ExprBlock (Block {}))) (StmtExpr (ExprUnary * x))})"},
          {"{ {} &&x }",
           "(Block {(StmtExpr (ExprBlock (Block {}))) (StmtExpr (ExprReference & (ExprReference & "
           "x)))})"},
          {"{ unsafe {} [0] }",
           "(Block {(StmtExpr (ExprUnsafe unsafe (Block {}))) (StmtExpr (ExprArray [(ExprLit "
           "0)]))})"},
          {"{ while a {} (b) }",
           "(Block {(StmtExpr (ExprWhile while a (Block {}))) (StmtExpr (ExprParen (b)))})"},
          {"{ 'a: loop {} x }",
           "(Block {(StmtExpr (ExprLoop (Label (Lifetime ' a) :) loop (Block {}))) (StmtExpr x)})"},
          {"{ for x in y {} match z {} }",
           "(Block {(StmtExpr (ExprForLoop for (PatIdent x) in y (Block {}))) (StmtExpr (ExprMatch "
           "match z {}))})"},
          {"{ const {} try {} }",
           "(Block {(StmtExpr (ExprConst const (Block {}))) (StmtExpr (ExprTryBlock try (Block "
           "{})))})"},
          {"{ match x {}.len(); }",
           "(Block {(StmtExpr (ExprMethodCall (ExprMatch match x {}) . len ()) ;)})"},
          {"{ if a {} else {}.f() + 1 }",
           "(Block {(StmtExpr (ExprBinary (ExprMethodCall (ExprIf if a (Block {}) else (Block {})) "
           ". f ()) + (ExprLit 1)))})"},
          {"{ loop {}? }", "(Block {(StmtExpr (ExprTry (ExprLoop loop (Block {})) ?))})"},
          {"{ {}.0 }", "(Block {(StmtExpr (ExprField (ExprBlock (Block {})) . 0))})"},
          {"{ if a {}; }", "(Block {(StmtExpr (ExprIf if a (Block {})) ;)})"},
          {"{ x = if a { 1 } else { 2 }; y }",
           "(Block {(StmtExpr (ExprAssign x = (ExprIf if a (Block {(StmtExpr (ExprLit 1))}) else "
           "(Block {(StmtExpr (ExprLit 2))}))) ;) (StmtExpr y)})"},
          {"{ -{} }", "(Block {(StmtExpr (ExprUnary - (ExprBlock (Block {}))))})"},
          {"{ async {}; x }", "(Block {(StmtExpr (ExprAsync async (Block {})) ;) (StmtExpr x)})"},
          {"{ return; }", "(Block {(StmtExpr (ExprReturn return) ;)})"},
          {"{ return !(x); }",
           "(Block {(StmtExpr (ExprReturn return (ExprUnary ! (ExprParen (x)))) ;)})"},
          {"{ static || 1; }", "(Block {(StmtExpr (ExprClosure static | | (ExprLit 1)) ;)})"},
          {"{ union.x; default }",
           "(Block {(StmtExpr (ExprField union . x) ;) (StmtExpr default)})"},
      });
}

TEST(ParseStmt, Locals) {
  check(syntax::parse_block,
        {
            {"{ let x; }", "(Block {(StmtLocal let (PatIdent x) ;)})"},
            {"{ let x = 1; }", "(Block {(StmtLocal let (PatIdent x) = (ExprLit 1) ;)})"},
            {"{ let (a, mut b) = t; }",
             "(Block {(StmtLocal let (PatTuple ((PatIdent a) , (PatIdent mut b))) = t ;)})"},
            {"{ let A | B = c; }",
             "(Block {(StmtLocal let (PatOr (PatIdent A) | (PatIdent B)) = c ;)})"},
            {"{ let Some(x) = o else { return; }; }",
             "(Block {(StmtLocal let (PatTupleStruct (Path (PathSegment Some)) ((PatIdent x))) = o "
             "else (Block {(StmtExpr (ExprReturn return) ;)}) ;)})"},
            {"{ let x = if a { b } else { c }; }",
             "(Block {(StmtLocal let (PatIdent x) = (ExprIf if a (Block {(StmtExpr b)}) else "
             "(Block {(StmtExpr c)})) ;)})"},
            {"{ let x = S { a }; }",
             "(Block {(StmtLocal let (PatIdent x) = (ExprStruct (Path (PathSegment S)) "
             "{(FieldValue a)}) ;)})"},
        });
}

TEST(ParseStmt, Macros) {
  check(
      syntax::parse_block,
      {
          {"{ m!{} m!(); m![a] }",
           "(Block {(StmtMacro (Macro (Path (PathSegment m)) ! {})) (StmtMacro (Macro (Path "
           "(PathSegment m)) ! ()) ;) (StmtMacro (Macro (Path (PathSegment m)) ! [a]))})"},
          {"{ a::b!(x); }",
           "(Block {(StmtMacro (Macro (Path (PathSegment a) : : (PathSegment b)) ! (x)) ;)})"},
          {"{ m!{}; }", "(Block {(StmtMacro (Macro (Path (PathSegment m)) ! {}) ;)})"},
          {"{ m!{} - 1 }",
           "(Block {(StmtMacro (Macro (Path (PathSegment m)) ! {})) (StmtExpr (ExprUnary - "
           "(ExprLit 1)))})"},
          {"{ m!(x).f(); }",
           "(Block {(StmtExpr (ExprMethodCall (ExprMacro (Macro (Path (PathSegment m)) ! (x))) . "
           "f ()) ;)})"},
          {"{ m!{}.f() }",
           "(Block {(StmtExpr (ExprMethodCall (ExprMacro (Macro (Path (PathSegment m)) ! {})) . "
           "f ()))})"},
          {"{ m!{}? }",
           "(Block {(StmtExpr (ExprTry (ExprMacro (Macro (Path (PathSegment m)) ! {})) ?))})"},
          {"{ m!(x) + 1 }",
           "(Block {(StmtExpr (ExprBinary (ExprMacro (Macro (Path (PathSegment m)) ! (x))) + "
           "(ExprLit 1)))})"},
          {"{ a != b }", "(Block {(StmtExpr (ExprBinary a ! = b))})"},
          // `try!` from 2015-edition code, where `try` is no keyword.
          {"{ try!(x); let y = try!(z)?; }",
           "(Block {(StmtMacro (Macro (Path (PathSegment try)) ! (x)) ;) (StmtLocal let (PatIdent "
           "y) = (ExprTry (ExprMacro (Macro (Path (PathSegment try)) ! (z))) ?) ;)})"},
      });
}

TEST(ParseStmt, InvisibleGroups) {
  check(syntax::parse_block,
        {
            {"$({ a })", "(Block <<(Block {(StmtExpr a)})>>)"},
            {"{ $(x) }", "(Block {(StmtExpr (ExprGroup <<x>>))})"},
            {"{ $({}) x }",
             "(Block {(StmtExpr (ExprGroup <<(ExprBlock (Block {}))>>)) (StmtExpr x)})"},
            {"{ $(a + b) * c }",
             "(Block {(StmtExpr (ExprBinary (ExprGroup <<(ExprBinary a + b)>>) * c))})"},
        });
  check_errors(syntax::parse_block, {{"$(a)", "expected `{` @ 1:2"}});
}

TEST(ParseStmt, Errors) {
  check_errors(syntax::parse_block,
               {
                   {"x", "expected `{` @ 1:1"},
                   {"{ a b }", "expected `;` @ 1:5"},
                   {"{ a() b }", "expected `;` @ 1:7"},
                   {"{ async {} x }", "expected `;` @ 1:12"},
                   {"{ m!() x }", "expected `;` @ 1:8"},
                   {"{ let x = 1 }", "unexpected end of input, expected `;` @ 1:13"},
                   {"{ let x = }", "unexpected end of input, expected expression @ 1:11"},
                   {"{ let = 1; }", "expected pattern @ 1:7"},
                   {"{ let Some(x) = o else x; }", "expected `{` @ 1:24"},
                   {"{ if a {} else }", "unexpected end of input, expected `if` or `{` @ 1:16"},
                   {"{ match x { _ => 1 2 } }", "expected `,` @ 1:20"},
               });
  check_errors(parse_stmt_fn, {{"a b", "expected `;` @ 1:3"}});
}

TEST(ParseStmt, Depth) {
  const std::string deep = "moorage cannot parse code nested more than 128 levels deep";
  TokenStream stream{TokenTree::ident("x", token::call_site)};
  for (int i = 0; i < 300; ++i) {
    stream = TokenStream{TokenTree::group(Delimiter::Brace, stream, token::call_site)};
  }
  Result<Node> result = syntax::parse_all(stream, syntax::parse_block);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text(), deep);
  // Statements follow one another: a long block is no deep one.
  std::string source = "{";
  for (int i = 0; i < 20000; ++i)
    source += " x; if a {}";
  source += " }";
  token::SourceMap spans;
  Result<Node> flat = syntax::parse_all(test::lex(source, spans), syntax::parse_block);
  ASSERT_TRUE(flat.ok()) << flat.error().text();
  EXPECT_EQ(flat->children()[0].children().size(), 40000u);
}

// Statements that need items, types and attributes from the rest of the
// parser.
TEST(ParseStmt, ItemsTypesAttributes) {
  check(
      syntax::parse_block,
      {
          {"{ fn f() {} const X: u8 = 1; const {} }",
           "(Block {(StmtItem (ItemFn (Visibility) (Signature fn f (Generics) () (ReturnType) "
           "(WhereClause)) (Block {}))) (StmtItem (ItemConst (Visibility) const X (Generics) : u8 "
           "= "
           "(ExprLit 1) (WhereClause) ;)) (StmtExpr (ExprConst const (Block {})))})"},
          {"{ unsafe fn g() {} unsafe {} use a::b; }",
           "(Block {(StmtItem (ItemFn (Visibility) (Signature unsafe fn g (Generics) () "
           "(ReturnType) (WhereClause)) (Block {}))) (StmtExpr (ExprUnsafe unsafe (Block {}))) "
           "(StmtItem (ItemVerbatim use a : : b ;))})"},
          {"{ #[cfg(x)] struct S; macro_rules! m {} union U {} }",
           "(Block {(StmtItem (ItemStruct (Attribute # [(Path (PathSegment cfg)) (AttrArgs (x))]) "
           "(Visibility) struct S (Generics) (WhereClause) ;)) (StmtItem (ItemMacro (Path "
           "(PathSegment macro_rules)) ! m {})) (StmtItem (ItemUnion (Visibility) union U "
           "(Generics) (WhereClause) (FieldsNamed {})))})"},
          {"{ static X: u8 = 0; static || 1; const || 2 }",
           "(Block {(StmtItem (ItemStatic (Visibility) static X : u8 = (ExprLit 0) ;)) (StmtExpr "
           "(ExprClosure static | | (ExprLit 1)) ;) (StmtExpr (ExprClosure const | | (ExprLit "
           "2)))})"},
          {"{ $(fn f() {}) x }",
           "(Block {(StmtItem (ItemVerbatim <<(ItemFn (Visibility) (Signature fn f (Generics) () "
           "(ReturnType) (WhereClause)) (Block {}))>>)) (StmtExpr x)})"},
          {"{ let x: T = 1; }", "(Block {(StmtLocal let (PatIdent x) : T = (ExprLit 1) ;)})"},
          {"{ let (a, b): (u8, u8); }",
           "(Block {(StmtLocal let (PatTuple ((PatIdent a) , (PatIdent b))) : (TypeTuple (u8 , "
           "u8)) ;)})"},
          {"{ #![a] #[b] let x = 1; #[c] m!(); #[d] x }",
           "(Block {(Attribute # ! [(Path (PathSegment a)) (AttrArgs)]) (StmtLocal (Attribute # "
           "[(Path (PathSegment b)) (AttrArgs)]) let (PatIdent x) = (ExprLit 1) ;) (StmtMacro "
           "(Attribute # [(Path (PathSegment c)) (AttrArgs)]) (Macro (Path (PathSegment m)) ! ()) "
           ";) (StmtExpr (ExprPath (Attribute # [(Path (PathSegment d)) (AttrArgs)]) (Path "
           "(PathSegment x))))})"},
      });
}

}  // namespace
}  // namespace moorage

/*
 * Checks how a braced block is cut into statements by running the block parser over short Rust
 * sources and comparing the tree with an expected dump, or the failure with an expected message
 * and position. Most cases are table rows handed to shared helpers. The nesting test calls
 * parse_all itself, because it needs the error kind and a child count instead of a dump. In the
 * sources `$(...)` writes an invisible group, which a dump shows as `<<...>>` where the tree keeps
 * it. The tests share no state, so their order does not matter.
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

// Where one statement ends and the next begins.
TEST(ParseStmt, Splitting) {
  // An expression that ends in its own block closes the statement when it comes first, so the next
  // token starts afresh: in `if a {} -1` the `-` negates, and in `{} &&x` the `&&` is two
  // references. A following `.` or `?` carries the expression on instead, and after that operators
  // bind again, so `if a {} else {}.f() + 1` is one sum. A `;` straight after `if a {}` belongs to
  // that statement and makes no StmtEmpty.
  test::check_full_brief_dumps(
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

// The type, the initializer and the `else` block are each optional in a `let`, but the closing `;`
// is not, even when the initializer ends in a block.
TEST(ParseStmt, Locals) {
  // The `if` after `let x =` is an ordinary operand, so its closing brace does not end the
  // statement as it would at the start of one. In `let Some(x) = o else { return; };` the `else`
  // belongs to the StmtLocal, since `o` is no `if` that could claim it.
  test::check_full_brief_dumps(
      syntax::parse_block,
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

// A macro call at the start of a statement is a StmtMacro or the first operand of a StmtExpr, and
// what follows the call decides which.
TEST(ParseStmt, Macros) {
  // With braces the call ends the statement unless `.` or `?` follows, so `m!{} - 1` gives a macro
  // and then a negated 1. With parentheses a binary operator also continues it, so `m!(x) + 1` is
  // a single ExprBinary. `a != b` guards the lookahead: a name followed by `!` is no macro call
  // when the `!` is the first half of `!=`.
  test::check_full_brief_dumps(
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

// Invisible groups keep the precedence of what a macro substituted, so the parser has to look into
// them without losing their boundary.
TEST(ParseStmt, InvisibleGroups) {
  // `$(a + b) * c` multiplies the whole sum although no parentheses are written; dropping the
  // group would turn it into `a + (b * c)`. `$({}) x` shows that a block inside a group still ends
  // its statement, so no `;` is needed before `x`.
  test::check_full_brief_dumps(
      syntax::parse_block,
      {
          // A block is read through its group.
          {"$({ a })", "(Block {(StmtExpr a)})"},
          {"{ $(x) }", "(Block {(StmtExpr (ExprGroup <<x>>))})"},
          {"{ $({}) x }",
           "(Block {(StmtExpr (ExprGroup <<(ExprBlock (Block {}))>>)) (StmtExpr x)})"},
          {"{ $(a + b) * c }",
           "(Block {(StmtExpr (ExprBinary (ExprGroup <<(ExprBinary a + b)>>) * c))})"},
      });
  // The missing brace is reported at `a`, column 3, inside the group, because the parser had
  // already looked through the group for a block.
  test::check_full_errors(syntax::parse_block, {{"$(a)", "expected `{` @ 1:3"}});
}

// These pin the position as well as the text of each message, as the position decides which token
// the user is shown.
TEST(ParseStmt, Errors) {
  // When the tokens of a block run out, the error points at its closing brace: `{ let x = 1 }`
  // fails at column 13, where the `}` stands. Otherwise it points at the first token that does not
  // fit. `async {} x` needs a `;` although it ends in a brace, because `async {}` does not close a
  // statement by itself the way `if a {}` does.
  test::check_full_errors(
      syntax::parse_block,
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
  // The parser for a single statement asks for the `;` too, with no block around it: `a` is
  // complete, and `b` at column 3 may not follow it directly.
  test::check_full_errors(syntax::parse_stmt, {{"a b", "expected `;` @ 1:3"}});
}

// A block in a block counts one level; statements that follow one another
// count none.
TEST(ParseStmt, Depth) {
  // One depth that must parse and one well past the limit; the exact limit between them is left
  // open.
  for (const int depth : {256, 600}) {
    // The innermost content is the lone expression `x`, so every level above it is a block holding
    // a single statement.
    TokenStream stream{TokenTree::ident("x", token::call_site)};
    for (int i = 0; i < depth; ++i) {
      // Each pass wraps all that was built so far, so after `depth` passes there are exactly
      // `depth` braces around `x`.
      stream = TokenStream{TokenTree::group(Delimiter::Brace, stream, token::call_site)};
    }
    Result<Node> result = syntax::parse_all(stream, syntax::parse_block, syntax::full_grammar());
    // True is expected for 256 alone, and the depth is printed to tell the two passes apart.
    EXPECT_EQ(result.ok(), depth == 256) << depth;
    if (!result.ok()) {
      // The kind matters because a plain syntax error would also make the parse fail and hide a
      // missing depth check.
      EXPECT_EQ(result.error().kind(), token::Error::Kind::TooDeep);
    }
  }
  std::string source = "{";
  // Each round adds two statements, one closed by `;` and one by its block, so both ways of going
  // on to the next statement are covered.
  for (int i = 0; i < 20000; ++i)
    source += " x; if a {}";
  source += " }";
  token::SourceMap spans;
  Result<Node> flat = syntax::parse_all(test::lex(test::str(source), spans), syntax::parse_block,
                                        syntax::full_grammar());
  // This has to be an ASSERT, since the next check reads the tree, which exists only on success.
  ASSERT_TRUE(flat.ok()) << flat.error().text();
  // The first child of the Block is its brace group, and the statements are the children of that:
  // 20000 rounds of two make 40000. A depth counter that was not lowered again after each
  // statement would have failed long before.
  EXPECT_EQ(flat->children()[0].children().size(), 40000u);
}

// Statements that need items, types and attributes from the rest of the
// parser.
TEST(ParseStmt, ItemsTypesAttributes) {
  // Several keywords open both items and expressions, and the token after them decides: `const X`
  // is an item but `const {}` and `const ||` are expressions, and `unsafe fn` and `static X`
  // differ from `unsafe {}` and `static ||` in the same way. Inner attributes such as `#![a]`
  // become children of the block itself, ahead of its statements, while outer ones attach to the
  // node that follows. The attribute on `x` also makes the brief dump spell out the ExprPath it
  // otherwise shortens to a name.
  test::check_full_brief_dumps(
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
          // An item is read through its group.
          {"{ $(fn f() {}) x }",
           "(Block {(StmtItem (ItemFn (Visibility) (Signature fn f (Generics) () (ReturnType) "
           "(WhereClause)) (Block {}))) (StmtExpr x)})"},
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

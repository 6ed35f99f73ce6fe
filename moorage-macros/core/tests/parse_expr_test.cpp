/*
 * Pins down how Rust expressions parse under the full grammar, by comparing the tree's text dump,
 * or the error's text and position, with a literal. Most tests are tables of source and expected
 * text handed to the shared check helpers, while the depth test builds its own input and calls
 * `parse_all` itself because it needs the error's kind. In a dump each node is a parenthesized
 * list that starts with its kind, so the placing of the parentheses states precedence and
 * associativity. The brief form shortens a one-segment path expression or type without attributes
 * to its bare name, so `a` stands for a whole `ExprPath`.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// The operator in the outermost node is the one that binds loosest. Comparisons bind looser than
// the bit operators, unlike in C: `a | b == c` compares `a | b` with `c`. Arithmetic chains lean
// left, so `a - b - c` is `(a - b) - c`, while assignments lean right, so `a = b = c` assigns `b =
// c` to `a`.
TEST(ParseExpr, Precedence) {
  // Operators are dumped one character at a time, so `<<=` shows as `< < =`; compound assignments
  // are `ExprBinary` and only a plain `=` is `ExprAssign`. Ranges sit between `||` and `=`: `a +
  // 1..b || c` has `b || c` as its end, and `a = b..c` assigns the range. `&&x` in operand
  // position splits into two references, while after an operand `&&` is the logical operator.
  // `&raw` alone borrows a variable called `raw`; it takes `const` or `mut` after it to form a raw
  // address.
  test::check_full_brief_dumps(
      syntax::parse_expr,
      {
          {"a + b * c", "(ExprBinary a + (ExprBinary b * c))"},
          {"a * b + c", "(ExprBinary (ExprBinary a * b) + c)"},
          {"a - b - c", "(ExprBinary (ExprBinary a - b) - c)"},
          {"a / b % c", "(ExprBinary (ExprBinary a / b) % c)"},
          {"a << b + c", "(ExprBinary a < < (ExprBinary b + c))"},
          {"a & b | c ^ d", "(ExprBinary (ExprBinary a & b) | (ExprBinary c ^ d))"},
          {"a | b == c", "(ExprBinary (ExprBinary a | b) = = c)"},
          {"a == b && c != d", "(ExprBinary (ExprBinary a = = b) & & (ExprBinary c ! = d))"},
          {"a && b || c", "(ExprBinary (ExprBinary a & & b) | | c)"},
          {"a || b && c", "(ExprBinary a | | (ExprBinary b & & c))"},
          {"a <= b", "(ExprBinary a < = b)"},
          {"a >> b >= c", "(ExprBinary (ExprBinary a > > b) > = c)"},
          {"a < -b", "(ExprBinary a < (ExprUnary - b))"},
          {"a = b = c", "(ExprAssign a = (ExprAssign b = c))"},
          {"a += b -= c", "(ExprBinary a + = (ExprBinary b - = c))"},
          {"a <<= b >>= c", "(ExprBinary a < < = (ExprBinary b > > = c))"},
          {"a = b || c", "(ExprAssign a = (ExprBinary b | | c))"},
          {"-a.b()", "(ExprUnary - (ExprMethodCall a . b ()))"},
          {"-a?", "(ExprUnary - (ExprTry a ?))"},
          {"!*x", "(ExprUnary ! (ExprUnary * x))"},
          {"&&x", "(ExprReference & (ExprReference & x))"},
          {"&mut x.y", "(ExprReference & mut (ExprField x . y))"},
          {"a & &b", "(ExprBinary a & (ExprReference & b))"},
          {"a && &b", "(ExprBinary a & & (ExprReference & b))"},
          {"&raw const x", "(ExprRawAddr & raw const x)"},
          {"&raw mut x", "(ExprRawAddr & raw mut x)"},
          {"&raw", "(ExprReference & raw)"},
          {"a..b", "(ExprRange a . . b)"},
          {"..", "(ExprRange . .)"},
          {"a..", "(ExprRange a . .)"},
          {"..b", "(ExprRange . . b)"},
          {"a..=b", "(ExprRange a . . = b)"},
          {"a + 1..b || c", "(ExprRange (ExprBinary a + (ExprLit 1)) . . (ExprBinary b | | c))"},
          {"a = b..c", "(ExprAssign a = (ExprRange b . . c))"},
          {"x = || y = z", "(ExprAssign x = (ExprClosure | | (ExprAssign y = z)))"},
          {"|| a + b", "(ExprClosure | | (ExprBinary a + b))"},
          {"a + || b", "(ExprBinary a + (ExprClosure | | b))"},
          {"return a + b", "(ExprReturn return (ExprBinary a + b))"},
      });
}

// Postfix forms wrap whatever stands to their left, so the last one written is the outermost node:
// `f(a, b,)(c)` calls the result of the first call, and `x.await?` applies `?` to the awaited
// value. Trailing commas stay in the dump.
TEST(ParseExpr, Postfix) {
  // `x.0.1` gives one `ExprField` whose member is `0.1`, not two nested fields, because the
  // characters after the first dot lex as a single float literal. Code that walks tuple fields has
  // to expect such a member. A raw identifier keeps its `r#`, and `.await` has a node kind of its
  // own.
  test::check_full_brief_dumps(syntax::parse_expr,
                               {
                                   {"f()", "(ExprCall f ())"},
                                   {"f(a, b,)(c)", "(ExprCall (ExprCall f (a , b ,)) (c))"},
                                   {"a[i][j]", "(ExprIndex (ExprIndex a [i]) [j])"},
                                   {"x?.y", "(ExprField (ExprTry x ?) . y)"},
                                   {"x.0", "(ExprField x . 0)"},
                                   {"x.0.1", "(ExprField x . 0.1)"},
                                   {"x.await?", "(ExprTry (ExprAwait x . await) ?)"},
                                   {"x.f(a).g", "(ExprField (ExprMethodCall x . f (a)) . g)"},
                                   {"x.r#type", "(ExprField x . r#type)"},
                               });
}

// Covers the forms that can start an operand. A comma is what makes a tuple: `(a)` is `ExprParen`,
// `(a,)` and `()` are `ExprTuple`. The arguments of a macro call are kept as unparsed tokens, so
// `m!(a, b)` shows its group just as written.
TEST(ParseExpr, Primaries) {
  // Several rows guard a decision on where a form ends. A `let` condition stops before `&&`, so
  // `if let Some(x) = a && b` joins the `let` and `b`, yet it takes in a comparison, as in `let A
  // | B = c == d`. A match arm with a block body needs no comma, but `{}.f()` goes on as a method
  // call on the block. `for x in 0.. {}` leaves the braces to the loop, and `return` or `break`
  // before a comma has no operand.
  test::check_full_brief_dumps(
      syntax::parse_expr,
      {
          {"1", "(ExprLit 1)"},
          {"\"s\"", "(ExprLit \"s\")"},
          {"true", "(ExprLit true)"},
          {"_", "(ExprInfer _)"},
          {"(a, _) = t", "(ExprAssign (ExprTuple (a , (ExprInfer _))) = t)"},
          {"a::b", "(ExprPath (Path (PathSegment a) : : (PathSegment b)))"},
          {"self", "self"},
          {"()", "(ExprTuple ())"},
          {"(a)", "(ExprParen (a))"},
          {"(a,)", "(ExprTuple (a ,))"},
          {"(a, b)", "(ExprTuple (a , b))"},
          {"[]", "(ExprArray [])"},
          {"[a, b,]", "(ExprArray [a , b ,])"},
          {"[0; n]", "(ExprRepeat [(ExprLit 0) ; n])"},
          {"S { a, b: 1, ..base }",
           "(ExprStruct (Path (PathSegment S)) {(FieldValue a) , (FieldValue b : (ExprLit 1)) "
           ", . . base})"},
          {"S { .. }", "(ExprStruct (Path (PathSegment S)) {. .})"},
          {"S {}", "(ExprStruct (Path (PathSegment S)) {})"},
          {"T { 0: x, }", "(ExprStruct (Path (PathSegment T)) {(FieldValue 0 : x) ,})"},
          {"m!(a, b)", "(ExprMacro (Macro (Path (PathSegment m)) ! (a, b)))"},
          {"m![1] + 1",
           "(ExprBinary (ExprMacro (Macro (Path (PathSegment m)) ! [1])) + (ExprLit 1))"},
          {"a != b", "(ExprBinary a ! = b)"},
          {"{ a }", "(ExprBlock (Block {(StmtExpr a)}))"},
          {"unsafe { a }", "(ExprUnsafe unsafe (Block {(StmtExpr a)}))"},
          {"async {}", "(ExprAsync async (Block {}))"},
          {"async move {}", "(ExprAsync async move (Block {}))"},
          {"const {}", "(ExprConst const (Block {}))"},
          {"try {}", "(ExprTryBlock try (Block {}))"},
          {"'a: {}", "(ExprBlock (Label (Lifetime ' a) :) (Block {}))"},
          {"loop {}", "(ExprLoop loop (Block {}))"},
          {"'a: loop { break 'a x; }",
           "(ExprLoop (Label (Lifetime ' a) :) loop (Block {(StmtExpr (ExprBreak break (Lifetime ' "
           "a) x) ;)}))"},
          {"while a {}", "(ExprWhile while a (Block {}))"},
          {"'w: while let Some(x) = it.next() {}",
           "(ExprWhile (Label (Lifetime ' w) :) while (ExprLet let (PatTupleStruct (Path "
           "(PathSegment Some)) ((PatIdent x))) = (ExprMethodCall it . next ())) (Block {}))"},
          {"for x in 0..n {}",
           "(ExprForLoop for (PatIdent x) in (ExprRange (ExprLit 0) . . n) (Block {}))"},
          {"for (a, b) in t {}",
           "(ExprForLoop for (PatTuple ((PatIdent a) , (PatIdent b))) in t (Block {}))"},
          {"for x in 0.. {}",
           "(ExprForLoop for (PatIdent x) in (ExprRange (ExprLit 0) . .) (Block {}))"},
          {"if a {}", "(ExprIf if a (Block {}))"},
          {"if a {} else if b {} else { c }",
           "(ExprIf if a (Block {}) else (ExprIf if b (Block {}) else (Block {(StmtExpr c)})))"},
          {"if let Some(x) = a && b {}",
           "(ExprIf if (ExprBinary (ExprLet let (PatTupleStruct (Path (PathSegment Some)) "
           "((PatIdent x))) = a) & & b) (Block {}))"},
          {"if a && let A | B = c == d {}",
           "(ExprIf if (ExprBinary a & & (ExprLet let (PatOr (PatIdent A) | (PatIdent B)) = "
           "(ExprBinary c = = d))) (Block {}))"},
          {"match x {}", "(ExprMatch match x {})"},
          {"match x { A => 1, B | C if c => {} _ => d }",
           "(ExprMatch match x {(Arm (PatIdent A) = > (ExprLit 1) ,) (Arm (PatOr (PatIdent B) | "
           "(PatIdent C)) if c = > (ExprBlock (Block {}))) (Arm (PatWild _) = > d)})"},
          {"match x { _ => if a {} else {} _ => loop {}, }",
           "(ExprMatch match x {(Arm (PatWild _) = > (ExprIf if a (Block {}) else (Block {}))) "
           "(Arm (PatWild _) = > (ExprLoop loop (Block {})) ,)})"},
          {"match x { _ => {}.f(), _ => m!{} }",
           "(ExprMatch match x {(Arm (PatWild _) = > (ExprMethodCall (ExprBlock (Block {})) . f "
           "()) ,) (Arm (PatWild _) = > (ExprMacro (Macro (Path (PathSegment m)) ! {})))})"},
          {"|a, b| a",
           "(ExprClosure | (ClosureParam (PatIdent a)) , (ClosureParam (PatIdent b)) | a)"},
          {"| | a", "(ExprClosure | | a)"},
          {"move |(a, b)| a",
           "(ExprClosure move | (ClosureParam (PatTuple ((PatIdent a) , (PatIdent b)))) | a)"},
          {"async move |x| x", "(ExprClosure async move | (ClosureParam (PatIdent x)) | x)"},
          {"static || x", "(ExprClosure static | | x)"},
          {"|x| |y| x",
           "(ExprClosure | (ClosureParam (PatIdent x)) | (ExprClosure | (ClosureParam "
           "(PatIdent y)) | x))"},
          {"return", "(ExprReturn return)"},
          {"break", "(ExprBreak break)"},
          {"continue 'a", "(ExprContinue continue (Lifetime ' a))"},
          {"yield x", "(ExprYield yield x)"},
          {"(return, break)", "(ExprTuple ((ExprReturn return) , (ExprBreak break)))"},
      });
}

// A path followed by `{` is no struct literal where a block follows; any
// group lifts the restriction.
TEST(ParseExpr, StructLiteralRestriction) {
  // The rows go through `parse_stmt`, which wraps each dump in `StmtExpr`. If `S {}` were taken as
  // a literal in `if x == S {}`, the `if` would be left without a body. The restriction has to
  // reach through operators, so it also holds for the right side of `==` and the end of `a..b`. It
  // does not touch patterns: in `if let S { a } = b {}` the first braces belong to the struct
  // pattern and the last ones to the body.
  test::check_full_brief_dumps(
      syntax::parse_stmt,
      {
          {"if x == S {}", "(StmtExpr (ExprIf if (ExprBinary x = = S) (Block {})))"},
          {"match S {}", "(StmtExpr (ExprMatch match S {}))"},
          {"while a..b {}", "(StmtExpr (ExprWhile while (ExprRange a . . b) (Block {})))"},
          {"for x in S {}", "(StmtExpr (ExprForLoop for (PatIdent x) in S (Block {})))"},
          {"if (S {}) {}",
           "(StmtExpr (ExprIf if (ExprParen ((ExprStruct (Path (PathSegment S)) {}))) (Block "
           "{})))"},
          {"if f(S {}) {}",
           "(StmtExpr (ExprIf if (ExprCall f ((ExprStruct (Path (PathSegment S)) {}))) (Block "
           "{})))"},
          {"if x == [S {}] {}",
           "(StmtExpr (ExprIf if (ExprBinary x = = (ExprArray [(ExprStruct (Path (PathSegment "
           "S)) {})])) (Block {})))"},
          {"if let S { a } = b {}",
           "(StmtExpr (ExprIf if (ExprLet let (PatStruct (Path (PathSegment S)) {(FieldPat a)}) "
           "= b) (Block {})))"},
      });
  // Here the input stops where a block would otherwise follow, so an open range such as `a..` has
  // to accept the end of input as well as a `{` as the sign that it has no end operand.
  test::check_full_brief_dumps(syntax::parse_expr_no_struct,
                               {{"S", "S"}, {"a..", "(ExprRange a . .)"}});
}

// In these sources `$(...)` writes a group with no visible delimiters, which the dump shows as
// `<<...>>`. Such a group holds its contents together as one operand: `$(a + b) * 2` multiplies
// the sum, where the bare tokens would multiply only `b`. When the contents are not one whole
// expression the parser goes on inside the group, which is why `1 + $(a b)` complains about the
// `b` at column 9.
TEST(ParseExpr, InvisibleGroups) {
  // Nested groups keep both layers, so `$($(x))` is an `ExprGroup` inside an `ExprGroup`. Postfix
  // and prefix operators attach outside the group, as in `$(a).f()` and `-$(1)`.
  test::check_full_brief_dumps(
      syntax::parse_expr,
      {
          {"$(a + b) * 2", "(ExprBinary (ExprGroup <<(ExprBinary a + b)>>) * (ExprLit 2))"},
          {"$(a).f()", "(ExprMethodCall (ExprGroup <<a>>) . f ())"},
          {"-$(1)", "(ExprUnary - (ExprGroup <<(ExprLit 1)>>))"},
          {"$($(x))", "(ExprGroup <<(ExprGroup <<x>>)>>)"},
      });
  // A block is read through its group: only a whole expression keeps one.
  test::check_full_brief_dumps(
      syntax::parse_stmt,
      {{"if $(a) $({}) else {}",
        "(StmtExpr (ExprIf if (ExprGroup <<a>>) (Block {}) else (Block {})))"}});
  // A group that is no whole expression is read through.
  test::check_full_errors(syntax::parse_expr,
                          {
                              {"1 + $(a b)", "unexpected token @ 1:9"},
                              {"$()", "unexpected end of input, expected expression @ call site"},
                          });
}

// An error found at a token carries that token's line and column. When the input runs out inside a
// group the position is that of the closing delimiter, so `(a +)` reports column 5; when it runs
// out at the top level there is no token to point at and the position is the call site, as for `a
// +`.
TEST(ParseExpr, Errors) {
  // Chained comparisons are reported at the second operator, even with other operators between: `a
  // < b + c > d` points at the `>` in column 11. A `let` is refused outside a condition, and
  // parentheses end the condition's permission, so `if (let x = y) {}` fails at column 5. A
  // numbered field needs its `:`, as in `S { 0 }`, while a named one may stand alone as shorthand.
  // Ranges do not chain: in `a..b..c` the second `..` is left over.
  test::check_full_errors(
      syntax::parse_expr,
      {
          {"a < b < c", "comparison operators cannot be chained @ 1:7"},
          {"a == b != c", "comparison operators cannot be chained @ 1:8"},
          {"a < b + c > d", "comparison operators cannot be chained @ 1:11"},
          {"(a +)", "unexpected end of input, expected expression @ 1:5", true},
          {"(f(a, b +))", "unexpected end of input, expected expression @ 1:10", true},
          {"(a..=)", "unexpected end of input, expected expression @ 1:6", true},
          {"(x.)", "unexpected end of input, expected identifier or integer @ 1:4", true},
          {"(match x)", "unexpected end of input, expected `{` @ 1:9", true},
          {"(if a {} else)", "unexpected end of input, expected `if` or `{` @ 1:14", true},
          {"(|a|)", "unexpected end of input, expected expression @ 1:5", true},
          {"else", "expected expression @ 1:1"},
          {"a +", "unexpected end of input, expected expression @ call site"},
          {"let x = y", "expected expression, found `let` statement @ 1:1"},
          {"a && let x = y", "expected expression, found `let` statement @ 1:6"},
          {"if (let x = y) {}", "expected expression, found `let` statement @ 1:5"},
          {"if let x y {}", "expected `=` @ 1:10"},
          {"(a b)", "expected `,` @ 1:4"},
          {"f(a b)", "expected `,` @ 1:5"},
          {"[a; b; c]", "unexpected token @ 1:6"},
          {"x[a, b]", "unexpected token @ 1:4"},
          {"S { 0 }", "unexpected end of input, expected `:` @ 1:7"},
          {"S { a b }", "expected `,` @ 1:7"},
          {"S { ..a, }", "unexpected token @ 1:8"},
          {"'a: x", "expected one of: `loop`, `while`, `for`, `{` @ 1:5"},
          {"if a {} else x", "expected `if` or `{` @ 1:14"},
          {"if a b", "expected `{` @ 1:6"},
          {"|a b| a", "expected `,` or `|` @ 1:4"},
          {"for x y {}", "expected `in` @ 1:7"},
          {"match x { A 1 }", "expected `=>` @ 1:13"},
          {"match x { A => 1 B => 2 }", "expected `,` @ 1:18"},
          {"match x { A => }", "unexpected end of input, expected expression @ 1:16"},
          {"a..b..c", "unexpected token @ 1:5"},
          {"x.f::<T>", "unexpected end of input, expected `(` @ call site"},
      });
}

// Returns `count` copies of `piece` end to end, or an empty string if either is empty or zero.
std::string repeat(std::string_view piece, std::size_t count) {
  std::string out;
  // The final size is known up front, so the largest input, 100000 copies of the 13 characters of
  // ` else if a {}`, grows to 1.3 million characters without reallocating on the way.
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i)
    out += piece;
  return out;
}

// `depth` groups around `x`, built by hand: the lexer refuses to nest as
// deep as the compiler may.
TokenStream nested_groups(Delimiter delimiter, std::size_t depth) {
  // The innermost content is the single identifier `x`, which is also the whole result when
  // `depth` is 0. These tokens come from no source text, so they all carry the call site as their
  // span.
  TokenStream stream{TokenTree::ident("x", token::call_site)};
  for (std::size_t i = 0; i < depth; ++i) {
    // Each round wraps everything built so far, so the group added last is the outermost. The
    // result is a stream of one token tree, ready to be wrapped again.
    stream = TokenStream{TokenTree::group(delimiter, stream, token::call_site)};
  }
  return stream;
}

// An expression in an expression counts one level: 256 of them parse, and
// input nested past the limit is an error of kind TooDeep, never a stack
// overflow: prefix operators, groups, closures, ranges, assignments and
// chains that build deep trees.
TEST(ParseExpr, DeepNesting) {
  struct DeepCase {
    std::string source;
    // When false, the parse must fail with kind `TooDeep`; another error would not do.
    bool ok;
  };
  // Nested forms and chains are held to different depths. Nested forms are tried at 256, which
  // must pass, and at 5000 or more, which must not. Chains such as `a + a + a`, `.f()` or `else
  // if` pass with 2000 links, so a link does not cost a full nesting level, but 100000 links are
  // refused all the same, since the tree they build is as deep as the chain is long. The innermost
  // `..` and `return` have no operand, so those rows need no closing `x`.
  const std::vector<DeepCase> cases = {
      {repeat("!", 256) + "x", true},
      {repeat("!", 100000) + "x", false},
      {repeat("-", 100000) + "x", false},
      {repeat("&", 256) + "x", true},
      {repeat("&", 100000) + "x", false},
      {repeat("|x| ", 256) + "x", true},
      {repeat("|x| ", 5000) + "x", false},
      {repeat("a = ", 256) + "b", true},
      {repeat("a = ", 5000) + "b", false},
      {repeat(".. ", 256), true},
      {repeat(".. ", 5000), false},
      {repeat("return ", 256), true},
      {repeat("return ", 5000), false},
      {repeat("if a { ", 256) + "x" + repeat(" }", 256), true},
      {repeat("match x { _ => ", 256) + "x" + repeat(" }", 256), true},
      {"a" + repeat(" + a", 2000), true},
      {"a" + repeat(".f()", 2000), true},
      {"a" + repeat(" + a", 100000), false},
      {"a" + repeat(".f()", 100000), false},
      {"a" + repeat("?", 100000), false},
      {"if a {}" + repeat(" else if a {}", 2000), true},
      {"if a {}" + repeat(" else if a {}", 100000), false},
  };
  for (const DeepCase& c : cases) {
    token::SourceMap spans;
    const TokenStream tokens = test::lex(test::str(c.source), spans);
    Result<Node> result = syntax::parse_all(tokens, syntax::parse_expr, syntax::full_grammar());
    // Only the first 40 characters go into the message, because some sources run to over a
    // million; a shorter source is printed whole.
    EXPECT_EQ(result.ok(), c.ok) << c.source.substr(0, 40);
    // The error is read only when a failure was both expected and seen. If the outcome is the
    // wrong one, the line above has already recorded it and the loop moves on to the next source.
    if (!c.ok && !result.ok()) {
      EXPECT_EQ(result.error().kind(), token::Error::Kind::TooDeep) << c.source.substr(0, 40);
    }
  }
  // The same depths hold for all four delimiters: parentheses nest as `ExprParen`, brackets as
  // arrays, braces as blocks, and invisible groups count as levels too although they print
  // nothing.
  for (Delimiter delimiter :
       {Delimiter::Parenthesis, Delimiter::Bracket, Delimiter::Brace, Delimiter::None}) {
    EXPECT_TRUE(
        syntax::parse_all(nested_groups(delimiter, 256), syntax::parse_expr, syntax::full_grammar())
            .ok());
    // 600 is well past the 256 that pass, so this row stays valid if the exact limit moves a
    // little between the two.
    Result<Node> result = syntax::parse_all(nested_groups(delimiter, 600), syntax::parse_expr,
                                            syntax::full_grammar());
    // Leaves the test if the parse succeeded, since the next line reads an error that would not be
    // there.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), token::Error::Kind::TooDeep);
  }
}

// Forms that need types, generics, attributes or binders from the rest of
// the parser.
TEST(ParseExpr, WithTypesAndAttributes) {
  // `as` binds tighter than `+` but looser than the prefix operators: `a + b as T` casts `b`, `-a
  // as T` casts `-a`. An outer attribute belongs to the operand with its prefix and postfix
  // operators, not to the binary expression around it, so in `#[a] x.f() + y` it lands on the
  // method call. In `match x { #![a] #[b] _ => 1 }` the inner attribute becomes a child of the
  // braces and the outer one a child of the arm. A closure with a return type has a block as its
  // body.
  test::check_full_brief_dumps(
      syntax::parse_expr,
      {
          {"a as T", "(ExprCast a as T)"},
          {"&a as T", "(ExprCast (ExprReference & a) as T)"},
          {"-a as T", "(ExprCast (ExprUnary - a) as T)"},
          {"a + b as T", "(ExprBinary a + (ExprCast b as T))"},
          {"a as T as U", "(ExprCast (ExprCast a as T) as U)"},
          {"a as *const T", "(ExprCast a as (TypePtr * const T))"},
          {"x.f::<T>()", "(ExprMethodCall x . f (AngleBracketedArgs : : < (GenericArg T) >) ())"},
          {"f::<T>(x)",
           "(ExprCall (ExprPath (Path (PathSegment f (AngleBracketedArgs : : < (GenericArg T) "
           ">)))) (x))"},
          {"<T as U>::f",
           "(ExprPath (QSelf < T as (Path (PathSegment U)) >) (Path : : (PathSegment f)))"},
          {"|a: T, b| a",
           "(ExprClosure | (ClosureParam (PatIdent a) : T) , (ClosureParam "
           "(PatIdent b)) | a)"},
          {"|| -> R { a }", "(ExprClosure | | (ReturnType - > R) (Block {(StmtExpr a)}))"},
          {"for<'a> |x: &'a T| x",
           "(ExprClosure (BoundLifetimes for < (LifetimeParam (Lifetime ' a)) >) | "
           "(ClosureParam (PatIdent x) : (TypeReference & (Lifetime ' a) T)) | x)"},
          {"#[a] x",
           "(ExprPath (Attribute # [(Path (PathSegment a)) (AttrArgs)]) (Path "
           "(PathSegment x)))"},
          {"#[a] x.f() + y",
           "(ExprBinary (ExprMethodCall (Attribute # [(Path (PathSegment a)) (AttrArgs)]) x . f "
           "()) + y)"},
          {"#[a] -x", "(ExprUnary (Attribute # [(Path (PathSegment a)) (AttrArgs)]) - x)"},
          {"#[a] ..b", "(ExprRange (Attribute # [(Path (PathSegment a)) (AttrArgs)]) . . b)"},
          {"S { #[a] b }",
           "(ExprStruct (Path (PathSegment S)) {(FieldValue (Attribute # [(Path (PathSegment a)) "
           "(AttrArgs)]) b)})"},
          {"match x { #![a] #[b] _ => 1 }",
           "(ExprMatch match x {(Attribute # ! [(Path (PathSegment a)) (AttrArgs)]) (Arm "
           "(Attribute # [(Path (PathSegment b)) (AttrArgs)]) (PatWild _) = > (ExprLit 1))})"},
      });
}

}  // namespace
}  // namespace moorage

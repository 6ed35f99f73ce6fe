// Generic parameters, where clauses and bounds.

#include <gtest/gtest.h>

#include <string>

#include "syntax/full/parse_full.h"
#include "syntax/parse.h"
#include "tests/full_support.h"

namespace moorage::syntax {
namespace {

using test::DumpCase;
using test::ErrorCase;

using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

// Empty input is no error: it gives a `Generics` node without children, so an item always has this
// node in its place, whether or not it declares parameters. `<>` differs from it only by the two
// angle brackets kept in the dump.
TEST(ParseGenerics, Parameters) {
  // Optional punctuation survives, such as the `+` after `'d: 'a` and the bare colon of `T:`. The
  // bounds of `T: Clone + 'a = u8` stop at the `=`, which starts the default, while the `=` in
  // `Iterator<Item = u8>` lies inside the angle brackets and names an associated type. A const
  // default that is a lone name, as in `C: u8 = N`, is stored as a `TypePath`, since its tokens
  // look the same as a type's; literals and `-1` are stored as expressions.
  const DumpCase cases[] = {
      {"", "(Generics)"},
      {"<>", "(Generics < >)"},
      {"<'a, 'b: 'a + 'c, 'd: 'a +, T>",
       "(Generics < (LifetimeParam (Lifetime ' a)) , (LifetimeParam (Lifetime ' b) : (Lifetime "
       "' a) + (Lifetime ' c)) , (LifetimeParam (Lifetime ' d) : (Lifetime ' a) +) , (TypeParam "
       "T) >)"},
      {"<'a:>", "(Generics < (LifetimeParam (Lifetime ' a) :) >)"},
      {"<T: Clone + 'a = u8,>",
       "(Generics < (TypeParam T : (Bound (Path (PathSegment Clone))) + (Bound (Lifetime ' a)) "
       "= (TypePath (Path (PathSegment u8)))) , >)"},
      {"<T:, U: ?Sized, V = ()>",
       "(Generics < (TypeParam T :) , (TypeParam U : (Bound ? (Path (PathSegment Sized)))) , "
       "(TypeParam V = (TypeTuple ())) >)"},
      {"<T: Iterator<Item = u8>>",
       "(Generics < (TypeParam T : (Bound (Path (PathSegment Iterator (AngleBracketedArgs < "
       "(GenericArg Item = (TypePath (Path (PathSegment u8)))) >))))) >)"},
      {"<#[may_dangle] T, #[cfg(x)] 'a, #[a] const N: u8>",
       "(Generics < (TypeParam (Attribute # [(Path (PathSegment may_dangle)) (AttrArgs)]) T) , "
       "(LifetimeParam (Attribute # [(Path (PathSegment cfg)) (AttrArgs (x))]) (Lifetime ' a)) "
       ", (ConstParam (Attribute # [(Path (PathSegment a)) (AttrArgs)]) const N : (TypePath "
       "(Path (PathSegment u8)))) >)"},
      {"<r#T, $('a)>", "(Generics < (TypeParam r#T) , (LifetimeParam (Lifetime ' a)) >)"},
      {"<const N: usize = 3, const M: i8 = -1, const B: bool = true, const C: u8 = N>",
       "(Generics < (ConstParam const N : (TypePath (Path (PathSegment usize))) = (ExprLit 3)) "
       ", (ConstParam const M : (TypePath (Path (PathSegment i8))) = (ExprUnary - (ExprLit 1))) "
       ", (ConstParam const B : (TypePath (Path (PathSegment bool))) = (ExprLit true)) , "
       "(ConstParam const C : (TypePath (Path (PathSegment u8))) = (TypePath (Path (PathSegment "
       "N)))) >)"},
  };
  test::check_full_dumps(parse_generics, cases);
}

// Braces settle that a const default is an expression: `M` inside `{ M }` becomes an `ExprPath` in
// a block, where a bare name would be kept as a type.
TEST(ParseGenerics, ConstDefaultBlocks) {
  const DumpCase cases[] = {
      {"<const N: usize = { M }>",
       "(Generics < (ConstParam const N : (TypePath (Path (PathSegment usize))) = (ExprBlock "
       "(Block {(StmtExpr (ExprPath (Path (PathSegment M))))}))) >)"},
  };
  test::check_full_dumps(parse_generics, cases);
}

// Without a `where` the clause is an empty node, and `where` with no predicates is a node that
// holds just the keyword. Printing the tree back needs that difference.
TEST(ParseGenerics, WhereClauses) {
  // Each dump shows the clause first and then the tokens it left alone, which proves where it
  // stopped: before `{`, `;` or `=`. A trailing comma, as after `U:,`, is part of the clause.
  // Lifetime predicates list plain lifetimes after the colon, while type predicates wrap each
  // entry in a `Bound`.
  const DumpCase cases[] = {
      {"", "(Verbatim (WhereClause))"},
      {"{}", "(Verbatim (WhereClause) {})"},
      {"where {}", "(Verbatim (WhereClause where) {})"},
      {"where T: Clone, 'a: 'b + 'c, for<'x> F: Fn(&'x u8) -> bool, U:, {}",
       "(Verbatim (WhereClause where (WherePredicate (TypePath (Path (PathSegment T))) : (Bound "
       "(Path (PathSegment Clone)))) , (WherePredicate (Lifetime ' a) : (Lifetime ' b) + "
       "(Lifetime ' c)) , (WherePredicate (BoundLifetimes for < (LifetimeParam (Lifetime ' x)) "
       ">) (TypePath (Path (PathSegment F))) : (Bound (Path (PathSegment Fn (ParenthesizedArgs "
       "((TypeReference & (Lifetime ' x) (TypePath (Path (PathSegment u8))))) (ReturnType - > "
       "(TypePath (Path (PathSegment bool))))))))) , (WherePredicate (TypePath (Path "
       "(PathSegment U))) :) ,) {})"},
      {"where T: A;",
       "(Verbatim (WhereClause where (WherePredicate (TypePath (Path (PathSegment "
       "T))) : (Bound (Path (PathSegment A))))) ;)"},
      {"where T: A = u8",
       "(Verbatim (WhereClause where (WherePredicate (TypePath (Path (PathSegment T))) : (Bound "
       "(Path (PathSegment A))))) = u8)"},
      {"where Self: Sized, <T as A>::B: C, [T]: D, (T, U): E, T::Item: Copy",
       "(Verbatim (WhereClause where (WherePredicate (TypePath (Path (PathSegment Self))) : "
       "(Bound (Path (PathSegment Sized)))) , (WherePredicate (TypePath (QSelf < (TypePath (Path "
       "(PathSegment T))) as (Path (PathSegment A)) >) (Path : : (PathSegment B))) : (Bound "
       "(Path (PathSegment C)))) , (WherePredicate (TypeSlice [(TypePath (Path (PathSegment "
       "T)))]) : (Bound (Path (PathSegment D)))) , (WherePredicate (TypeTuple ((TypePath (Path "
       "(PathSegment T))) , (TypePath (Path (PathSegment U))))) : (Bound (Path (PathSegment "
       "E)))) , (WherePredicate (TypePath (Path (PathSegment T) : : (PathSegment Item))) : "
       "(Bound (Path (PathSegment Copy))))))"},
  };
  test::check_full_prefix_dumps(parse_where_clause, cases);
}

// Three entry points are tried in turn: one bound, a list joined with `+`, and the `for<...>`
// binder by itself.
TEST(ParseGenerics, Bounds) {
  // Parentheses around a bound make a `Bound` that holds a group with another `Bound` in it, so
  // code that looks for `?Sized` has to look through that layer. `use<...>` keeps its names as
  // plain identifiers rather than paths.
  const DumpCase cases[] = {
      {"Clone", "(Bound (Path (PathSegment Clone)))"},
      {"::std::fmt::Debug",
       "(Bound (Path : : (PathSegment std) : : (PathSegment fmt) : : (PathSegment Debug)))"},
      {"?Sized", "(Bound ? (Path (PathSegment Sized)))"},
      {"for<'a> Fn(&'a u8) -> bool",
       "(Bound (BoundLifetimes for < (LifetimeParam (Lifetime ' a)) >) (Path (PathSegment Fn "
       "(ParenthesizedArgs ((TypeReference & (Lifetime ' a) (TypePath (Path (PathSegment u8))))) "
       "(ReturnType - > (TypePath (Path (PathSegment bool))))))))"},
      {"(?Sized)", "(Bound ((Bound ? (Path (PathSegment Sized)))))"},
      {"(for<'a> Tr<'a>)",
       "(Bound ((Bound (BoundLifetimes for < (LifetimeParam (Lifetime ' a)) >) (Path "
       "(PathSegment Tr (AngleBracketedArgs < (GenericArg (Lifetime ' a)) >))))))"},
      {"'static", "(Bound (Lifetime ' static))"},
      {"use<'a, T, Self,>", "(Bound use < (Lifetime ' a) , T , Self , >)"},
      {"use<>", "(Bound use < >)"},
      {"~const Drop", "(Bound ~ const (Path (PathSegment Drop)))"},
      {"const Drop", "(Bound const (Path (PathSegment Drop)))"},
      // Fragments are read through.
      {"$(Tr)", "(Bound (Path (PathSegment Tr)))"},
      {"$('a)", "(Bound (Lifetime ' a))"},
  };
  test::check_full_dumps(parse_bound, cases);

  // A trailing `+` is part of the list and is kept.
  const DumpCase lists[] = {
      {"A", "(Verbatim (Bound (Path (PathSegment A))))"},
      {"A + 'b + ?Sized +",
       "(Verbatim (Bound (Path (PathSegment A))) + (Bound (Lifetime ' b)) + (Bound ? (Path "
       "(PathSegment Sized))) +)"},
  };
  test::check_full_list_dumps(parse_bounds, lists, false);

  const DumpCase binders[] = {
      {"for<>", "(BoundLifetimes for < >)"},
      {"for<'a, 'b,>",
       "(BoundLifetimes for < (LifetimeParam (Lifetime ' a)) , (LifetimeParam (Lifetime ' b)) , "
       ">)"},
  };
  test::check_full_dumps(parse_bound_lifetimes, binders);
}

TEST(ParseGenerics, Errors) {
  // Lifetime bounds take only lifetimes, so in `<'a: T>` the bound list ends before `T` and the
  // complaint at column 6 is about the missing `,` or `>`. The same unfinished list is reported at
  // the call site for `<T` and at the closing parenthesis for `(<T)`.
  const ErrorCase generics[] = {
      {"<1>", "expected identifier @ 1:2"},
      {"<match>", "expected identifier, found keyword `match` @ 1:2"},
      {"<T, match>", "expected identifier, found keyword `match` @ 1:5"},
      {"<#[a]>", "expected identifier @ 1:6"},
      {"<T", "unexpected end of input, expected `,` or `>` @ call site"},
      {"(<T)", "unexpected end of input, expected `,` or `>` @ 1:4", true},
      {"(<'a,)", "unexpected end of input, expected identifier @ 1:6", true},
      {"<T U>", "expected `,` or `>` @ 1:4"},
      {"<'a: T>", "expected `,` or `>` @ 1:6"},
      {"<const N>", "expected `:` @ 1:9"},
      {"<const match: u8>", "expected identifier, found keyword `match` @ 1:8"},
      {"<const N: u8 = >", "expected type @ 1:16"},
      {"<T = >", "expected type @ 1:6"},
      // Bounds go up to what ends them, so the `1` is a bound that is none.
      {"<T: 1>", "expected trait or lifetime @ 1:5"},
  };
  test::check_full_errors(parse_generics, generics);

  // A `1` after the colon is an error at that token; it does not quietly end the clause the way
  // `{`, `;` or `=` would.
  const ErrorCase wheres[] = {
      {"where T", "unexpected end of input, expected `:` @ call site"},
      {"(where T)", "unexpected end of input, expected `:` @ 1:9", true},
      {"where 'a T", "expected `:` @ 1:10"},
      {"where T: 1", "expected trait or lifetime @ 1:10"},
      {"where T: A + ?", "unexpected end of input, expected trait @ call site"},
  };
  test::check_full_errors(parse_where_clause, wheres);

  // Parentheses hold exactly one bound: in `(?Sized Foo)` the `Foo` at column 9 is left over, and
  // `()` is missing its bound. A `~` has to be followed by `const`.
  const ErrorCase bounds[] = {
      {"1", "expected trait or lifetime @ 1:1"},
      {"?1", "expected trait @ 1:2"},
      {"~Drop", "expected `const` @ 1:2"},
      {"(?Sized Foo)", "unexpected token @ 1:9"},
      {"()", "unexpected end of input, expected trait or lifetime @ 1:2"},
      {"use<'a", "unexpected end of input, expected `,` or `>` @ call site"},
      {"use<match>", "expected identifier, found keyword `match` @ 1:5"},
      {"use<1>", "expected lifetime or identifier @ 1:5"},
      {"for<T> Fn()", "expected lifetime @ 1:5"},
      {"for<'a 'b> Fn()", "expected `,` or `>` @ 1:8"},
  };
  test::check_full_errors(parse_bound, bounds);
}

// Parenthesized bounds nest one level each, and so do the types of a
// default: deep input is refused as too deep, never a crash.
TEST(ParseGenerics, DeepNesting) {
  // Built by hand from the inside out, because the lexer refuses groups nested this deep. The
  // trait name ends up inside 600 parentheses.
  TokenStream parens{TokenTree::ident("Tr", token::call_site)};
  for (int i = 0; i < 600; ++i)
    parens = TokenStream{TokenTree::group(Delimiter::Parenthesis, parens, token::call_site)};
  // Angle brackets are plain punctuation to the lexer and not groups, so this nesting can be
  // written as text and still reaches the parser.
  std::string defaults = "<T = ";
  for (int i = 0; i < 600; ++i)
    defaults += "Vec<";
  defaults += "u8";
  // One more `>` than there are `Vec<`: 600 close the types and the last one closes the parameter
  // list.
  for (int i = 0; i < 601; ++i)
    defaults += ">";
  token::SourceMap spans;
  // Pairs each input with the parser that has to refuse it: the parentheses test bounds, the text
  // tests the types inside a parameter's default.
  const struct {
    TokenStream tokens;
    ParseFn parse;
  } cases[] = {{parens, parse_bound}, {test::lex(test::str(defaults), spans), parse_generics}};
  for (const auto& c : cases) {
    Result<Node> result = parse_all(c.tokens, c.parse, full_grammar());
    // The error below exists only if the parse failed, so a success ends the test here.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), Error::Kind::TooDeep) << result.error().text();
  }
}

}  // namespace
}  // namespace moorage::syntax

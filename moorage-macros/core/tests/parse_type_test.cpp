// Types.

#include <gtest/gtest.h>

#include <string>

#include "syntax/full/parse_full.h"
#include "tests/full_support.h"

namespace moorage::syntax {
namespace {

using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

using test::DumpCase;
using test::ErrorCase;

// Each source here must be used up entirely by the type, so a parser that stops early fails even
// if the part it read is right.
TEST(ParseType, EveryForm) {
  // Near misses sit side by side: `(T)` is a parenthesized type while `(T,)` is a tuple of one,
  // and `&&T` is two nested references. In `fn(a::B)` the first colon belongs to a path, so `a`
  // must not be taken for an argument name as `x` is in `fn(x: i32)`. A bare `Error` would be a
  // plain path; the `+` after it is what makes it a trait object. Trailing separators stay in the
  // tree, as the last `+` of `dyn A + 'a +` shows.
  const DumpCase cases[] = {
      {"u8", "(TypePath (Path (PathSegment u8)))"},
      {"::std::vec::Vec<T>",
       "(TypePath (Path : : (PathSegment std) : : (PathSegment vec) : : (PathSegment Vec "
       "(AngleBracketedArgs < (GenericArg (TypePath (Path (PathSegment T)))) >))))"},
      {"Self", "(TypePath (Path (PathSegment Self)))"},
      {"<T as Trait>::A",
       "(TypePath (QSelf < (TypePath (Path (PathSegment T))) as (Path (PathSegment Trait)) >) "
       "(Path : : (PathSegment A)))"},
      {"&'a mut T", "(TypeReference & (Lifetime ' a) mut (TypePath (Path (PathSegment T))))"},
      {"&&T", "(TypeReference & (TypeReference & (TypePath (Path (PathSegment T)))))"},
      // A lifetime is read through its group; a whole type keeps it.
      {"&$('a) T", "(TypeReference & (Lifetime ' a) (TypePath (Path (PathSegment T))))"},
      {"*const T", "(TypePtr * const (TypePath (Path (PathSegment T))))"},
      {"*mut *const T", "(TypePtr * mut (TypePtr * const (TypePath (Path (PathSegment T)))))"},
      {"[T]", "(TypeSlice [(TypePath (Path (PathSegment T)))])"},
      {"()", "(TypeTuple ())"},
      {"(T,)", "(TypeTuple ((TypePath (Path (PathSegment T))) ,))"},
      {"(A, B)",
       "(TypeTuple ((TypePath (Path (PathSegment A))) , (TypePath (Path (PathSegment "
       "B)))))"},
      {"(A, B,)",
       "(TypeTuple ((TypePath (Path (PathSegment A))) , (TypePath (Path "
       "(PathSegment B))) ,))"},
      {"(T)", "(TypeParen ((TypePath (Path (PathSegment T)))))"},
      {"(dyn A + B)",
       "(TypeParen ((TypeTraitObject dyn (Bound (Path (PathSegment A))) + (Bound (Path "
       "(PathSegment B))))))"},
      {"!", "(TypeNever !)"},
      {"_", "(TypeInfer _)"},
      {"fn()", "(TypeBareFn fn () (ReturnType))"},
      {"for<'a> unsafe extern \"C\" fn(x: i32, _: &'a u8, u8, #[a] ...) -> i32",
       "(TypeBareFn (BoundLifetimes for < (LifetimeParam (Lifetime ' a)) >) unsafe (Abi extern "
       "\"C\") fn ((BareFnArg x : (TypePath (Path (PathSegment i32)))) , (BareFnArg _ : "
       "(TypeReference & (Lifetime ' a) (TypePath (Path (PathSegment u8))))) , (BareFnArg "
       "(TypePath (Path (PathSegment u8)))) , (BareFnArg (Attribute # [(Path (PathSegment a)) "
       "(AttrArgs)]) . . .)) (ReturnType - > (TypePath (Path (PathSegment i32)))))"},
      {"extern fn(u8,)",
       "(TypeBareFn (Abi extern) fn ((BareFnArg (TypePath (Path (PathSegment u8)))) ,) "
       "(ReturnType))"},
      {"fn(a::B)",
       "(TypeBareFn fn ((BareFnArg (TypePath (Path (PathSegment a) : : (PathSegment B))))) "
       "(ReturnType))"},
      {"impl A + B",
       "(TypeImplTrait impl (Bound (Path (PathSegment A))) + (Bound (Path (PathSegment B))))"},
      // The return type of `Fn()` takes no `+`: Send bounds the opaque type.
      {"impl Fn() -> u8 + Send",
       "(TypeImplTrait impl (Bound (Path (PathSegment Fn (ParenthesizedArgs () (ReturnType - > "
       "(TypePath (Path (PathSegment u8)))))))) + (Bound (Path (PathSegment Send))))"},
      {"impl Sized + use<'a, T>",
       "(TypeImplTrait impl (Bound (Path (PathSegment Sized))) + (Bound use < (Lifetime ' a) , "
       "T >))"},
      {"dyn A + 'a +",
       "(TypeTraitObject dyn (Bound (Path (PathSegment A))) + (Bound (Lifetime ' a)) +)"},
      {"dyn for<'a> Fn(&'a u8)",
       "(TypeTraitObject dyn (Bound (BoundLifetimes for < (LifetimeParam (Lifetime ' a)) >) "
       "(Path (PathSegment Fn (ParenthesizedArgs ((TypeReference & (Lifetime ' a) (TypePath "
       "(Path (PathSegment u8))))) (ReturnType))))))"},
      // 2015 trait objects without `dyn`.
      {"Error + Send",
       "(TypeTraitObject (Bound (Path (PathSegment Error))) + (Bound (Path (PathSegment "
       "Send))))"},
      {"for<'a> Fn(&'a u8) + Send",
       "(TypeTraitObject (Bound (BoundLifetimes for < (LifetimeParam (Lifetime ' a)) >) (Path "
       "(PathSegment Fn (ParenthesizedArgs ((TypeReference & (Lifetime ' a) (TypePath (Path "
       "(PathSegment u8))))) (ReturnType))))) + (Bound (Path (PathSegment Send))))"},
      {"m!(a b)", "(TypeMacro (Macro (Path (PathSegment m)) ! (a b)))"},
      {"a::m![x]", "(TypeMacro (Macro (Path (PathSegment a) : : (PathSegment m)) ! [x]))"},
      {"m!{}", "(TypeMacro (Macro (Path (PathSegment m)) ! {}))"},
      {"$(Vec<u8>)",
       "(TypeGroup <<(TypePath (Path (PathSegment Vec (AngleBracketedArgs < (GenericArg "
       "(TypePath (Path (PathSegment u8)))) >))))>>)"},
      {"&$(dyn A + B)",
       "(TypeReference & (TypeGroup <<(TypeTraitObject dyn (Bound (Path (PathSegment A))) + "
       "(Bound (Path (PathSegment B))))>>))"},
      {"$($(u8))", "(TypeGroup <<(TypeGroup <<(TypePath (Path (PathSegment u8)))>>)>>)"},
  };
  test::check_full_dumps(parse_type, cases);
}

// What follows the `;` goes to the expression parser, so a constant's name works as well as a
// number.
TEST(ParseType, ArrayLengthsAreExpressions) {
  // In `[[u8; 2]; N]` the inner array is the element type of the outer one, and `N` comes out as
  // an ExprPath, not a TypePath, though both are written as a bare name.
  const DumpCase cases[] = {
      {"[u8; 4]", "(TypeArray [(TypePath (Path (PathSegment u8))) ; (ExprLit 4)])"},
      {"[[u8; 2]; N]",
       "(TypeArray [(TypeArray [(TypePath (Path (PathSegment u8))) ; (ExprLit 2)]) ; (ExprPath "
       "(Path (PathSegment N)))])"},
  };
  test::check_full_dumps(parse_type, cases);
}

// A `+` may join bounds or belong to whatever comes after the type, so these cases fix the token
// at which the parser must hand back control.
TEST(ParseType, WhereATopLevelPlusStops) {
  // With parse_type_no_bounds one bound is taken and the `+` is left, even after `dyn` or `impl`.
  // So `A + B` yields the plain path `A` instead of a trait object.
  const DumpCase no_bounds[] = {
      {"dyn A + B", "(Verbatim (TypeTraitObject dyn (Bound (Path (PathSegment A)))) + B)"},
      {"impl A + B", "(Verbatim (TypeImplTrait impl (Bound (Path (PathSegment A)))) + B)"},
      {"A + B", "(Verbatim (TypePath (Path (PathSegment A))) + B)"},
      {"for<'a> Tr<'a> + B",
       "(Verbatim (TypeTraitObject (Bound (BoundLifetimes for < (LifetimeParam (Lifetime ' a)) "
       ">) (Path (PathSegment Tr (AngleBracketedArgs < (GenericArg (Lifetime ' a)) >))))) + B)"},
      // Inside parentheses the type is whole again.
      {"(A + B)",
       "(Verbatim (TypeParen ((TypeTraitObject (Bound (Path (PathSegment A))) + (Bound (Path "
       "(PathSegment B)))))))"},
  };
  // The prefix check dumps the parsed type followed by the unread tokens inside one Verbatim, so
  // `+ B` after the inner node shows exactly where parsing stopped.
  test::check_full_prefix_dumps(parse_type_no_bounds, no_bounds);

  // The unrestricted parser also stops at `+` once the type is an operand: the target of `&` or
  // `*const` and the result of `fn() ->` take one bound only. The last two rows leave an operator
  // unread; in `u8 != x` the `!` must not start a macro call.
  const DumpCase full[] = {
      {"&dyn A + B",
       "(Verbatim (TypeReference & (TypeTraitObject dyn (Bound (Path (PathSegment A))))) + B)"},
      {"*const A + B", "(Verbatim (TypePtr * const (TypePath (Path (PathSegment A)))) + B)"},
      {"fn() -> A + B",
       "(Verbatim (TypeBareFn fn () (ReturnType - > (TypePath (Path (PathSegment A))))) + B)"},
      // A qualified path is no trait.
      {"<T>::A + B",
       "(Verbatim (TypePath (QSelf < (TypePath (Path (PathSegment T))) >) (Path : : "
       "(PathSegment A))) + B)"},
      {"u8 != x", "(Verbatim (TypePath (Path (PathSegment u8))) ! = x)"},
      {"u8 = x", "(Verbatim (TypePath (Path (PathSegment u8))) = x)"},
  };
  test::check_full_prefix_dumps(parse_type, full);
}

// The arrow is optional here, and empty input gives an empty ReturnType instead of an error, so
// callers get a node either way.
TEST(ParseType, ReturnTypes) {
  // Unlike the result of a bare `fn()` type, this one may take several bounds: `-> impl A + B`
  // keeps both under the TypeImplTrait.
  const DumpCase cases[] = {
      {"", "(ReturnType)"},
      {"-> u8", "(ReturnType - > (TypePath (Path (PathSegment u8))))"},
      {"-> impl A + B",
       "(ReturnType - > (TypeImplTrait impl (Bound (Path (PathSegment A))) + (Bound (Path "
       "(PathSegment B)))))"},
  };
  test::check_full_dumps(parse_return_type, cases);
}

// Covers both running out of tokens and meeting a wrong one, which differ in their wording and in
// where they point.
TEST(ParseType, Errors) {
  // An end of input inside a delimiter is placed at the closing one, as in `[]` at column 2, and
  // at the call site when nothing encloses it. `()` is a valid tuple when read whole, so in the
  // rows marked `true` it is the inside of the parentheses that is parsed. `fn(..., u8)` fails at
  // column 9, not 7: the comma after `...` is accepted, but no further argument is. In `Error + 1`
  // the `+` counts as a trailing one, which leaves the `1` over.
  const ErrorCase cases[] = {
      {"", "unexpected end of input, expected type @ call site"},
      {"()", "unexpected end of input, expected type @ 1:2", true},
      {"(&)", "unexpected end of input, expected type @ 1:3", true},
      {"(&'a mut)", "unexpected end of input, expected type @ 1:9", true},
      {"1", "expected type @ 1:1"},
      {"match", "expected type @ 1:1"},
      {"{}", "expected type @ 1:1"},
      {"'a", "expected type @ 1:1"},
      {"*u8", "expected `const` or `mut` @ 1:2"},
      {"[u8 u16]", "expected `;` @ 1:5"},
      {"[]", "unexpected end of input, expected type @ 1:2"},
      {"(u8 u16)", "expected `,` @ 1:5"},
      {"unsafe u8", "expected `fn` @ 1:8"},
      {"extern \"C\" u8", "expected `fn` @ 1:12"},
      {"fn", "unexpected end of input, expected `(` @ call site"},
      {"fn(..., u8)", "expected `)` @ 1:9"},
      {"fn(x: )", "unexpected end of input, expected type @ 1:7"},
      {"m!", "unexpected end of input, expected one of: `(`, `[`, `{` @ call site"},
      {"m! x", "expected one of: `(`, `[`, `{` @ 1:4"},
      // A group that is no whole type is read through.
      {"$(u8 u16)", "unexpected token @ 1:6"},
      {"$()", "unexpected end of input, expected type @ call site"},
      {"&dyn A + B", "unexpected token @ 1:8"},
      {"impl", "unexpected end of input, expected trait or lifetime @ call site"},
      {"for<T> fn()", "expected lifetime @ 1:5"},
      {"Error + 1", "unexpected token @ 1:9"},
  };
  test::check_full_errors(parse_type, cases);
}

// Needed for pieces longer than one character, which the fill constructor of std::string cannot
// repeat. A count of zero gives an empty string.
std::string repeat(const std::string& piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i)
    out += piece;
  return out;
}

// `depth` groups around `u8` (and a `,` after it in each one with
// `comma`), built by hand: the lexer refuses to nest as deep as this.
TokenStream nested_groups(Delimiter delimiter, std::size_t depth, bool comma = false) {
  // With a depth of zero this lone type is returned unwrapped.
  TokenStream stream{TokenTree::ident("u8", token::call_site)};
  for (std::size_t i = 0; i < depth; ++i) {
    // The comma goes in before the wrapping, so it lands inside the new group. Two rounds with
    // parentheses give `((u8,),)`, nested tuples of one; without the comma the same call would
    // build parenthesized types.
    if (comma) stream.push_back(TokenTree::punct(',', token::Spacing::Alone, token::call_site));
    // The old stream becomes the whole content of the new group, so the nesting grows from the
    // inside out and needs no recursion here.
    stream = TokenStream{TokenTree::group(delimiter, stream, token::call_site)};
  }
  return stream;
}

// A type in a type counts one level: 256 of them parse, more than the
// limit are refused as too deep, never a crash.
TEST(ParseType, DeepNesting) {
  struct Case {
    TokenStream tokens;
    // Whether the parse must succeed; where it is false, the error kind is checked as well.
    bool ok;
  };
  token::SourceMap spans;
  // Each way of nesting gets its own rows, because every recursive path through the type parser
  // has to count its levels: references, pointers, slices, tuples and invisible groups. A path
  // that forgot to count would accept its deep row or exhaust the stack.
  const Case cases[] = {
      {test::lex(test::str(std::string(256, '&') + "u8"), spans), true},
      {test::lex(test::str(std::string(10000, '&') + "u8"), spans), false},
      {test::lex(test::str(repeat("*const ", 2000) + "u8"), spans), false},
      {nested_groups(Delimiter::Bracket, 256), true},
      {nested_groups(Delimiter::Bracket, 600), false},
      {nested_groups(Delimiter::Parenthesis, 256, true), true},
      {nested_groups(Delimiter::Parenthesis, 600, true), false},
      // Invisible groups inside one another, as macro_rules! makes them.
      {nested_groups(Delimiter::None, 256), true},
      {nested_groups(Delimiter::None, 10000), false},
  };
  for (const Case& c : cases) {
    // Only the outcome matters here, so the parser is called directly and no dump hundreds of
    // levels deep has to be written out.
    Result<Node> result = parse_all(c.tokens, parse_type, full_grammar());
    // The message is cut to 20 characters, since the longest inputs run to thousands of tokens;
    // the first few are enough to tell which form failed.
    EXPECT_EQ(result.ok(), c.ok) << test::compact(c.tokens).view().substr(0, 20);
    // A parse that succeeds against expectation was already reported by the check above and has no
    // error to inspect, so both conditions are needed.
    if (!c.ok && !result.ok()) {
      // Any syntax error would satisfy the check on `ok`, so the kind proves that the depth limit
      // was what stopped the parse.
      EXPECT_EQ(result.error().kind(), Error::Kind::TooDeep) << result.error().text();
    }
  }
}

}  // namespace
}  // namespace moorage::syntax

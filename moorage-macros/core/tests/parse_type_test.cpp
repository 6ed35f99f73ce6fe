// Types.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "syntax/parse.h"
#include "tests/syntax_support.h"

namespace moorage::syntax {
namespace {

using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

// The lexer cannot write what macro_rules! hands over, so test sources spell
// it: `$( ... )` is an invisible group around its content, `$crate` the one
// identifier.
TokenStream type_test_mark(const TokenStream& in) {
  TokenStream out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const TokenTree& tree = in[i];
    const TokenTree* next = i + 1 < in.size() ? &in[i + 1] : nullptr;
    if (tree.is_punct('$') && next != nullptr && next->is_group(Delimiter::Parenthesis)) {
      out.push_back(TokenTree::group(Delimiter::None, type_test_mark(next->stream()), next->span(),
                                     next->span_open(), next->span_close()));
      ++i;
    } else if (tree.is_punct('$') && next != nullptr && next->is_ident("crate")) {
      out.push_back(TokenTree::ident("$crate", tree.span()));
      ++i;
    } else if (tree.is_group()) {
      out.push_back(TokenTree::group(tree.delimiter(), type_test_mark(tree.stream()), tree.span(),
                                     tree.span_open(), tree.span_close()));
    } else {
      out.push_back(tree);
    }
  }
  return out;
}

test::Parsed type_test_parse(std::string_view source, ParseFn parse) {
  test::Parsed parsed;
  parsed.tokens = type_test_mark(test::lex(source, parsed.spans));
  parsed.result = parse_all(parsed.tokens, parse);
  return parsed;
}

struct DumpCase {
  const char* source;
  const char* dump;
};

// Every case parses to `dump` and prints back as exactly its input tokens.
void type_test_dumps(const DumpCase* cases, std::size_t count, ParseFn parse) {
  for (std::size_t i = 0; i < count; ++i) {
    const DumpCase& c = cases[i];
    test::Parsed parsed = type_test_parse(c.source, parse);
    if (!parsed.result.ok()) {
      ADD_FAILURE() << c.source << ": " << test::describe(parsed.result.error(), parsed.spans);
      continue;
    }
    EXPECT_EQ(test::dump(*parsed.result), c.dump) << c.source;
    std::string why;
    EXPECT_TRUE(test::same_tokens(parsed.tokens, to_tokens(*parsed.result), &why))
        << c.source << ": " << why;
  }
}

struct ErrorCase {
  const char* source;
  const char* error;  // "message @ line:column"
  // Parse the content of the group `source` is, so that the end of input
  // is its closing delimiter.
  bool in_group = false;
};

void type_test_errors(const ErrorCase* cases, std::size_t count, ParseFn parse) {
  for (std::size_t i = 0; i < count; ++i) {
    const ErrorCase& c = cases[i];
    test::Parsed parsed;
    parsed.tokens = type_test_mark(test::lex(c.source, parsed.spans));
    if (c.in_group) {
      ASSERT_EQ(parsed.tokens.size(), 1u) << c.source;
      const TokenTree& group = parsed.tokens[0];
      parsed.result = parse_all(group.stream(), parse, group.span_close());
    } else {
      parsed.result = parse_all(parsed.tokens, parse);
    }
    if (parsed.result.ok()) {
      ADD_FAILURE() << c.source << ": parsed as " << test::dump(*parsed.result);
      continue;
    }
    EXPECT_EQ(test::describe(parsed.result.error(), parsed.spans), c.error) << c.source;
  }
}

// A type, then whatever it left, as leaves: shows where the type stops.
Result<Node> type_then_rest(ParseStream& input, ParseFn parse) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY_ASSIGN(Node ty, parse(input));
  out.children().push_back(std::move(ty));
  input.rest(out.children());
  return out;
}

TEST(ParseType, EveryForm) {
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
      {"&$('a) T",
       "(TypeReference & (Lifetime <<(Lifetime ' a)>>) (TypePath (Path (PathSegment T))))"},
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
  type_test_dumps(cases, std::size(cases), parse_type);
}

TEST(ParseType, ArrayLengthsAreExpressions) {
  const DumpCase cases[] = {
      {"[u8; 4]", "(TypeArray [(TypePath (Path (PathSegment u8))) ; (ExprLit 4)])"},
      {"[[u8; 2]; N]",
       "(TypeArray [(TypeArray [(TypePath (Path (PathSegment u8))) ; (ExprLit 2)]) ; (ExprPath "
       "(Path (PathSegment N)))])"},
  };
  type_test_dumps(cases, std::size(cases), parse_type);
}

TEST(ParseType, WhereATopLevelPlusStops) {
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
  type_test_dumps(no_bounds, std::size(no_bounds),
                  [](ParseStream& input) { return type_then_rest(input, parse_type_no_bounds); });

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
  type_test_dumps(full, std::size(full),
                  [](ParseStream& input) { return type_then_rest(input, parse_type); });
}

TEST(ParseType, ReturnTypes) {
  const DumpCase cases[] = {
      {"", "(ReturnType)"},
      {"-> u8", "(ReturnType - > (TypePath (Path (PathSegment u8))))"},
      {"-> impl A + B",
       "(ReturnType - > (TypeImplTrait impl (Bound (Path (PathSegment A))) + (Bound (Path "
       "(PathSegment B)))))"},
  };
  type_test_dumps(cases, std::size(cases), parse_return_type);
}

TEST(ParseType, Errors) {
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
      {"$(u8 u16)", "expected type @ 1:2"},
      {"$()", "expected type @ 1:2"},
      {"&dyn A + B", "unexpected token @ 1:8"},
      {"Box<dyn>", "expected trait or lifetime @ 1:8"},
      {"impl", "unexpected end of input, expected trait or lifetime @ call site"},
      {"for<T> fn()", "expected lifetime @ 1:5"},
      {"Error + 1", "unexpected token @ 1:9"},
  };
  type_test_errors(cases, std::size(cases), parse_type);
}

TEST(ParseType, DeepNestingIsAnErrorNotACrash) {
  std::string references(10000, '&');
  references += "u8";
  std::string vecs;
  for (int i = 0; i < 300; ++i)
    vecs += "Vec<";
  vecs += "u8";
  for (int i = 0; i < 300; ++i)
    vecs += ">";
  // The lexer refuses groups nested past 256, so these stay below that.
  const std::string slices = std::string(200, '[') + "u8" + std::string(200, ']');
  const std::string tuples = std::string(200, '(') + "u8," + std::string(200, ')');
  for (const std::string& source : {references, vecs, slices, tuples}) {
    test::Parsed parsed = test::parse(source, parse_type);
    ASSERT_FALSE(parsed.result.ok()) << source.substr(0, 20);
    EXPECT_NE(parsed.result.error().text().find("nested more than"), std::string::npos)
        << parsed.result.error().text();
  }

  // Invisible groups inside one another, as macro_rules! makes them.
  TokenStream nested{TokenTree::ident("u8", 0)};
  for (int i = 0; i < 10000; ++i) {
    nested = TokenStream{TokenTree::group(Delimiter::None, nested, 0)};
  }
  EXPECT_FALSE(parse_all(nested, parse_type).ok());
}

}  // namespace
}  // namespace moorage::syntax

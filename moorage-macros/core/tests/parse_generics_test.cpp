// Generic parameters, where clauses and bounds.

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
TokenStream generics_test_mark(const TokenStream& in) {
  TokenStream out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const TokenTree& tree = in[i];
    const TokenTree* next = i + 1 < in.size() ? &in[i + 1] : nullptr;
    if (tree.is_punct('$') && next != nullptr && next->is_group(Delimiter::Parenthesis)) {
      out.push_back(TokenTree::group(Delimiter::None, generics_test_mark(next->stream()),
                                     next->span(), next->span_open(), next->span_close()));
      ++i;
    } else if (tree.is_punct('$') && next != nullptr && next->is_ident("crate")) {
      out.push_back(TokenTree::ident("$crate", tree.span()));
      ++i;
    } else if (tree.is_group()) {
      out.push_back(TokenTree::group(tree.delimiter(), generics_test_mark(tree.stream()),
                                     tree.span(), tree.span_open(), tree.span_close()));
    } else {
      out.push_back(tree);
    }
  }
  return out;
}

test::Parsed generics_test_parse(std::string_view source, ParseFn parse) {
  test::Parsed parsed;
  parsed.tokens = generics_test_mark(test::lex(source, parsed.spans));
  parsed.result = parse_all(parsed.tokens, parse);
  return parsed;
}

struct DumpCase {
  const char* source;
  const char* dump;
};

// Every case parses to `dump` and prints back as exactly its input tokens.
void generics_test_dumps(const DumpCase* cases, std::size_t count, ParseFn parse) {
  for (std::size_t i = 0; i < count; ++i) {
    const DumpCase& c = cases[i];
    test::Parsed parsed = generics_test_parse(c.source, parse);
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

void generics_test_errors(const ErrorCase* cases, std::size_t count, ParseFn parse) {
  for (std::size_t i = 0; i < count; ++i) {
    const ErrorCase& c = cases[i];
    test::Parsed parsed;
    parsed.tokens = generics_test_mark(test::lex(c.source, parsed.spans));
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

// `parse`, then whatever it left, as leaves: shows where it stops.
Result<Node> generics_test_then_rest(ParseStream& input, ParseFn parse) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY_ASSIGN(Node node, parse(input));
  out.children().push_back(std::move(node));
  input.rest(out.children());
  return out;
}

Result<Node> generics_test_bounds(ParseStream& input) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY(parse_bounds(input, out.children()));
  return out;
}

TEST(ParseGenerics, Parameters) {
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
      {"<r#T, $('a)>",
       "(Generics < (TypeParam r#T) , (LifetimeParam (Lifetime <<(Lifetime ' a)>>)) >)"},
      {"<const N: usize = 3, const M: i8 = -1, const B: bool = true, const C: u8 = N>",
       "(Generics < (ConstParam const N : (TypePath (Path (PathSegment usize))) = (ExprLit 3)) "
       ", (ConstParam const M : (TypePath (Path (PathSegment i8))) = (ExprUnary - (ExprLit 1))) "
       ", (ConstParam const B : (TypePath (Path (PathSegment bool))) = (ExprLit true)) , "
       "(ConstParam const C : (TypePath (Path (PathSegment u8))) = (TypePath (Path (PathSegment "
       "N)))) >)"},
  };
  generics_test_dumps(cases, std::size(cases), parse_generics);
}

TEST(ParseGenerics, ConstDefaultBlocks) {
  const DumpCase cases[] = {
      {"<const N: usize = { M }>",
       "(Generics < (ConstParam const N : (TypePath (Path (PathSegment usize))) = (ExprBlock "
       "(Block {(StmtExpr (ExprPath (Path (PathSegment M))))}))) >)"},
  };
  generics_test_dumps(cases, std::size(cases), parse_generics);
}

TEST(ParseGenerics, WhereClauses) {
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
  generics_test_dumps(cases, std::size(cases), [](ParseStream& input) {
    return generics_test_then_rest(input, parse_where_clause);
  });
}

TEST(ParseGenerics, Bounds) {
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
      {"$(Tr)", "(Bound (Path <<(Path (PathSegment Tr))>>))"},
      {"$('a)", "(Bound (Lifetime <<(Lifetime ' a)>>))"},
  };
  generics_test_dumps(cases, std::size(cases), parse_bound);

  const DumpCase lists[] = {
      {"A", "(Verbatim (Bound (Path (PathSegment A))))"},
      {"A + 'b + ?Sized +",
       "(Verbatim (Bound (Path (PathSegment A))) + (Bound (Lifetime ' b)) + (Bound ? (Path "
       "(PathSegment Sized))) +)"},
  };
  generics_test_dumps(lists, std::size(lists), generics_test_bounds);

  const DumpCase binders[] = {
      {"for<>", "(BoundLifetimes for < >)"},
      {"for<'a, 'b,>",
       "(BoundLifetimes for < (LifetimeParam (Lifetime ' a)) , (LifetimeParam (Lifetime ' b)) , "
       ">)"},
  };
  generics_test_dumps(binders, std::size(binders), parse_bound_lifetimes);
}

TEST(ParseGenerics, Errors) {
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
      {"<T: 1>", "expected `,` or `>` @ 1:5"},
  };
  generics_test_errors(generics, std::size(generics), parse_generics);

  const ErrorCase wheres[] = {
      {"where T", "unexpected end of input, expected `:` @ call site"},
      {"(where T)", "unexpected end of input, expected `:` @ 1:9", true},
      {"where 'a T", "expected `:` @ 1:10"},
      {"where T: 1", "unexpected token @ 1:10"},
      {"where T: A + ?", "unexpected end of input, expected trait @ call site"},
  };
  generics_test_errors(wheres, std::size(wheres), parse_where_clause);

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
  generics_test_errors(bounds, std::size(bounds), parse_bound);
}

TEST(ParseGenerics, DeepNestingIsAnErrorNotACrash) {
  // The lexer refuses groups nested past 256, so this stays below that.
  const std::string parens = std::string(200, '(') + "Tr" + std::string(200, ')');
  std::string defaults = "<T = ";
  for (int i = 0; i < 300; ++i)
    defaults += "Vec<";
  defaults += "u8";
  for (int i = 0; i < 301; ++i)
    defaults += ">";
  const struct {
    std::string source;
    ParseFn parse;
  } cases[] = {{parens, parse_bound}, {defaults, parse_generics}};
  for (const auto& c : cases) {
    test::Parsed parsed = test::parse(c.source, c.parse);
    ASSERT_FALSE(parsed.result.ok()) << c.source.substr(0, 20);
    EXPECT_NE(parsed.result.error().text().find("nested more than"), std::string::npos)
        << parsed.result.error().text();
  }
}

}  // namespace
}  // namespace moorage::syntax

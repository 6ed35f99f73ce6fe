// Paths, qualified paths, lifetimes and generic arguments.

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
TokenStream path_test_mark(const TokenStream& in) {
  TokenStream out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const TokenTree& tree = in[i];
    const TokenTree* next = i + 1 < in.size() ? &in[i + 1] : nullptr;
    if (tree.is_punct('$') && next != nullptr && next->is_group(Delimiter::Parenthesis)) {
      out.push_back(TokenTree::group(Delimiter::None, path_test_mark(next->stream()), next->span(),
                                     next->span_open(), next->span_close()));
      ++i;
    } else if (tree.is_punct('$') && next != nullptr && next->is_ident("crate")) {
      out.push_back(TokenTree::ident("$crate", tree.span()));
      ++i;
    } else if (tree.is_group()) {
      out.push_back(TokenTree::group(tree.delimiter(), path_test_mark(tree.stream()), tree.span(),
                                     tree.span_open(), tree.span_close()));
    } else {
      out.push_back(tree);
    }
  }
  return out;
}

test::Parsed path_test_parse(std::string_view source, ParseFn parse) {
  test::Parsed parsed;
  parsed.tokens = path_test_mark(test::lex(source, parsed.spans));
  parsed.result = parse_all(parsed.tokens, parse);
  return parsed;
}

struct DumpCase {
  const char* source;
  const char* dump;
};

// Every case parses to `dump` and prints back as exactly its input tokens.
void path_test_dumps(const DumpCase* cases, std::size_t count, ParseFn parse) {
  for (std::size_t i = 0; i < count; ++i) {
    const DumpCase& c = cases[i];
    test::Parsed parsed = path_test_parse(c.source, parse);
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

void path_test_errors(const ErrorCase* cases, std::size_t count, ParseFn parse) {
  for (std::size_t i = 0; i < count; ++i) {
    const ErrorCase& c = cases[i];
    test::Parsed parsed;
    parsed.tokens = path_test_mark(test::lex(c.source, parsed.spans));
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

Result<Node> type_path(ParseStream& input) {
  return parse_path(input, PathStyle::Type);
}
Result<Node> expr_path(ParseStream& input) {
  return parse_path(input, PathStyle::Expr);
}
Result<Node> mod_path(ParseStream& input) {
  return parse_path(input, PathStyle::Mod);
}

// A path, then whatever it left, as leaves: shows where the path stops.
Result<Node> path_then_rest(ParseStream& input, PathStyle style) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY_ASSIGN(Node path, parse_path(input, style));
  out.children().push_back(std::move(path));
  input.rest(out.children());
  return out;
}

Result<Node> qpath(ParseStream& input, PathStyle style) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY(parse_qpath(input, style, out.children()));
  return out;
}

TEST(ParsePath, TypeStyle) {
  const DumpCase cases[] = {
      {"a", "(Path (PathSegment a))"},
      {"::a::b", "(Path : : (PathSegment a) : : (PathSegment b))"},
      {"self::a", "(Path (PathSegment self) : : (PathSegment a))"},
      {"super::super::a", "(Path (PathSegment super) : : (PathSegment super) : : (PathSegment a))"},
      {"crate::a", "(Path (PathSegment crate) : : (PathSegment a))"},
      // A 2015 module may be called `try`.
      {"try::a", "(Path (PathSegment try) : : (PathSegment a))"},
      {"Self::Item", "(Path (PathSegment Self) : : (PathSegment Item))"},
      {"$crate::a", "(Path (PathSegment $crate) : : (PathSegment a))"},
      {"r#type::r#match", "(Path (PathSegment r#type) : : (PathSegment r#match))"},
      {"Vec<u8>",
       "(Path (PathSegment Vec (AngleBracketedArgs < (GenericArg (TypePath (Path (PathSegment "
       "u8)))) >)))"},
      {"Vec::<u8>",
       "(Path (PathSegment Vec (AngleBracketedArgs : : < (GenericArg (TypePath (Path "
       "(PathSegment u8)))) >)))"},
      {"Map<K, V,>",
       "(Path (PathSegment Map (AngleBracketedArgs < (GenericArg (TypePath (Path (PathSegment "
       "K)))) , (GenericArg (TypePath (Path (PathSegment V)))) , >)))"},
      {"Empty<>", "(Path (PathSegment Empty (AngleBracketedArgs < >)))"},
      // `>>` is two puncts; each closes one list.
      {"Vec<Vec<u8>>",
       "(Path (PathSegment Vec (AngleBracketedArgs < (GenericArg (TypePath (Path (PathSegment "
       "Vec (AngleBracketedArgs < (GenericArg (TypePath (Path (PathSegment u8)))) >))))) >)))"},
      {"a::B<T>::c",
       "(Path (PathSegment a) : : (PathSegment B (AngleBracketedArgs < (GenericArg (TypePath "
       "(Path (PathSegment T)))) >)) : : (PathSegment c))"},
      {"Ref<'a, '_, 'static, 'r#b>",
       "(Path (PathSegment Ref (AngleBracketedArgs < (GenericArg (Lifetime ' a)) , (GenericArg "
       "(Lifetime ' _)) , (GenericArg (Lifetime ' static)) , (GenericArg (Lifetime ' r#b)) >)))"},
      {"Ref<$('a)>",
       "(Path (PathSegment Ref (AngleBracketedArgs < (GenericArg (Lifetime <<(Lifetime ' a)>>)) "
       ">)))"},
      {"Fn(A, B) -> C",
       "(Path (PathSegment Fn (ParenthesizedArgs ((TypePath (Path (PathSegment A))) , (TypePath "
       "(Path (PathSegment B)))) (ReturnType - > (TypePath (Path (PathSegment C)))))))"},
      {"FnOnce()", "(Path (PathSegment FnOnce (ParenthesizedArgs () (ReturnType))))"},
      {"FnMut(u8,)",
       "(Path (PathSegment FnMut (ParenthesizedArgs ((TypePath (Path (PathSegment u8))) ,) "
       "(ReturnType))))"},
      {"$(a::b)", "(Path <<(Path (PathSegment a) : : (PathSegment b))>>)"},
  };
  path_test_dumps(cases, std::size(cases), type_path);
}

TEST(ParsePath, GenericArgumentForms) {
  const DumpCase cases[] = {
      {"A<3, -1, true, 'c'>",
       "(Path (PathSegment A (AngleBracketedArgs < (GenericArg (ExprLit 3)) , (GenericArg "
       "(ExprUnary - (ExprLit 1))) , (GenericArg (ExprLit true)) , (GenericArg (ExprLit 'c')) "
       ">)))"},
      {"Iterator<Item = u8>",
       "(Path (PathSegment Iterator (AngleBracketedArgs < (GenericArg Item = (TypePath (Path "
       "(PathSegment u8)))) >)))"},
      {"Lend<Item<'a> = &'a u8>",
       "(Path (PathSegment Lend (AngleBracketedArgs < (GenericArg Item (AngleBracketedArgs < "
       "(GenericArg (Lifetime ' a)) >) = (TypeReference & (Lifetime ' a) (TypePath (Path "
       "(PathSegment u8))))) >)))"},
      {"Iterator<Item: Clone + 'a>",
       "(Path (PathSegment Iterator (AngleBracketedArgs < (GenericArg Item : (Bound (Path "
       "(PathSegment Clone))) + (Bound (Lifetime ' a))) >)))"},
      {"Trait<Assoc<T>: Copy>",
       "(Path (PathSegment Trait (AngleBracketedArgs < (GenericArg Assoc (AngleBracketedArgs < "
       "(GenericArg (TypePath (Path (PathSegment T)))) >) : (Bound (Path (PathSegment "
       "Copy)))) >)))"},
      // Only a bare name binds: a path with `::` before `=` stays a type and
      // the `=` is refused (see the error table).
      {"Fn<A::B>",
       "(Path (PathSegment Fn (AngleBracketedArgs < (GenericArg (TypePath (Path (PathSegment "
       "A) : : (PathSegment B)))) >)))"},
      {"Box<Error + Send>",
       "(Path (PathSegment Box (AngleBracketedArgs < (GenericArg (TypeTraitObject (Bound (Path "
       "(PathSegment Error))) + (Bound (Path (PathSegment Send))))) >)))"},
      {"A<$(u8)>",
       "(Path (PathSegment A (AngleBracketedArgs < (GenericArg (TypeGroup <<(TypePath (Path "
       "(PathSegment u8)))>>)) >)))"},
  };
  path_test_dumps(cases, std::size(cases), type_path);
}

// Const arguments that need the block and expression parsers.
TEST(ParsePath, ConstArgumentsParsedAsExpressions) {
  const DumpCase cases[] = {
      // A `$e:expr` fragment that is no type.
      {"A<$(u8), $(3)>",
       "(Path (PathSegment A (AngleBracketedArgs < (GenericArg (TypeGroup <<(TypePath (Path "
       "(PathSegment u8)))>>)) , (GenericArg (ExprGroup <<(ExprLit 3)>>)) >)))"},
      {"A<$(N + 1)>",
       "(Path (PathSegment A (AngleBracketedArgs < (GenericArg (ExprGroup <<(ExprBinary "
       "(ExprPath (Path (PathSegment N))) + (ExprLit 1))>>)) >)))"},
      // Forwarded through a second macro.
      {"A<$($(N + 1))>",
       "(Path (PathSegment A (AngleBracketedArgs < (GenericArg (ExprGroup <<(ExprGroup "
       "<<(ExprBinary (ExprPath (Path (PathSegment N))) + (ExprLit 1))>>)>>)) >)))"},
      {"A<{ N }>",
       "(Path (PathSegment A (AngleBracketedArgs < (GenericArg (ExprBlock (Block {(StmtExpr "
       "(ExprPath (Path (PathSegment N))))}))) >)))"},
  };
  path_test_dumps(cases, std::size(cases), type_path);
}

TEST(ParsePath, StylesDecideWhatOpensArguments) {
  const DumpCase expr_cases[] = {
      {"a::b", "(Verbatim (Path (PathSegment a) : : (PathSegment b)))"},
      {"f::<u8>::g",
       "(Verbatim (Path (PathSegment f (AngleBracketedArgs : : < (GenericArg (TypePath (Path "
       "(PathSegment u8)))) >)) : : (PathSegment g)))"},
      // A comparison, not arguments.
      {"a < b", "(Verbatim (Path (PathSegment a)) < b)"},
      {"f(x)", "(Verbatim (Path (PathSegment f)) (x))"},
  };
  path_test_dumps(expr_cases, std::size(expr_cases),
                  [](ParseStream& input) { return path_then_rest(input, PathStyle::Expr); });

  const DumpCase type_cases[] = {
      // The list closes at a `>` glued to what follows.
      {"Vec<u8>= x",
       "(Verbatim (Path (PathSegment Vec (AngleBracketedArgs < (GenericArg (TypePath (Path "
       "(PathSegment u8)))) >))) = x)"},
      {"A<B<C>>= x",
       "(Verbatim (Path (PathSegment A (AngleBracketedArgs < (GenericArg (TypePath (Path "
       "(PathSegment B (AngleBracketedArgs < (GenericArg (TypePath (Path (PathSegment C)))) "
       ">))))) >))) = x)"},
      {"A<B>>= x",
       "(Verbatim (Path (PathSegment A (AngleBracketedArgs < (GenericArg (TypePath (Path "
       "(PathSegment B)))) >))) > = x)"},
      {"a <= b", "(Verbatim (Path (PathSegment a)) < = b)"},
  };
  path_test_dumps(type_cases, std::size(type_cases),
                  [](ParseStream& input) { return path_then_rest(input, PathStyle::Type); });

  const DumpCase mod_cases[] = {
      {"crate::a::b",
       "(Verbatim (Path (PathSegment crate) : : (PathSegment a) : : (PathSegment "
       "b)))"},
      // `use` trees carry on after a module path.
      {"a::*", "(Verbatim (Path (PathSegment a)) : : *)"},
      {"a::{b}", "(Verbatim (Path (PathSegment a)) : : {b})"},
      {"a<T>", "(Verbatim (Path (PathSegment a)) < T >)"},
      {"a::<T>", "(Verbatim (Path (PathSegment a)) : : < T >)"},
  };
  path_test_dumps(mod_cases, std::size(mod_cases),
                  [](ParseStream& input) { return path_then_rest(input, PathStyle::Mod); });
}

TEST(ParsePath, QualifiedPaths) {
  const DumpCase type_cases[] = {
      {"<T as Trait>::Assoc",
       "(Verbatim (QSelf < (TypePath (Path (PathSegment T))) as (Path (PathSegment Trait)) >) "
       "(Path : : (PathSegment Assoc)))"},
      {"<Vec<u8> as IntoIterator<X>>::Item",
       "(Verbatim (QSelf < (TypePath (Path (PathSegment Vec (AngleBracketedArgs < (GenericArg "
       "(TypePath (Path (PathSegment u8)))) >)))) as (Path (PathSegment IntoIterator "
       "(AngleBracketedArgs < (GenericArg (TypePath (Path (PathSegment X)))) >))) >) (Path : : "
       "(PathSegment Item)))"},
      {"<[T]>::A::B",
       "(Verbatim (QSelf < (TypeSlice [(TypePath (Path (PathSegment T)))]) >) (Path : : "
       "(PathSegment A) : : (PathSegment B)))"},
      {"<<A as B>::C as D>::E",
       "(Verbatim (QSelf < (TypePath (QSelf < (TypePath (Path (PathSegment A))) as (Path "
       "(PathSegment B)) >) (Path : : (PathSegment C))) as (Path (PathSegment D)) >) (Path : : "
       "(PathSegment E)))"},
      {"a::b", "(Verbatim (Path (PathSegment a) : : (PathSegment b)))"},
  };
  path_test_dumps(type_cases, std::size(type_cases),
                  [](ParseStream& input) { return qpath(input, PathStyle::Type); });

  const DumpCase expr_cases[] = {
      {"<T>::f::<u8>",
       "(Verbatim (QSelf < (TypePath (Path (PathSegment T))) >) (Path : : (PathSegment f "
       "(AngleBracketedArgs : : < (GenericArg (TypePath (Path (PathSegment u8)))) >))))"},
  };
  path_test_dumps(expr_cases, std::size(expr_cases),
                  [](ParseStream& input) { return qpath(input, PathStyle::Expr); });
}

TEST(ParsePath, Lifetimes) {
  const DumpCase cases[] = {
      {"'a", "(Lifetime ' a)"},
      {"'static", "(Lifetime ' static)"},
      {"'_", "(Lifetime ' _)"},
      {"'r#a", "(Lifetime ' r#a)"},
      {"$('a)", "(Lifetime <<(Lifetime ' a)>>)"},
  };
  path_test_dumps(cases, std::size(cases), parse_lifetime);
}

TEST(ParsePath, Errors) {
  const ErrorCase cases[] = {
      {"Vec<u8", "unexpected end of input, expected `,` or `>` @ call site"},
      {"(Vec<u8)", "unexpected end of input, expected `,` or `>` @ 1:8", true},
      {"(Vec<)", "unexpected end of input, expected type @ 1:6", true},
      {"Vec<u8 u16>", "expected `,` or `>` @ 1:8"},
      {"Vec<,>", "expected type @ 1:5"},
      {"a::", "unexpected end of input, expected identifier @ call site"},
      {"[a::]", "unexpected end of input, expected identifier @ 1:5", true},
      {"a::match", "expected identifier, found keyword `match` @ 1:4"},
      {"a::_", "expected identifier, found `_` @ 1:4"},
      {"match", "expected identifier, found keyword `match` @ 1:1"},
      {"1", "expected identifier @ 1:1"},
      {"A<B::C = u8>", "expected `,` or `>` @ 1:8"},
      {"A<Self = u8>", "expected `,` or `>` @ 1:8"},
      {"Fn(u8 u16)", "expected `,` @ 1:7"},
      {"Fn() ->", "unexpected end of input, expected type @ call site"},
      {"Iterator<Item = >", "expected type @ 1:17"},
      {"Iterator<Item: >", "expected trait or lifetime @ 1:16"},
      {"$(a b)", "expected path @ 1:2"},
  };
  path_test_errors(cases, std::size(cases), type_path);

  const ErrorCase qpath_cases[] = {
      {"<T as Trait", "unexpected end of input, expected `>` @ call site"},
      {"<T Trait>::X", "expected `as` or `>` @ 1:4"},
      {"<T>", "unexpected end of input, expected `::` @ call site"},
      {"(<T>)", "unexpected end of input, expected `::` @ 1:5", true},
      {"<T>::", "unexpected end of input, expected identifier @ call site"},
  };
  path_test_errors(qpath_cases, std::size(qpath_cases),
                   [](ParseStream& input) { return qpath(input, PathStyle::Type); });

  const ErrorCase lifetime_cases[] = {
      {"a", "expected lifetime @ 1:1"},
      {"()", "unexpected end of input, expected lifetime @ 1:2", true},
  };
  path_test_errors(lifetime_cases, std::size(lifetime_cases), parse_lifetime);

  const ErrorCase mod_cases[] = {
      {"a::b<T>", "unexpected token @ 1:5"},
  };
  path_test_errors(mod_cases, std::size(mod_cases), mod_path);
  const ErrorCase expr_cases[] = {
      {"f::<u8", "unexpected end of input, expected `,` or `>` @ call site"},
  };
  path_test_errors(expr_cases, std::size(expr_cases), expr_path);
}

TEST(ParsePath, DeepNestingIsAnErrorNotACrash) {
  std::string source;
  for (int i = 0; i < 300; ++i)
    source += "Vec<";
  source += "u8";
  for (int i = 0; i < 300; ++i)
    source += ">";
  test::Parsed parsed = test::parse(source, type_path);
  ASSERT_FALSE(parsed.result.ok());
  EXPECT_NE(parsed.result.error().text().find("nested more than"), std::string::npos)
      << parsed.result.error().text();

  // Nested arguments that are not types recurse as well.
  std::string bindings;
  for (int i = 0; i < 300; ++i)
    bindings += "A<B = ";
  bindings += "u8";
  for (int i = 0; i < 300; ++i)
    bindings += ">";
  parsed = test::parse(bindings, type_path);
  ASSERT_FALSE(parsed.result.ok());
  EXPECT_NE(parsed.result.error().text().find("nested more than"), std::string::npos)
      << parsed.result.error().text();
}

TEST(ParsePath, FragmentsThatAreNeitherTypeNorExpressionFailOnce) {
  // `f::<$( f::<$( ... ; ... )> )>`: every fragment could be a type or a
  // const expression. Trying each inner one both ways for each way of the
  // outer one would never finish; the parse must fail, and soon.
  TokenStream tokens{TokenTree::punct(';', token::Spacing::Alone, 0)};
  for (int i = 0; i < 40; ++i) {
    const TokenStream path{TokenTree::ident("f", 0),
                           TokenTree::punct(':', token::Spacing::Joint, 0),
                           TokenTree::punct(':', token::Spacing::Alone, 0),
                           TokenTree::punct('<', token::Spacing::Alone, 0),
                           TokenTree::group(Delimiter::None, tokens, 0),
                           TokenTree::punct('>', token::Spacing::Alone, 0)};
    tokens = path;
  }
  EXPECT_FALSE(parse_all(tokens, type_path).ok());
}

}  // namespace
}  // namespace moorage::syntax

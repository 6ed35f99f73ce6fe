// Paths, qualified paths, lifetimes and generic arguments.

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

// The wrappers from here on fix the path style, because the check helpers and ParseFn take a
// parser whose one argument is the input.
Result<Node> type_path(ParseStream& input) {
  return parse_path(input, PathStyle::Type);
}
Result<Node> expr_path(ParseStream& input) {
  return parse_path(input, PathStyle::Expr);
}
Result<Node> mod_path(ParseStream& input) {
  return parse_path(input, PathStyle::Mod);
}

// A qualified path can yield two nodes, a QSelf and a Path, so parse_qpath appends to a list and
// returns just a Status. These wrappers keep that shape for the list helper.
Status type_qpath(ParseStream& input, Vec<Node>& into) {
  return parse_qpath(input, PathStyle::Type, into);
}
Status expr_qpath(ParseStream& input, Vec<Node>& into) {
  return parse_qpath(input, PathStyle::Expr, into);
}

// The qualified path, with its parts in a Verbatim node.
Result<Node> type_qpath_node(ParseStream& input) {
  // The error helper is given parsers that return a single node, so the list is gathered as the
  // children of one container node.
  Node out(NodeKind::Verbatim);
  // A failed Status leaves the function here, so the error reaches the table check with its
  // message and position unchanged.
  MOORAGE_TRY(type_qpath(input, out.children()));
  return out;
}

// In a type, `<` opens arguments with or without a `::` before it. `Vec<u8>` and `Vec::<u8>`
// differ only by the extra `: :` kept in the dump, and trailing commas are kept as well.
// Parenthesized arguments always carry a ReturnType, which is empty when no `->` follows. A path
// inside an invisible group, as in `$(a::b)`, leaves no group node behind.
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
      // The cursor reads through fragments that are no whole type.
      {"Ref<$('a)>",
       "(Path (PathSegment Ref (AngleBracketedArgs < (GenericArg (Lifetime ' a)) >)))"},
      {"Fn(A, B) -> C",
       "(Path (PathSegment Fn (ParenthesizedArgs ((TypePath (Path (PathSegment A))) , (TypePath "
       "(Path (PathSegment B)))) (ReturnType - > (TypePath (Path (PathSegment C)))))))"},
      {"FnOnce()", "(Path (PathSegment FnOnce (ParenthesizedArgs () (ReturnType))))"},
      {"FnMut(u8,)",
       "(Path (PathSegment FnMut (ParenthesizedArgs ((TypePath (Path (PathSegment u8))) ,) "
       "(ReturnType))))"},
      {"$(a::b)", "(Path (PathSegment a) : : (PathSegment b))"},
  };
  test::check_full_dumps(type_path, cases);
}

// What follows the first name decides the form. `Item = u8` is a binding, `Item: Clone` a
// constraint, and either may have arguments of its own on the name, as in `Item<'a> = ...`. A `+`
// after a type makes a trait object. Literals become expressions, and `-1` is an ExprUnary over
// the literal 1, unlike in a pattern, where the sign is part of the PatLit.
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
  test::check_full_dumps(type_path, cases);
}

// Const arguments that need the block and expression parsers.
TEST(ParsePath, ConstArgumentsParsedAsExpressions) {
  // A fragment is taken as a type when it can be one: `$(u8)` gives a TypeGroup, while `$(3)` and
  // `$(N + 1)` give an ExprGroup. Each extra layer of forwarding adds one more ExprGroup. Braces
  // force the expression reading, so the `N` in `{ N }` is an ExprPath, whereas a bare name in an
  // argument list is a type.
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
  test::check_full_dumps(type_path, cases);
}

// The three styles differ in what they do at a `<`. Expression style needs `::` before it, type
// style takes it directly, and module style never opens arguments, so it leaves even `::<T>`
// unread.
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
  // The parser may stop early here. The dump puts the parsed node first and the unread tokens
  // after it, so `a < b` shows the path `a` and then `< b`.
  test::check_full_prefix_dumps(expr_path, expr_cases);

  // Each list takes exactly one `>`, whatever it is joined to. In `A<B<C>>= x` two lists use both
  // and leave `= x`, while in `A<B>>= x` the single list uses the first and leaves `> = x`. In `a
  // <= b` the `<` belongs to a comparison and must not open a list.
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
  test::check_full_prefix_dumps(type_path, type_cases);

  // A `::` is consumed only together with a segment after it. Were it taken first, the caller
  // reading `a::*` or `a::{b}` would find its separator gone.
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
  test::check_full_prefix_dumps(mod_path, mod_cases);
}

// The type inside `<...>` is parsed in full, so it can be a slice, carry arguments or be a
// qualified path itself. In `<<A as B>::C as D>::E` the inner QSelf sits in a TypePath within the
// outer one.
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
  // The Verbatim in these dumps holds the entries of the filled list: a QSelf and a Path for a
  // qualified path, but a lone Path for plain `a::b`.
  test::check_full_list_dumps(type_qpath, type_cases, false);

  // The style also governs the path after the QSelf, so in an expression `f` takes its arguments
  // through `::<`.
  const DumpCase expr_cases[] = {
      {"<T>::f::<u8>",
       "(Verbatim (QSelf < (TypePath (Path (PathSegment T))) >) (Path : : (PathSegment f "
       "(AngleBracketedArgs : : < (GenericArg (TypePath (Path (PathSegment u8)))) >))))"},
  };
  test::check_full_list_dumps(expr_qpath, expr_cases, false);
}

// A lifetime is a quote followed by a name, and `'static`, `'_` and raw names get the same node as
// `'a`. The invisible group around `$('a)` is read through and leaves no trace in the dump.
TEST(ParsePath, Lifetimes) {
  const DumpCase cases[] = {
      {"'a", "(Lifetime ' a)"},     {"'static", "(Lifetime ' static)"}, {"'_", "(Lifetime ' _)"},
      {"'r#a", "(Lifetime ' r#a)"}, {"$('a)", "(Lifetime ' a)"},
  };
  test::check_full_dumps(parse_lifetime, cases);
}

// Where input ends decides the position. `Vec<u8` ends outside any group and is reported at the
// call site, while rows flagged true are parsed inside their outer group and point at its closing
// delimiter, column 8 for `(Vec<u8)`. In `A<B::C = u8>` and `A<Self = u8>` the left side has
// already been read as a type, so the `=` at column 8 stands where `,` or `>` must come.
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
      // Read through, a fragment is only its tokens.
      {"$(a b)", "unexpected token @ 1:5"},
  };
  test::check_full_errors(type_path, cases);

  // A closing `>` is not enough: a QSelf must be followed by `::` and a segment, so `<T>` alone is
  // an error and so is `<T>::`.
  const ErrorCase qpath_cases[] = {
      {"<T as Trait", "unexpected end of input, expected `>` @ call site"},
      {"<T Trait>::X", "expected `as` or `>` @ 1:4"},
      {"<T>", "unexpected end of input, expected `::` @ call site"},
      {"(<T>)", "unexpected end of input, expected `::` @ 1:5", true},
      {"<T>::", "unexpected end of input, expected identifier @ call site"},
  };
  test::check_full_errors(type_qpath_node, qpath_cases);

  const ErrorCase lifetime_cases[] = {
      {"a", "expected lifetime @ 1:1"},
      {"()", "unexpected end of input, expected lifetime @ 1:2", true},
  };
  test::check_full_errors(parse_lifetime, lifetime_cases);

  // This helper wants the whole input consumed. The module parser stops after `a::b`, and the `<`
  // it leaves at column 5 becomes the error, whereas the prefix check accepts such a remainder.
  const ErrorCase mod_cases[] = {
      {"a::b<T>", "unexpected token @ 1:5"},
  };
  test::check_full_errors(mod_path, mod_cases);
  // Once `::<` has opened a list, expression style needs the closing `>` just as type style does.
  const ErrorCase expr_cases[] = {
      {"f::<u8", "unexpected end of input, expected `,` or `>` @ call site"},
  };
  test::check_full_errors(expr_path, expr_cases);
}

// Each generic argument list counts one level: 256 of them nested parse,
// twice as many are refused as too deep, never a crash. Arguments that
// are no types nest the same way.
TEST(ParsePath, DeepNesting) {
  // A source is `open` repeated `levels` times, then `u8`, then `close` repeated as often. With
  // `A<B = ` and two levels that is `A<B = A<B = u8>>`. The parser defaults to type_path and can
  // be set for each row.
  struct Case {
    const char* open;
    const char* close;
    int levels;
    bool ok;
    ParseFn parse = type_path;
  };
  // `levels` counts repetitions and not lists: `A<B: C<` opens two lists each time, and 256
  // repetitions of it are still expected to parse. The last pair uses parse_type because its
  // source starts with a qualified path, which type_path does not read.
  const Case cases[] = {
      {"Option<", ">", 256, true},          {"Option<", ">", 600, false},
      {"A<B = ", ">", 256, true},           {"A<B = ", ">", 600, false},
      {"A<B: C<", ">>", 256, true},         {"A<B: C<", ">>", 600, false},
      {"<", ">::A", 256, true, parse_type}, {"<", ">::A", 600, false, parse_type},
  };
  for (const Case& c : cases) {
    std::string source;
    for (int i = 0; i < c.levels; ++i)
      source += c.open;
    source += "u8";
    for (int i = 0; i < c.levels; ++i)
      source += c.close;
    // The opener names the failing row, since the generated source would be too long to print
    // usefully.
    SCOPED_TRACE(c.open);
    test::Parsed parsed = test::parse(test::str(source), c.parse, full_grammar());
    EXPECT_EQ(parsed.result.ok(), c.ok) << c.levels;
    // The kind matters as well as the failure, because a malformed source would also fail, but
    // with a different kind. The check on ok() keeps error() from being read on a success.
    if (!c.ok && !parsed.result.ok()) {
      EXPECT_EQ(parsed.result.error().kind(), Error::Kind::TooDeep) << parsed.result.error().text();
    }
  }
}

TEST(ParsePath, FragmentsThatAreNeitherTypeNorExpressionFailOnce) {
  // `f::<$( f::<$( ... ; ... )> )>`: every fragment could be a type or a
  // const expression. Trying each inner one both ways for each way of the
  // outer one would never finish; the parse must fail, and soon.
  TokenStream tokens{TokenTree::punct(';', token::Spacing::Alone, 0)};
  // Each pass puts the tokens so far into `f::<$(...)>`, starting from a lone `;` that is neither
  // a type nor an expression. If both readings were retried at each of the 40 levels, the
  // innermost fragment would be parsed about 2^40 times, roughly a trillion.
  for (int i = 0; i < 40; ++i) {
    // The first colon is Joint so that the pair reads as `::`. The group without delimiters plays
    // the part of a macro fragment, which is what leaves the choice between type and expression
    // open.
    const TokenStream path{TokenTree::ident("f", 0),
                           TokenTree::punct(':', token::Spacing::Joint, 0),
                           TokenTree::punct(':', token::Spacing::Alone, 0),
                           TokenTree::punct('<', token::Spacing::Alone, 0),
                           TokenTree::group(Delimiter::None, tokens, 0),
                           TokenTree::punct('>', token::Spacing::Alone, 0)};
    tokens = path;
  }
  // Only failure is asserted, not its kind or position. A return to exponential retrying would
  // show up as a test that does not finish.
  EXPECT_FALSE(parse_all(tokens, type_path, full_grammar()).ok());
}

}  // namespace
}  // namespace moorage::syntax

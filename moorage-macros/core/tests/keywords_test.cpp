// `async`, `await`, `dyn`, `try` and `gen` are names in 2015 code. The
// compiler has judged the input by its own edition, so each reads as a
// keyword only where the keyword reading is possible, and as a name
// everywhere a name goes.

#include <gtest/gtest.h>

#include "syntax/full/parse_full.h"
#include "tests/full_support.h"

namespace moorage::syntax {
namespace {

struct KeywordCase {
  ParseFn parse;
  const char* source;
  const char* dump;  // as `brief` writes it
};

TEST(Keywords, ByWhatTheTokensAre) {
  const KeywordCase cases[] = {
      // `async` qualifies a function and opens blocks and closures.
      {parse_item, "async fn f() {}",
       "(ItemFn (Visibility) (Signature async fn f (Generics) () (ReturnType) (WhereClause)) "
       "(Block {}))"},
      {parse_item, "fn async() {}",
       "(ItemFn (Visibility) (Signature fn async (Generics) () (ReturnType) (WhereClause)) "
       "(Block {}))"},
      {parse_expr, "async move {}", "(ExprAsync async move (Block {}))"},
      {parse_expr, "async |x| x", "(ExprClosure async | (ClosureParam (PatIdent x)) | x)"},
      {parse_expr, "async::f(async) + async.async",
       "(ExprBinary (ExprCall (ExprPath (Path (PathSegment async) : : (PathSegment f))) (async)) "
       "+ (ExprField async . async))"},
      {parse_stmt, "let async = 1;", "(StmtLocal let (PatIdent async) = (ExprLit 1) ;)"},
      // `.await` unless it is called: a 2015 method of that name.
      {parse_expr, "x.await?", "(ExprTry (ExprAwait x . await) ?)"},
      {parse_expr, "x.await(y)", "(ExprMethodCall x . await (y))"},
      {parse_expr, "x.await::<T>()",
       "(ExprMethodCall x . await (AngleBracketedArgs : : < (GenericArg T) >) ())"},
      {parse_expr, "await + 1", "(ExprBinary await + (ExprLit 1))"},
      // `dyn` is a keyword before a bound, and not before `::` or `<`.
      {parse_type, "dyn Tr + 'a",
       "(TypeTraitObject dyn (Bound (Path (PathSegment Tr))) + (Bound (Lifetime ' a)))"},
      {parse_type, "dyn 'a", "(TypeTraitObject dyn (Bound (Lifetime ' a)))"},
      {parse_type, "dyn for<'a> Fn(&'a u8)",
       "(TypeTraitObject dyn (Bound (BoundLifetimes for < (LifetimeParam (Lifetime ' a)) >) (Path "
       "(PathSegment Fn (ParenthesizedArgs ((TypeReference & (Lifetime ' a) u8)) "
       "(ReturnType))))))"},
      {parse_type, "dyn::Tr", "(TypePath (Path (PathSegment dyn) : : (PathSegment Tr)))"},
      {parse_type, "dyn<T>",
       "(TypePath (Path (PathSegment dyn (AngleBracketedArgs < (GenericArg T) >))))"},
      {parse_type, "Box<dyn>",
       "(TypePath (Path (PathSegment Box (AngleBracketedArgs < (GenericArg dyn) >))))"},
      {parse_type, "dyn + Send",
       "(TypeTraitObject (Bound (Path (PathSegment dyn))) + (Bound (Path (PathSegment Send))))"},
      {parse_item, "struct dyn { dyn: dyn }",
       "(ItemStruct (Visibility) struct dyn (Generics) (WhereClause) (FieldsNamed {(Field "
       "(Visibility) dyn : dyn)}))"},
      // `try` opens a block; `try!` and `try::` are 2015 names.
      {parse_expr, "try { x? }", "(ExprTryBlock try (Block {(StmtExpr (ExprTry x ?))}))"},
      {parse_expr, "try!(x)", "(ExprMacro (Macro (Path (PathSegment try)) ! (x)))"},
      {parse_expr, "try::f(try)",
       "(ExprCall (ExprPath (Path (PathSegment try) : : (PathSegment f))) (try))"},
      {parse_item, "mod try;", "(ItemMod (Visibility) mod try ;)"},
      {parse_item, "macro_rules! try { () => {} }",
       "(ItemMacro (Path (PathSegment macro_rules)) ! try {() => {}})"},
      // `gen` is a name everywhere: a module, a method, a binding.
      {parse_item, "mod gen { fn gen() {} }",
       "(ItemMod (Visibility) mod gen {(ItemFn (Visibility) (Signature fn gen (Generics) () "
       "(ReturnType) (WhereClause)) (Block {}))})"},
      {parse_expr, "rng.gen::<u8>() + gen",
       "(ExprBinary (ExprMethodCall rng . gen (AngleBracketedArgs : : < (GenericArg u8) >) ()) + "
       "gen)"},
      {parse_pat, "Some(gen) | gen::X",
       "(PatOr (PatTupleStruct (Path (PathSegment Some)) ((PatIdent gen))) | (PatPath (Path "
       "(PathSegment gen) : : (PathSegment X))))"},
  };
  for (const KeywordCase& c : cases)
    test::expect_full_dump(c.source, c.parse, c.dump, true);
}

}  // namespace
}  // namespace moorage::syntax

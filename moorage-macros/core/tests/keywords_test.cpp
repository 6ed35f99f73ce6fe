// Keywords: the list of token/keywords.def, how each class of keyword
// reads in the lexer and at the cursor, and how the words that only later
// editions reserve read in the full grammar.

#include <gtest/gtest.h>

#include <iterator>

#include "syntax/full/parse_full.h"
#include "tests/full_support.h"
#include "token/keywords.h"
#include "token/lexer.h"

namespace moorage::syntax {
namespace {

using token::Edition;
using token::KeywordClass;
using token::TokenStream;

// Every keyword, written out here a second time from the language's own
// list, so that a word misfiled in token/keywords.def shows.
struct ListedKeyword {
  const char* spelling;
  KeywordClass kind;
  Edition since;
};

constexpr KeywordClass Strict = KeywordClass::Strict;
constexpr KeywordClass Path = KeywordClass::Path;
constexpr KeywordClass Reserved = KeywordClass::Reserved;
constexpr KeywordClass Weak = KeywordClass::Weak;
constexpr Edition E2015 = Edition::Rust2015;
constexpr Edition E2018 = Edition::Rust2018;
constexpr Edition E2024 = Edition::Rust2024;

constexpr ListedKeyword every_keyword[] = {
    {"as", Strict, E2015},        {"break", Strict, E2015},    {"const", Strict, E2015},
    {"continue", Strict, E2015},  {"else", Strict, E2015},     {"enum", Strict, E2015},
    {"extern", Strict, E2015},    {"false", Strict, E2015},    {"fn", Strict, E2015},
    {"for", Strict, E2015},       {"if", Strict, E2015},       {"impl", Strict, E2015},
    {"in", Strict, E2015},        {"let", Strict, E2015},      {"loop", Strict, E2015},
    {"match", Strict, E2015},     {"mod", Strict, E2015},      {"move", Strict, E2015},
    {"mut", Strict, E2015},       {"pub", Strict, E2015},      {"ref", Strict, E2015},
    {"return", Strict, E2015},    {"static", Strict, E2015},   {"struct", Strict, E2015},
    {"trait", Strict, E2015},     {"true", Strict, E2015},     {"type", Strict, E2015},
    {"unsafe", Strict, E2015},    {"use", Strict, E2015},      {"where", Strict, E2015},
    {"while", Strict, E2015},     {"async", Strict, E2018},    {"await", Strict, E2018},
    {"dyn", Strict, E2018},       {"crate", Path, E2015},      {"self", Path, E2015},
    {"Self", Path, E2015},        {"super", Path, E2015},      {"abstract", Reserved, E2015},
    {"become", Reserved, E2015},  {"box", Reserved, E2015},    {"do", Reserved, E2015},
    {"final", Reserved, E2015},   {"macro", Reserved, E2015},  {"override", Reserved, E2015},
    {"priv", Reserved, E2015},    {"typeof", Reserved, E2015}, {"unsized", Reserved, E2015},
    {"virtual", Reserved, E2015}, {"yield", Reserved, E2015},  {"try", Reserved, E2018},
    {"gen", Reserved, E2024},     {"auto", Weak, E2015},       {"default", Weak, E2015},
    {"macro_rules", Weak, E2015}, {"raw", Weak, E2015},        {"safe", Weak, E2015},
    {"union", Weak, E2015},
};

// What the lexer makes of `source`: the shape of its trees, or the error.
String keyword_lexed(Str source) {
  token::SourceMap spans;
  const token::Result<TokenStream> lexed = token::lex(source, spans);
  if (!lexed) return String("error: ") + lexed.error().text();
  return test::shape(*lexed);
}

// How the cursor reads the one identifier `source` lexes to: whether it is
// a plain name, and what parse_ident and parse_any_ident make of it.
String keyword_read(Str source) {
  token::SourceMap spans;
  const TokenStream tokens = test::lex(source, spans);
  Parser plain(tokens);
  String out = plain.input().peek_plain_ident() ? "name" : "no name";
  const Result<Node> ident = plain.input().parse_ident();
  out += ident ? String(", ident") : String(", ") + ident.error().text();
  Parser any(tokens);
  const Result<Node> any_ident = any.input().parse_any_ident();
  out += any_ident && any.input().empty() ? ", any ident" : ", no ident at all";
  return out;
}

TEST(KeywordList, ClassifiedAsListed) {
  EXPECT_EQ(std::size(token::keywords), std::size(every_keyword));
  for (const ListedKeyword& c : every_keyword) {
    SCOPED_TRACE(c.spelling);
    const token::Keyword* keyword = token::find_keyword(c.spelling);
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(keyword->spelling, c.spelling);
    EXPECT_EQ(keyword->kind, c.kind);
    EXPECT_EQ(keyword->since, c.since);
    EXPECT_EQ(token::is_path_keyword(c.spelling), c.kind == Path);
    EXPECT_EQ(token::can_be_raw(c.spelling), c.kind != Path);
  }
  // Each spelling once: the first entry found for it is the entry itself.
  for (const token::Keyword& keyword : token::keywords)
    EXPECT_EQ(token::find_keyword(keyword.spelling), &keyword) << keyword.spelling;
  // Exact text: a raw identifier, another case, or a part is no keyword.
  for (const Str text : {Str("r#match"), Str("Match"), Str("matc"), Str("matchx"), Str("")}) {
    EXPECT_EQ(token::find_keyword(text), nullptr) << text;
  }
  EXPECT_FALSE(token::can_be_raw(kw::underscore));
  // The names whose spelling is not the name.
  EXPECT_EQ(kw::self_value, "self");
  EXPECT_EQ(kw::self_type, "Self");
  EXPECT_EQ(kw::underscore, "_");
}

TEST(KeywordList, EachClassReadsAsItDoes) {
  for (const ListedKeyword& c : every_keyword) {
    SCOPED_TRACE(c.spelling);
    const String word(c.spelling);
    const String raw = String("r#") + word;
    // A keyword in every edition names nothing unless written raw; a word
    // that only later editions reserve, or that is a keyword only where the
    // grammar asks for it, names anything.
    const bool reserved_everywhere = c.since == E2015 && c.kind != Weak;
    EXPECT_EQ(syntax::is_keyword(word), reserved_everywhere);
    EXPECT_EQ(keyword_lexed(word), String("i:") + word);
    EXPECT_EQ(keyword_read(word),
              reserved_everywhere
                  ? String("no name, expected identifier, found keyword `") + word + "`, any ident"
                  : String("name, ident, any ident"));
    // Raw, any word but a path keyword is a name; a path keyword cannot be
    // written raw at all.
    if (c.kind == Path) {
      EXPECT_EQ(keyword_lexed(raw), String("error: `") + word + "` cannot be a raw identifier");
      EXPECT_EQ(keyword_lexed(String("'") + raw),
                String("error: `") + word + "` cannot be a raw lifetime");
    } else {
      EXPECT_EQ(keyword_lexed(raw), String("i:") + raw);
      EXPECT_EQ(keyword_lexed(String("'") + raw), String("p:'J i:") + raw);
      EXPECT_EQ(keyword_read(raw), "name, ident, any ident");
      EXPECT_FALSE(syntax::is_keyword(raw));
    }
  }
  // `_` is no keyword, and no name either.
  EXPECT_FALSE(syntax::is_keyword("_"));
  EXPECT_EQ(keyword_lexed("r#_"), "error: `_` cannot be a raw identifier");
  EXPECT_EQ(keyword_read("_"),
            "no name, expected identifier, found reserved identifier `_`, any ident");
}

// `async`, `await`, `dyn`, `try` and `gen` are names in 2015 code. The
// compiler has judged the input by its own edition, so each reads as a
// keyword only where the keyword reading is possible, and as a name
// everywhere a name goes.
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

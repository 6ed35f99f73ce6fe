// The macro's Self rewrite held to the reference over the full tree, on
// hand-written cases; the corpus tool does the same over real code. Each
// case pins the reference's result too, so that the two cannot agree on a
// wrong answer.

#include <gtest/gtest.h>

#include "syntax/full/differential.h"
#include "syntax/full/parse_full.h"
#include "tests/full_support.h"
#include "token/text.h"

namespace moorage::syntax {
namespace {

using token::TokenStream;
using token::TokenTree;

String self_rewrite_describe(const Mismatch& mismatch) {
  String text("reason: ");
  text += mismatch.reason;
  text += "\n  expected: ";
  text += token::to_text(mismatch.expected);
  text += "\n  actual:   ";
  text += token::to_text(mismatch.actual);
  return text;
}

struct RewriteCase {
  RewriteUnit unit;
  const char* source;
  // The reference's result, as `compact` writes it; nullptr when it is the
  // source itself.
  const char* rewritten;
};

// `Foo<'a, T>` throughout: its type form and its expression form differ.
TEST(SelfRewrite, TheMacroAgreesWithTheReference) {
  using U = RewriteUnit;
  const RewriteCase cases[] = {
      // Types.
      {U::Type, "Self", "Foo<'a,T>"},
      {U::Type, "Option<Box<Self>>", "Option<Box<Foo<'a,T>>>"},
      {U::Type, "Self::Output", "<Foo<'a,T>>::Output"},
      {U::Type, "<Self as Trait>::Output", "<Foo<'a,T>asTrait>::Output"},
      {U::Type, "<T as Self>::Output", nullptr},
      {U::Type, "[u8; Self::LEN]", "[u8;<Foo<'a,T>>::LEN]"},
      {U::Type, "fn(Self) -> Vec<Self>", "fn(Foo<'a,T>)->Vec<Foo<'a,T>>"},
      {U::Type, "impl Fn(&Self) -> (Self, Self) + Send",
       "implFn(&Foo<'a,T>)->(Foo<'a,T>,Foo<'a,T>)+Send"},
      {U::Type, "Bar<{ Self::N }, Self>", "Bar<{<Foo<'a,T>>::N},Foo<'a,T>>"},
      {U::Type, "dyn Self + Tr<Self>", "dynSelf+Tr<Foo<'a,T>>"},
      {U::Type, "Self<u8>::X", nullptr},
      {U::Type, "::Self::X", nullptr},
      {U::Type, "m!(Self::X, self)", "m!(<Foo<'a,T>>::X,__self)"},
      {U::Type, "&'a mut [Self]", "&'amut[Foo<'a,T>]"},
      {U::Bounds, "Clone + Into<Self> + Self + for<'b> Fn(&'b Self)",
       "Clone+Into<Foo<'a,T>>+Self+for<'b>Fn(&'bFoo<'a,T>)"},
      // Expressions: paths, struct literals, turbofish, qualified paths,
      // casts, closures.
      {U::Expr, "Self", "Foo::<'a,T>"},
      {U::Expr, "Self::new(self.a, self)", "<Foo<'a,T>>::new(__self.a,__self)"},
      {U::Expr, "Self { a: self.b, ..Self::default() }",
       "Foo::<'a,T>{a:__self.b,..<Foo<'a,T>>::default()}"},
      {U::Expr, "Self::V { a: 1 }", "Foo::<'a,T>::V{a:1}"},
      {U::Expr, "Self::<u8>::f()", nullptr},
      {U::Expr, "Vec::<Self>::new()", "Vec::<Foo<'a,T>>::new()"},
      {U::Expr, "<Self as Tr>::f(self)", "<Foo<'a,T>asTr>::f(__self)"},
      {U::Expr, "<Vec<Self>>::len(&v)", "<Vec<Foo<'a,T>>>::len(&v)"},
      {U::Expr, "self.a as Self::A + self.b as usize", "__self.aas<Foo<'a,T>>::A+__self.basusize"},
      {U::Expr, "|x: Self| -> Self { self.f(x) }", "|x:Foo<'a,T>|->Foo<'a,T>{__self.f(x)}"},
      {U::Expr, "move || Self::g(self)", "move||<Foo<'a,T>>::g(__self)"},
      {U::Expr, "self::module::f(x.self_method(), y.self)", nullptr},
      {U::Expr, "[Self::A; Self::N]", "[<Foo<'a,T>>::A;<Foo<'a,T>>::N]"},
      // Patterns.
      {U::Pat, "Self { a, .. }", "Foo::<'a,T>{a,..}"},
      {U::Pat, "Self::A(x) | Self(y) | Self", "Foo::<'a,T>::A(x)|Foo::<'a,T>(y)|Foo::<'a,T>"},
      {U::Pat, "Self::C | <Self>::D", "<Foo<'a,T>>::C|<Foo<'a,T>>::D"},
      {U::Pat, "Self::MIN..=Self::MAX", "<Foo<'a,T>>::MIN..=<Foo<'a,T>>::MAX"},
      {U::Pat, "&(Self::A { x }, [Self::B, ..])", "&(Foo::<'a,T>::A{x},[<Foo<'a,T>>::B,..])"},
      // Statements: let and let-else, match arms with guards and block
      // bodies, labels, loops.
      {U::Body, "let x: Self = Self::new(); x", "letx:Foo<'a,T>=<Foo<'a,T>>::new();x"},
      {U::Body, "let Self { a } = self else { return Self::E; };",
       "letFoo::<'a,T>{a}=__selfelse{return<Foo<'a,T>>::E;};"},
      {U::Body, "match self { Self::A => { self.x } Self::B if self.y => self.z, _ => {} }",
       "match__self{<Foo<'a,T>>::A=>{__self.x}<Foo<'a,T>>::Bif__self.y=>__self.z,_=>{}}"},
      {U::Body, "'outer: loop { while let Some(x) = self.next() { break 'outer Self::X; } }",
       "'outer:loop{whileletSome(x)=__self.next(){break'outer<Foo<'a,T>>::X;}}"},
      {U::Body, "if self.a { Self::f() } else if let Self(x) = self { x } else { self }",
       "if__self.a{<Foo<'a,T>>::f()}elseifletFoo::<'a,T>(x)=__self{x}else{__self}"},
      {U::Body, "for Self(x) in self.iter() { unsafe { self.g(x) }; }",
       "forFoo::<'a,T>(x)in__self.iter(){unsafe{__self.g(x)};}"},
      // Nested items keep their own `Self` and `self`.
      {U::Body, "fn g(&self) -> Self { self.clone() } self.a",
       "fng(&self)->Self{self.clone()}__self.a"},
      {U::Body, "impl X { fn f(self) -> Self { self } } struct S(Self); const C: Self = Self::A;",
       nullptr},
      {U::Body, "#[inline] fn h() {} trait T { fn t(&self) -> Self; } self",
       "#[inline]fnh(){}traitT{fnt(&self)->Self;}__self"},
      // `macro_rules!` and macro calls go by the token rule, unless they
      // hold a `fn`.
      {U::Body, "macro_rules! m { () => { Self::X(self) } }",
       "macro_rules!m{()=>{<Foo<'a,T>>::X(__self)}}"},
      {U::Body, "println!(\"{}\", self.a); vec![Self::new(), Self]",
       "println!(\"{}\",__self.a);vec![<Foo<'a,T>>::new(),Foo<'a,T>]"},
      {U::Body, "m! { fn f(self) -> Self { self } } n!(self)",
       "m!{fnf(self)->Self{self}}n!(__self)"},
      // Invisible groups: whole expressions, types and patterns keep theirs;
      // a path fragment heads a struct literal.
      {U::Body, "$(self).a + $(Self::N) * 2", "__self.a+<Foo<'a,T>>::N*2"},
      {U::Body, "let v: $(Vec<Self>) = $(Self { a: self.a });",
       "letv:Vec<Foo<'a,T>>=Foo::<'a,T>{a:__self.a};"},
      {U::Body, "let $(Self(x)) = self; $(Self) { a: self.x }",
       "letFoo::<'a,T>(x)=__self;Foo::<'a,T>{a:__self.x}"},
      {U::Body, "match x { $(Self::A) => $(self), _ => $({ self }) }",
       "matchx{<Foo<'a,T>>::A=>__self,_=>{__self}}"},
      // What the macro's item grammar reads with runs inside.
      {U::WhereClause, "where Self: Sized, T: Into<Self>, for<'b> &'b Self: Tr<Self::X>",
       "whereFoo<'a,T>:Sized,T:Into<Foo<'a,T>>,for<'b>&'bFoo<'a,T>:Tr<<Foo<'a,T>>::X>"},
      {U::Generics, "<T: Tr<Self> = Self, const N: usize = { Self::N }>",
       "<T:Tr<Foo<'a,T>>=Foo<'a,T>,constN:usize={<Foo<'a,T>>::N}>"},
      {U::Signature,
       "fn f(self: Box<Self>, Self(x): Self, y: &Self::A) -> Option<Self> where Self: 'static",
       "fnf(self:Box<Foo<'a,T>>,Foo::<'a,T>(x):Foo<'a,T>,y:&<Foo<'a,T>>::A)->Option<Foo<'a,T>>"
       "whereFoo<'a,T>:'static"},
      {U::Signature, "fn g(&mut self, f: impl FnOnce(&Self) -> Self)",
       "fng(&mutself,f:implFnOnce(&Foo<'a,T>)->Foo<'a,T>)"},
  };
  token::SourceMap self_spans;
  SelfRewriteCheck check(test::lex("Foo<'a, T>", self_spans));
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.source);
    token::SourceMap spans;
    // The statements of a body stand in braces, and are rewritten inside.
    const TokenStream tokens = test::lex_with_fragments(c.source, spans);
    Mismatch mismatch;
    EXPECT_TRUE(check.check(c.unit, tokens, mismatch)) << self_rewrite_describe(mismatch);
    const Str rewritten = c.rewritten != nullptr ? Str(c.rewritten) : Str(c.source);
    EXPECT_EQ(test::compact(mismatch.expected), test::compact(rewritten));
  }
}

// Every token that replaces a `Self` carries that `Self`'s span, and the
// `::` the expression form adds stands at the call site.
TEST(SelfRewrite, ReplacementsCarryTheSpanOfTheirSelf) {
  token::SourceMap self_spans;
  SelfRewriteCheck check(test::lex("Foo<'a, T>", self_spans));
  token::SourceMap spans;
  const TokenStream tokens = test::lex("Self::V { a: 1 }", spans);
  Mismatch mismatch;
  ASSERT_TRUE(check.check(RewriteUnit::Expr, tokens, mismatch)) << self_rewrite_describe(mismatch);
  // `Foo : : < ' a , T > : : V {..}`
  const TokenStream& out = mismatch.expected;
  ASSERT_EQ(test::compact(out), "Foo::<'a,T>::V{a:1}");
  const token::SpanId self_span = tokens[0].span();
  for (const std::size_t at : {0, 3, 4, 5, 6, 7, 8})
    EXPECT_EQ(out[at].span(), self_span) << at;
  for (const std::size_t at : {1, 2, 9, 10})
    EXPECT_EQ(out[at].span(), token::call_site) << at;
  EXPECT_EQ(out[11].span(), tokens[3].span());
}

// The runs the macro's grammar takes end where the full grammar's
// constructs end, in the items it reads.
TEST(Extents, RunsCoverTheConstructs) {
  const char* source = R"(
    struct A<T: Iterator<Item = u8> + 'static, const N: usize = { 1 + 2 }>
    where
        for<'b> &'b T: Into<u8>,
        [u8; N]: Sized,
    {
        a: fn(u8) -> Result<(), Box<dyn Error + Send>>,
        b: [u8; { let x = |y: u8| y > 2; 3 }],
        c: <T as Iterator>::Item,
    }
    enum E { A = 1 << 3, B(u8, (u16, [u8; 2])), C { x: Vec<Vec<u8>> } }
    union U { a: u8, b: core::mem::ManuallyDrop<String> }
    impl<T> Tr<T> for <T as U>::X where T: Fn() -> u8 {
        const C: u8 = if a > b { 1 } else { 2 };
        type A<'b> = &'b T where T: 'b;
        fn f((a, b): (u8, u8), S { x, .. }: S, mut c: impl Fn(u8) -> u8) -> u8 {
            struct Inner(u8);
            a + b
        }
    }
    impl dyn Tr {}
    impl () {}
    fn g() {
        struct Local<const M: u8 = 3> { v: [u8; M as usize] }
    }
  )";
  test::Parsed parsed = test::parse_full_text(source, parse_file);
  ASSERT_TRUE(parsed.result.ok()) << test::describe(parsed.result.error(), parsed.spans);
  Vec<Mismatch> mismatches;
  std::size_t items = 0;
  std::size_t runs = 0;
  check_extents(*parsed.result, mismatches, items, runs);
  EXPECT_EQ(items, 7u);
  EXPECT_GT(runs, 30u);
  for (const Mismatch& mismatch : mismatches) {
    ADD_FAILURE() << mismatch.what << ": " << token::to_text(mismatch.input) << "\n"
                  << self_rewrite_describe(mismatch);
  }
}

}  // namespace
}  // namespace moorage::syntax

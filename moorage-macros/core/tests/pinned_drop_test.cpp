// The drop-hook attribute: its checks and its rewrite.

#include <gtest/gtest.h>

#include "base/fault.h"
#include "pinned_drop/mod.h"
#include "pinned_drop/validate.h"
#include "syntax/parse.h"
#include "tests/expansion.h"
#include "tests/support.h"
#include "token/text.h"

namespace moorage::pinned_drop {
namespace {

using test::compact;
using test::expand_pinned_drop;
using test::Expansion;
using token::TokenStream;
using token::TokenTree;

// "ok", or the first problem as "message @ `located text`".
String validate(Str source) {
  // The caller gets one string for every outcome: "ok", a located problem, or text starting with
  // "does not parse: " or "internal error: ". The prefixes keep a broken test input from being
  // mistaken for a finding of the validator.
  token::SourceMap spans;
  try {
    // Lexing records positions in `spans` and the tokens carry keys into it, so the same map must
    // still be there when an error is turned back into the source text it covers.
    auto block = syntax::parse_all(test::lex(source, spans), syntax::parse_item_impl);
    if (!block) return String("does not parse: ") + block.error().text();
    // Validation runs only on a block that parsed. A syntax error in a row therefore shows up as a
    // parse message and never reaches the checks under test.
    auto checked = validate_impl(*block);
    return checked ? String("ok") : test::describe_located(source, spans, checked.error());
  } catch (const InternalFault& fault) {
    // Turning the fault into a string makes it an ordinary mismatch for one row. If it escaped, it
    // would end the test body and the remaining rows would not run.
    return String("internal error: ") + fault.what;
  }
}

// Several rows break two rules at once, and the expected message shows which check wins. `unsafe
// impl PinnedDrop for Foo {}` also lacks `drop` but is reported for `unsafe`, while `unsafe fn
// drop(&mut self) {}` is reported for its argument and not for `unsafe`. Reordering the checks
// changes these results even if each check still works by itself.
TEST(PinnedDropValidation, EveryCheckInItsOrder) {
  struct Case {
    const char* block;
    // The part after `@` is the source text the error covers, so a row fixes the place as well as
    // the wording. For `fn drop() {}` there is no parameter to point at, and the location falls
    // back to the parentheses `()`.
    const char* result;
  };
  // `Pin` is judged by the last segment of its path: `core::pin::Pin` and `::std::pin::Pin` pass,
  // while `a::Pin::b` and `PinX` fail. The trait is stricter and must stand alone, so
  // `moorage::PinnedDrop` is refused. For the return type, `-> ()` passes but `-> (())` does not,
  // as the tokens are compared and not the meaning. A negative `impl !PinnedDrop` passes
  // validation too.
  const Case cases[] = {
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }", "ok"},
      {"impl<T> PinnedDrop for Foo<T> where T: Unpin { fn drop(mut self: core::pin::Pin<&'a mut "
       "Self>) {} }",
       "ok"},
      {"impl PinnedDrop for Foo { fn drop(self: ::std::pin::Pin<&mut Self>,) -> () {} }", "ok"},
      // Names as the compiler reads them.
      {"impl r#PinnedDrop for Foo { fn r#drop(self: r#Pin<&mut Self>) {} }", "ok"},
      {"impl PinnedDrop for ::a::Foo { fn drop(self: Pin<&mut Self>) {} }", "ok"},
      // The trait path ends at `for` even where a qualified self type
      // follows it.
      {"impl PinnedDrop for <T as Tr>::Out { fn drop(self: Pin<&mut Self>) {} }", "ok"},
      {"#[pinned_drop] impl PinnedDrop for Foo {}",
       "duplicate #[pinned_drop] attribute @ `#[pinned_drop]`"},
      {"impl Foo { fn drop(self: Pin<&mut Self>) {} }",
       "#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait @ `Foo`"},
      {"impl Drop for Foo { fn drop(&mut self) {} }",
       "#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait @ `Drop`"},
      {"impl moorage::PinnedDrop for Foo {}",
       "#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait @ "
       "`moorage::PinnedDrop`"},
      {"impl !PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }", "ok"},
      {"unsafe impl PinnedDrop for Foo {}",
       "implementing the trait `PinnedDrop` is not unsafe @ `unsafe`"},
      {"#[doc = \"x\"] impl PinnedDrop for Foo {}",
       "not all trait items implemented, missing: `drop` @ `#[doc = \"x\"] impl PinnedDrop for Foo "
       "{}`"},
      {"impl PinnedDrop for (A, B) { fn drop(self: Pin<&mut Self>) {} }",
       "implementing the trait `PinnedDrop` on this type is unsupported @ `(A, B)`"},
      {"impl PinnedDrop for &Foo { fn drop(self: Pin<&mut Self>) {} }",
       "implementing the trait `PinnedDrop` on this type is unsupported @ `&Foo`"},
      {"impl PinnedDrop for dyn Tr { fn drop(self: Pin<&mut Self>) {} }",
       "implementing the trait `PinnedDrop` on this type is unsupported @ `dyn Tr`"},
      {"impl PinnedDrop for m!() { fn drop(self: Pin<&mut Self>) {} }",
       "implementing the trait `PinnedDrop` on this type is unsupported @ `m!()`"},
      {"impl PinnedDrop for Foo { const N: usize = 1; fn drop(self: Pin<&mut Self>) {} }",
       "const `N` is not a member of trait `PinnedDrop` @ `const N: usize = 1;`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} const N: u8 = 1; }",
       "const `N` is not a member of trait `PinnedDrop` @ `const N: u8 = 1;`"},
      {"impl PinnedDrop for Foo { type T = u8; }",
       "type `T` is not a member of trait `PinnedDrop` @ `type T = u8;`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} fn drop(self: Pin<&mut Self>) "
       "{} }",
       "duplicate definitions with name `drop` @ `fn drop(self: Pin<&mut Self>) {}`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} fn other() {} }",
       "method `other` is not a member of trait `PinnedDrop` @ `other`"},
      {"impl PinnedDrop for Foo { fn drop(&mut self) {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `&mut self`"},
      {"impl PinnedDrop for Foo { fn drop() {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `()`"},
      // From the first parameter to the last, a trailing comma left out.
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>, x: u8,) {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `self: Pin<&mut Self>, x: "
       "u8`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&Self>) {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `self: Pin<&Self>`"},
      {"impl PinnedDrop for Foo { fn drop(this: Pin<&mut Self>) {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `this: Pin<&mut Self>`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Foo>) {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `self: Pin<&mut Foo>`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self, u8>) {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `self: Pin<&mut Self, u8>`"},
      {"impl PinnedDrop for Foo { fn drop(self: PinX<&mut Self>) {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `self: PinX<&mut Self>`"},
      {"impl PinnedDrop for Foo { fn drop(self: a::Pin::b<&mut Self>) {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `self: a::Pin::b<&mut Self>`"},
      {"impl PinnedDrop for Foo { unsafe fn drop(self: Pin<&mut Self>) {} }",
       "implementing the method `drop` is not unsafe @ `unsafe`"},
      {"impl PinnedDrop for Foo { unsafe fn drop(&mut self) {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `&mut self`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) -> u8 {} }",
       "method `drop` must return the unit type @ `u8`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) -> (()) {} }",
       "method `drop` must return the unit type @ `(())`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) -> ! {} }",
       "method `drop` must return the unit type @ `!`"},
      {"impl PinnedDrop for Foo { fn dorp(self: Pin<&mut Self>) {} }",
       "method `dorp` is not a member of trait `PinnedDrop` @ `dorp`"},
      {"impl PinnedDrop for Foo { some_macro!(); }",
       "only the method `drop` may be written in a #[pinned_drop] implementation @ "
       "`some_macro!();`"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(validate(c.block), c.result) << c.block;
}

// The output of `#[pinned_drop(args)] block`, compact.
String run(Str args, Str block) {
  // Only the text is kept here. Tests that look at spans or at single tokens call
  // `expand_pinned_drop` themselves and hold on to the whole `Expansion`.
  return expand_pinned_drop(args, block).text();
}

// The rendering of one error, as compact text.
String rendered(Str message) {
  // A `const _` may occur many times in one Rust scope, so several errors can stand side by side
  // without a name clash. The message goes in unescaped and must hold no double quote or
  // backslash. The spaces here don't matter, since callers pass the result through `compact`
  // before comparing.
  return String("const _: () = { extern crate core; core::compile_error!{\"") + message + "\"} };";
}

// Errors in the arguments and errors in the block share one output shape: the error first, then an
// empty hook for the same self type. The tuple `(A, B)` is not a path, so its row expects the
// error alone.
TEST(PinnedDropAttribute, ErrorsAreFollowedByAPlaceholderForPathSelfTypes) {
  // The placeholder keeps the compiler from adding a complaint of its own
  // about a type without its hook.
  const String placeholder_foo =
      "impl ::moorage::__private::PinnedDrop for Foo {"
      "unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {} }";
  struct Case {
    const char* args;
    const char* block;
    // A `String` and not a `const char*`, because the expected text is joined at run time from the
    // rendered error and the placeholder.
    String out;
  };
  // A failing argument list counts as a whole: `crate = m, x` does name a runtime, yet its
  // placeholder falls back to `::moorage`. Generics are carried over in the form an `impl` allows,
  // so `T: Clone = u8` loses its default and becomes `T: Clone`, while the `where` clause stays as
  // written.
  const Case cases[] = {
      {"foo", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }",
       rendered("unexpected argument: `foo`") + placeholder_foo},
      {"crate = m, x", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }",
       rendered("unexpected argument: `crate = m, x`") + placeholder_foo},
      {"crate", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }",
       rendered("expected `crate = <path>`, found `crate`") + placeholder_foo},
      {"", "impl Foo {}",
       rendered("#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait") +
           placeholder_foo},
      // The placeholder names the runtime as the arguments do.
      {"crate = m", "impl Drop for Foo {}",
       rendered("#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait") +
           "impl m::__private::PinnedDrop for Foo {"
           "unsafe fn drop(self: m::__private::Pin<&mut Self>) {} }"},
      {"", "impl<T: Clone = u8> PinnedDrop for Foo<T> where T: Copy {}",
       rendered("not all trait items implemented, missing: `drop`") +
           "impl<T: Clone> ::moorage::__private::PinnedDrop for Foo<T> where T: Copy {"
           "unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {} }"},
      {"", "impl PinnedDrop for (A, B) { fn drop(self: Pin<&mut Self>) {} }",
       rendered("implementing the trait `PinnedDrop` on this type is unsupported")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    // The arguments are printed as well because the first three rows share the same block, which
    // the trace alone could not tell apart.
    EXPECT_EQ(run(c.args, c.block), compact(c.out)) << c.args;
  }
}

// The first identifier `name` at any depth of `stream`, or nullptr.
const TokenTree* find_ident(const TokenStream& stream, Str name) {
  // Depth first and in source order: a group is searched completely before the tree that follows
  // it. The pointer returned borrows from `stream`, so the caller must keep that stream alive
  // while using it.
  for (const TokenTree& tree : stream) {
    if (tree.is_ident(name)) return &tree;
    if (tree.is_group()) {
      if (const TokenTree* found = find_ident(tree.stream(), name)) return found;
    }
  }
  return nullptr;
}

// Without a parsed block there is no self type to name, so no placeholder can follow the error.
TEST(PinnedDropAttribute, WhatIsNoImplementationBlockGetsOnlyTheParsersError) {
  const Expansion not_impl = expand_pinned_drop("", "#[inline] fn f() {}");
  EXPECT_EQ(not_impl.text(), compact(rendered("expected `impl`")));
  // The message stands at the token the parser stopped at.
  ASSERT_TRUE(not_impl.result);
  // The name sits inside the braces of the `const _` block, which is why a search through nested
  // groups is needed.
  const TokenTree* path = find_ident(*not_impl.result, "compile_error");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(not_impl.spans.describe(path->span()), "2:11");
  // This block also lacks `drop`, but the validator's message for that is not expected: the
  // trailing token already fails the parse.
  EXPECT_EQ(run("", "impl PinnedDrop for Foo {} extra"), compact(rendered("unexpected token")));
}

// In Rust a free function cannot take `self`, and a nested function cannot use the generics or the
// `Self` of the item around it. The moved body therefore uses `__self` and the spelled-out type,
// and the inner function repeats the generics and `where` clause of the impl. The empty `fn
// __drop_inner() {}` at the top of the body shadows the outer one, so user code that uses this
// name cannot reach the function it runs in.
TEST(PinnedDropExpansion, MovesTheBodyIntoAnInnerFunction) {
  struct Case {
    const char* args;
    const char* block;
    const char* out;
  };
  // `mut` moves to the inner parameter, since the outer method merely passes `self` on. The
  // method's attributes appear on both functions, but its own `where Self: Sized` stays on the
  // outer one. `Self` becomes `Foo` before braces or parentheses and `<Foo<T>>` before `::`.
  // Nested functions and impls have a `self` of their own and stay untouched. Macro input is
  // rewritten too, except in `o!(fn f(self) {} self)`, which holds an `fn` and is expected back
  // unchanged, down to its last `self`.
  const Case cases[] = {
      {"",
       "impl<T: Unpin> PinnedDrop for Foo<T> { fn drop(self: Pin<&mut Self>) { let _ = self.field; "
       "} }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl<T: Unpin> "
       "::moorage::__private::PinnedDrop for Foo<T> {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "#[allow(clippy::needless_pass_by_value)] fn __drop_inner<T: Unpin>(__self: Pin<&mut "
       "Foo<T>>) {"
       "fn __drop_inner() {} let _ = __self.field; }"
       "__drop_inner(self); } }"},
      {"", "impl PinnedDrop for Foo { fn drop(mut self: Pin<&mut Self>) { self.tidy(); } }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl ::moorage::__private::PinnedDrop for "
       "Foo {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "#[allow(clippy::needless_pass_by_value)] fn __drop_inner(mut __self: Pin<&mut Foo>) {"
       "fn __drop_inner() {} __self.tidy(); }"
       "__drop_inner(self); } }"},
      {"",
       "#[cfg(all())] impl<T> PinnedDrop for Foo<T> where T: Copy {"
       "#[inline] fn drop(#[cfg(all())] self: Pin<&mut Self>) where Self: Sized { "
       "#![allow(unused)] Self::tidy(&self); } }",
       "#[cfg(all())] #[doc(hidden)] #[allow(unused_qualifications)] impl<T> "
       "::moorage::__private::PinnedDrop "
       "for Foo<T> where T: Copy {"
       "#[inline] unsafe fn drop(#[cfg(all())] self: Pin<&mut Self>) where Self: Sized { "
       "#![allow(unused)]"
       "#[allow(clippy::needless_pass_by_value)] #[inline] fn __drop_inner<T>(#[cfg(all())] "
       "__self: Pin<&mut Foo<T>>) "
       "where T: Copy { #![allow(unused)] fn __drop_inner() {} <Foo<T>>::tidy(&__self); }"
       "__drop_inner(self); } }"},
      {"",
       "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {"
       "let Self { a, .. } = &*self; let _ = Self(1); let _ = <Self as Tr>::f;"
       "fn nested(&self) -> Self { Self::new(self) } impl Bar { fn f(self) -> Self { self } }"
       "macro_rules! m { () => { self.x } } m!(); n!(Self::x(self)); o!(fn f(self) {} self); } }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl ::moorage::__private::PinnedDrop for "
       "Foo {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "#[allow(clippy::needless_pass_by_value)] fn __drop_inner(__self: Pin<&mut Foo>) {"
       "fn __drop_inner() {} let Foo { a, .. } = &*__self; let _ = Foo(1); let _ = <Foo as Tr>::f;"
       "fn nested(&self) -> Self { Self::new(self) } impl Bar { fn f(self) -> Self { self } }"
       "macro_rules! m { () => { __self.x } } m!(); n!(<Foo>::x(__self)); o!(fn f(self) {} self); }"
       "__drop_inner(self); } }"},
      // A runtime named by the argument.
      {"crate = ::facade::moorage",
       "impl PinnedDrop for a::Foo { fn drop(self: Pin<&mut Self>) {} }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl "
       "::facade::moorage::__private::PinnedDrop for a::Foo {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "#[allow(clippy::needless_pass_by_value)] fn __drop_inner(__self: Pin<&mut a::Foo>) {"
       "fn __drop_inner() {} }"
       "__drop_inner(self); } }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(run(c.args, c.block), compact(c.out)) << c.args;
  }
}

// "name@line:column" for every identifier `name` at any depth of `stream`.
void collect_idents(const TokenStream& stream, Str name, const token::SourceMap& spans,
                    String& out) {
  // Matches are appended to `out`, each with a trailing space, so calls for different names can
  // share one string and their results stay grouped by call.
  for (const TokenTree& tree : stream) {
    if (tree.is_ident(name)) out += String(name) + "@" + spans.describe(tree.span()) + " ";
    if (tree.is_group()) collect_idents(tree.stream(), name, spans, out);
  }
}

TEST(PinnedDropExpansion, TheMovedBodyPointsAtTheUsersCode) {
  const Expansion e = expand_pinned_drop(
      "crate = m", "impl PinnedDrop for Foo<T> {\n fn drop(self: Pin<&mut Self>) { Self::f(); } }");
  ASSERT_TRUE(e.result);
  const TokenStream& out = *e.result;
  std::size_t index = 0;
  // The expansion puts attributes before the block, so the position of `impl` has to be searched
  // for. If it is missing, `index` ends at the size and the assertion below stops the test before
  // anything is read out of range.
  while (index < out.size() && !out[index].is_ident("impl"))
    ++index;
  ASSERT_LT(index + 8, out.size()) << e.text();
  // `m::__private::PinnedDrop`, every token at the user's `PinnedDrop`.
  for (std::size_t i = index + 1; i <= index + 7; ++i)
    EXPECT_EQ(e.spans.describe(out[i].span()), "2:6") << token::to_text(out[i]);
  // The path `m::__private::PinnedDrop` is seven trees long, as each `::` counts as two. The
  // eighth tree after `impl` must therefore be `for`, which also confirms that the loop covered
  // the whole path.
  EXPECT_TRUE(out[index + 8].is_ident("for"));
  // `__self` at the user's `self`; the spelled-out type at each `Self`;
  // the call passes the method's own `self`.
  String found;
  // The last tree of the output is the body of the impl, so names in the header are left out of
  // the search.
  collect_idents(out.back().stream(), "__self", e.spans, found);
  collect_idents(out.back().stream(), "Foo", e.spans, found);
  collect_idents(out.back().stream(), "self", e.spans, found);
  EXPECT_EQ(found, "__self@3:10 Foo@3:25 Foo@3:34 self@3:10 self@3:10 ");
}

TEST(PinnedDropExpansion, TheDefaultTraitPathNamesTheCrateInEveryEdition) {
  // `::moorage` at the user's span would name an item of the crate root in
  // a 2015 crate; its leading `::` resolves at the mixed site instead.
  const Expansion e =
      expand_pinned_drop("", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }");
  ASSERT_TRUE(e.result);
  const TokenStream& out = *e.result;
  std::size_t index = 0;
  while (index < out.size() && !out[index].is_ident("impl"))
    ++index;
  // `::moorage::__private::PinnedDrop` takes nine trees, two more than the path in the test above
  // because of the leading `::`. The slice below ends before `index + 10`, so this bound covers
  // it.
  ASSERT_LT(index + 9, out.size()) << e.text();
  EXPECT_EQ(compact(out.slice(index + 1, index + 10)), "::moorage::__private::PinnedDrop");
  for (std::size_t i = index + 1; i <= index + 2; ++i) {
    // The mixed site is a flag bit inside the span value. Setting it changes how the token
    // resolves but not its position, so the next line still expects 2:6.
    EXPECT_NE(out[i].span() & token::mixed_site_flag, 0u) << i;
    EXPECT_EQ(e.spans.describe(out[i].span()), "2:6");
  }
  for (std::size_t i = index + 3; i <= index + 9; ++i) {
    // From `moorage` on the flag must be clear: these seven trees carry the plain span of the
    // user's `PinnedDrop`.
    EXPECT_EQ(out[i].span() & token::mixed_site_flag, 0u) << i;
    EXPECT_EQ(e.spans.describe(out[i].span()), "2:6");
  }
}

}  // namespace
}  // namespace moorage::pinned_drop

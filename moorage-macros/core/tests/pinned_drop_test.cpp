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
  // The map that `lex` fills is the one `describe_located` reads below. An error carries spans,
  // and these can be turned back into source text only with the map of the same lexing.
  token::SourceMap spans;
  String result;
  // `catch_fault` hands back null when the lambda ran through and a text when it hit a fault. The
  // lambda writes to `result` by reference, and its early `return` leaves just the lambda, so a
  // parse failure still arrives at the last line of the function.
  const char* fault = catch_fault([&] {
    auto block = syntax::parse_all(test::lex(source, spans), syntax::parse_item_impl);
    if (!block) {
      // A block that does not parse gets a prefix of its own, so a syntax slip in a table row
      // cannot pass for a verdict of the checks.
      result = String("does not parse: ") + block.error().text();
      return;
    }
    // Reached with a parsed block, which is what makes `*block` valid here.
    auto checked = validate_impl(*block);
    // For `unsafe impl PinnedDrop for Foo {}` this gives the message, then " @ " and the word
    // `unsafe` in backquotes: the location is quoted from `source`, not printed from the tree.
    result = checked ? String("ok") : test::describe_located(source, spans, checked.error());
  });
  // A fault wins over anything already in `result`. No row expects text that starts with "internal
  // error: ", so a fault makes its row fail.
  return fault == nullptr ? result : String("internal error: ") + fault;
}

// Several blocks break more than one rule, and their rows pin down which check speaks first.
// `unsafe impl PinnedDrop for Foo {}` also lacks `drop`, yet `unsafe` is reported. `unsafe fn
// drop(&mut self)` is wrong twice, and the receiver is reported before the `unsafe`. Reordering
// the checks changes these rows even when each check still works.
TEST(PinnedDropValidation, EveryCheckInItsOrder) {
  struct Case {
    const char* block;
    const char* result;
  };
  // The part of `result` after the `@` is source text, so it has to repeat the spacing of `block`
  // to the letter. A row about a whole item, such as `const N: usize = 1;`, includes its
  // semicolon, while a row about an unknown method covers its name alone.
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
      {"impl !PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }",
       "implementing the trait `PinnedDrop` negatively is not supported @ `!`"},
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
  // The checks in this loop do not stop it, so one run shows every row that fails, each with its
  // block.
  for (const Case& c : cases)
    EXPECT_EQ(validate(c.block), c.result) << c.block;
}

// The output of `#[pinned_drop(args)] block`, compact.
String run(Str args, Str block) {
  // Layout is gone from this text, so whatever it is compared with has to go through `compact` as
  // well.
  return expand_pinned_drop(args, block).text();
}

// The rendering of one error about an implementation block, as compact
// text; and of one about what may stand anywhere.
String rendered(Str message) {
  // `const _` makes the error an item that declares no name, and the `extern crate core` inside it
  // is what the path `core::compile_error!` starts from. The message is pasted in unescaped, so
  // one with a quote or a backslash would have to come already escaped.
  return String("const _: () = { extern crate core; core::compile_error!{\"") + message + "\"} };";
}
String rendered_anywhere(Str message) {
  // A bare macro call with a full path needs no item around it, so it is accepted among the
  // members of an impl block or a trait as well as at module level.
  return String("::core::compile_error!{\"") + message + "\"}";
}

TEST(PinnedDropAttribute, ErrorsAreFollowedByAPlaceholderForPathSelfTypes) {
  // The placeholder keeps the compiler from adding a complaint of its own
  // about a type without its hook.
  const String placeholder_foo =
      "impl ::moorage::__private::PinnedDrop for Foo {"
      "unsafe fn drop(self: ::core::pin::Pin<&mut Self>) {} }";
  // `args` is what stands between the parentheses of the attribute, and an empty string means that
  // no argument was given.
  struct Case {
    const char* args;
    const char* block;
    // An owned string, unlike the two pointers above: most rows join it with `+` at run time, and
    // a pointer into that temporary would dangle once the table is built.
    String out;
  };
  // Each row expects one error and then, where the self type is a path, the placeholder. The row
  // with `impl<T: Clone = u8>` shows what the placeholder keeps: bounds and the where clause stay,
  // but the default `= u8` goes, since Rust allows no parameter defaults on an impl. The tuple
  // `(A, B)` in the last row is no path, so nothing follows its error.
  const Case cases[] = {
      {"foo", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }",
       rendered("unexpected argument: `foo`") + placeholder_foo},
      // Each argument is judged on its own: the one that is wrong is named.
      {"crate = m, x y", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }",
       rendered("unexpected argument: `x y`") + placeholder_foo},
      {"foo, crate = m", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }",
       rendered("unexpected argument: `foo`") + placeholder_foo},
      {"crate = a b", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }",
       rendered("expected `,`") + placeholder_foo},
      {"crate = m, crate = m", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }",
       rendered("duplicate `crate` argument") + placeholder_foo},
      {"crate", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }",
       rendered("expected `crate = <path>`, found `crate`") + placeholder_foo},
      {"", "impl Foo {}",
       rendered("#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait") +
           placeholder_foo},
      // The placeholder names the runtime as the arguments do.
      {"crate = m", "impl Drop for Foo {}",
       rendered("#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait") +
           "impl m::__private::PinnedDrop for Foo {"
           "unsafe fn drop(self: ::core::pin::Pin<&mut Self>) {} }"},
      {"", "impl<T: Clone = u8> PinnedDrop for Foo<T> where T: Copy {}",
       rendered("not all trait items implemented, missing: `drop`") +
           "impl<T: Clone> ::moorage::__private::PinnedDrop for Foo<T> where T: Copy {"
           "unsafe fn drop(self: ::core::pin::Pin<&mut Self>) {} }"},
      {"", "impl PinnedDrop for (A, B) { fn drop(self: Pin<&mut Self>) {} }",
       rendered("implementing the trait `PinnedDrop` on this type is unsupported")},
  };
  for (const Case& c : cases) {
    // Many rows share the same block, so a failure prints both the block, from here, and the
    // arguments, from the comparison.
    SCOPED_TRACE(c.block);
    EXPECT_EQ(run(c.args, c.block), compact(c.out)) << c.args;
  }
}

// The first identifier `name` at any depth of `stream`, or nullptr.
const TokenTree* find_ident(const TokenStream& stream, Str name) {
  // A group is searched to its bottom before the next sibling is looked at, so the match is the
  // first in source order. For `a (b c) b` and the name `b`, it is the one inside the parentheses.
  // The pointer refers to a tree of the stream searched, so the caller must keep that stream alive
  // while using it.
  for (const TokenTree& tree : stream) {
    if (tree.is_ident(name)) return &tree;
    if (tree.is_group()) {
      // A miss inside this group must not end the search, so null is not passed on here and the
      // loop goes on to the next sibling.
      if (const TokenTree* found = find_ident(tree.stream(), name)) return found;
    }
  }
  // Null means that the name occurs at no depth. The callers assert on it before they read the
  // span.
  return nullptr;
}

TEST(PinnedDropAttribute, WhatIsNoImplementationBlockGetsOnlyTheParsersError) {
  // A function may stand in an impl block or a trait, where no `const _`
  // can: its error takes the form that stands anywhere.
  const Expansion not_impl = expand_pinned_drop("", "#[inline] fn f() {}");
  // The whole output is compared, so this also shows that no placeholder follows: without an impl
  // block there is no self type to write one for.
  EXPECT_EQ(not_impl.text(), compact(rendered_anywhere("expected `impl`")));
  // The message stands at the token the parser stopped at.
  ASSERT_TRUE(not_impl.result);
  // A reported error is still a `result` that holds tokens, so the place of the error can be read
  // from the span of the `compile_error` identifier inside it.
  const TokenTree* path = find_ident(*not_impl.result, "compile_error");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(not_impl.spans.describe(path->span()), "2:11");
  // This input does begin with an impl block, so the error takes the `const _` form. The block as
  // a whole did not parse, though, and no placeholder is added, even with a path as the self type.
  EXPECT_EQ(run("", "impl PinnedDrop for Foo {} extra"), compact(rendered("unexpected token")));
}

// The user's method moves into an impl of a trait declared inside the generated `drop`, so `self`
// and `Self` in its body keep their meaning. The generated `drop` is `unsafe`, while the user's
// method remains a safe function. Generics and where clauses of the block are written out again on
// the inner impl because an item nested in a function cannot use the generics around it.
TEST(PinnedDropExpansion, KeepsTheMethodWholeInALocalTrait) {
  struct Case {
    const char* args;
    const char* block;
    const char* out;
  };
  // The row with attributes shows what is repeated and what is not. `#[inline]`, the parameter's
  // `#[cfg(all())]` and `where T: Sized` appear on both methods. The block's own `#[cfg(all())]`
  // stays on the outer impl, which contains the inner one, and `#![allow(unused)]` goes with the
  // user's body.
  const Case cases[] = {
      {"",
       "impl<T: Unpin> PinnedDrop for Foo<T> { fn drop(self: Pin<&mut Self>) { let _ = self.field; "
       "} }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl<T: Unpin> "
       "::moorage::__private::PinnedDrop for Foo<T> {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "trait __DropInner { fn __drop_inner(self: ::core::pin::Pin<&mut Self>); }"
       "impl<T: Unpin> __DropInner for Foo<T> {"
       "fn __drop_inner(self: Pin<&mut Self>) { let _ = self.field; } }"
       "<Self as __DropInner>::__drop_inner(self); } }"},
      // `mut self` stays on the user's method alone.
      {"", "impl PinnedDrop for Foo { fn drop(mut self: Pin<&mut Self>) { self.tidy(); } }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl ::moorage::__private::PinnedDrop for "
       "Foo {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "trait __DropInner { fn __drop_inner(self: ::core::pin::Pin<&mut Self>); }"
       "impl __DropInner for Foo { fn __drop_inner(mut self: Pin<&mut Self>) { self.tidy(); } }"
       "<Self as __DropInner>::__drop_inner(self); } }"},
      // Attributes, where clauses, inner attributes and `Self` where the user
      // wrote them.
      {"",
       "#[cfg(all())] impl<T> PinnedDrop for Foo<'_, T> where Self: Copy {"
       "#[inline] fn drop(#[cfg(all())] self: Pin<&mut Self>) where T: Sized { "
       "#![allow(unused)] Self::tidy(&self); } }",
       "#[cfg(all())] #[doc(hidden)] #[allow(unused_qualifications)] impl<T> "
       "::moorage::__private::PinnedDrop for Foo<'_, T> where Self: Copy {"
       "#[inline] unsafe fn drop(#[cfg(all())] self: Pin<&mut Self>) where T: Sized {"
       "trait __DropInner { fn __drop_inner(self: ::core::pin::Pin<&mut Self>); }"
       "impl<T> __DropInner for Foo<'_, T> where Self: Copy {"
       "#[inline] fn __drop_inner(#[cfg(all())] self: Pin<&mut Self>) where T: Sized { "
       "#![allow(unused)] Self::tidy(&self); } }"
       "<Self as __DropInner>::__drop_inner(self); } }"},
      // The names the rewrite declares are none the block writes.
      {"",
       "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) { fn __drop_inner() {} "
       "let __DropInner = 1; } }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl ::moorage::__private::PinnedDrop for "
       "Foo {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "trait __DropInner_ { fn __drop_inner_(self: ::core::pin::Pin<&mut Self>); }"
       "impl __DropInner_ for Foo { fn __drop_inner_(self: Pin<&mut Self>) { fn __drop_inner() "
       "{} let __DropInner = 1; } }"
       "<Self as __DropInner_>::__drop_inner_(self); } }"},
      // A runtime named by the argument.
      {"crate = ::facade::moorage",
       "impl PinnedDrop for a::Foo { fn drop(self: Pin<&mut Self>) {} }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl "
       "::facade::moorage::__private::PinnedDrop for a::Foo {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "trait __DropInner { fn __drop_inner(self: ::core::pin::Pin<&mut Self>); }"
       "impl __DropInner for a::Foo { fn __drop_inner(self: Pin<&mut Self>) {} }"
       "<Self as __DropInner>::__drop_inner(self); } }"},
      // A fragment in a where clause, placed anew, gets real delimiters.
      {"",
       "impl<T> PinnedDrop for Foo<T> where $(&'static dyn A + Send): B { fn drop(self: Pin<&mut "
       "Self>) {} }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl<T> ::moorage::__private::PinnedDrop "
       "for Foo<T> where $(&'static dyn A + Send): B {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "trait __DropInner { fn __drop_inner(self: ::core::pin::Pin<&mut Self>); }"
       "impl<T> __DropInner for Foo<T> where $(&'static dyn A + Send): B { "
       "fn __drop_inner(self: Pin<&mut Self>) {} }"
       "<Self as __DropInner>::__drop_inner(self); } }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const Expansion e = expand_pinned_drop(c.args, c.block);
    // Ends the whole test, not just this row, because the next line dereferences `result`.
    ASSERT_TRUE(e.result) << e.text();
    // One row has an invisible group, spelled `$( ... )`, and expects to see it in the output. The
    // comparison therefore uses `compact_fragments` on the tokens instead of the plain `text()`
    // that `run` returns.
    EXPECT_EQ(test::compact_fragments(*e.result), compact(c.out)) << c.args;
  }
}

// Spans decide where the compiler points its messages, so the rewrite must carry them over from
// the user's tokens. Comparing text, as the tables above do, would not notice a lost span.
TEST(PinnedDropExpansion, TheUsersTokensKeepTheirSpans) {
  const Expansion e = expand_pinned_drop(
      "crate = m", "impl PinnedDrop for Foo<T> {\n fn drop(self: Pin<&mut Self>) { Self::f(); } }");
  ASSERT_TRUE(e.result);
  const TokenStream& out = *e.result;
  std::size_t index = 0;
  // Attributes come before `impl` in the output, so its index is searched for. The loop sees
  // top-level trees alone, which keeps the inner `impl` in the braces out of the way.
  while (index < out.size() && !out[index].is_ident("impl"))
    ++index;
  // Covers the reads up to `index + 8` below, and also fails when no `impl` was found, since
  // `index` then equals the size.
  ASSERT_LT(index + 8, out.size()) << e.text();
  // `m::__private::PinnedDrop`: the user's path at its own span, the rest
  // at the user's `PinnedDrop`.
  EXPECT_EQ(e.spans.describe(out[index + 1].span()), "1:9");
  // After `m` at `index + 1` come `::` as two trees, `__private`, `::` again as two, and
  // `PinnedDrop` at `index + 7`. All six point to 2:6, where the user wrote `PinnedDrop` after
  // `impl `.
  for (std::size_t i = index + 2; i <= index + 7; ++i)
    EXPECT_EQ(e.spans.describe(out[i].span()), "2:6") << token::to_text(out[i]);
  EXPECT_TRUE(out[index + 8].is_ident("for"));
  // The method's body is the user's own group, every token where it was.
  token::SourceMap spans;
  const TokenStream input = test::lex(
      "crate = m\nimpl PinnedDrop for Foo<T> {\n fn drop(self: Pin<&mut Self>) { "
      "Self::f(); } }",
      spans);
  const TokenTree* body = nullptr;
  // The last tree of the input is the block's brace group. It holds `fn drop (...) {...}`, and the
  // one brace group among those trees is the method's body.
  for (const TokenTree& tree : input.back().stream()) {
    if (tree.is_group(token::Delimiter::Brace)) body = &tree;
  }
  ASSERT_NE(body, nullptr);
  // `out.back()` is the brace group of the generated impl, and the search goes down through the
  // inner impl to the `f` of `Self::f()`. In the input that `f` is the 40th character of the third
  // line, counting the leading space.
  const TokenTree* moved = find_ident(out.back().stream(), "f");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(e.spans.describe(moved->span()), "3:40");
  String found;
  // Counts the `fn` trees directly inside the generated impl. The two for `__drop_inner` lie
  // deeper, within the body of `drop`, so exactly one is expected here: the trait method itself.
  for (const TokenTree& tree : out.back().stream()) {
    if (tree.is_ident("fn")) found += "fn ";
  }
  EXPECT_EQ(found, "fn ");
}

TEST(PinnedDropExpansion, TheTraitPathNamesTheCrateInEveryEdition) {
  // `::moorage` at the user's span would name an item of the crate root in
  // a 2015 crate; its `::` resolve at the mixed site instead.
  const Expansion e =
      expand_pinned_drop("", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }");
  ASSERT_TRUE(e.result);
  const TokenStream& out = *e.result;
  std::size_t index = 0;
  while (index < out.size() && !out[index].is_ident("impl"))
    ++index;
  // With no `crate` argument the path has a leading `::` and is nine trees long, two more than
  // `m::__private::PinnedDrop`. The bound also keeps the slice below in range, as its end, `index
  // + 10`, is one past the last tree of the path.
  ASSERT_LT(index + 9, out.size()) << e.text();
  EXPECT_EQ(compact(out.slice(index + 1, index + 10)), "::moorage::__private::PinnedDrop");
  for (std::size_t i = index + 1; i <= index + 9; ++i) {
    // `mixed_site_flag` is a bit within the span. The colons must carry it and the names
    // `moorage`, `__private` and `PinnedDrop` must not, so both halves are tested in a single
    // comparison.
    EXPECT_EQ(out[i].span() & token::mixed_site_flag,
              out[i].is_punct(':') ? token::mixed_site_flag : 0u)
        << i;
    // The flag changes how a token resolves, not where it is: colons and names alike are described
    // as 2:6, the user's `PinnedDrop`.
    EXPECT_EQ(e.spans.describe(out[i].span()), "2:6");
  }
  // A `$crate` of the user's goes back as it came: it means what it means
  // only at its own span.
  const Expansion dollar = expand_pinned_drop(
      "crate = $crate::m", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }");
  ASSERT_TRUE(dollar.result);
  // `$crate` counts as one identifier here, so it is found by its full name, dollar sign included.
  const TokenTree* krate = find_ident(*dollar.result, "$crate");
  ASSERT_NE(krate, nullptr);
  // `crate = ` is eight characters long, so the `$` the user wrote stands at column 9 of the
  // argument line.
  EXPECT_EQ(dollar.spans.describe(krate->span()), "1:9");
}

}  // namespace
}  // namespace moorage::pinned_drop

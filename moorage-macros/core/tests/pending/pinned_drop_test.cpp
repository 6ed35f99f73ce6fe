// The drop-hook attribute: its checks and its rewrite.

#include <gtest/gtest.h>

#include <string>

#include "pinned_drop/mod.h"
#include "pinned_drop/validate.h"
#include "syntax/parse.h"
#include "tests/syntax_support.h"
#include "token/text.h"

namespace moorage::pinned_drop {
namespace {

using token::TokenStream;

using test::compact;

// "ok", or the first problem as "message @ `located text`".
std::string validate(const std::string& source) {
  token::SourceMap spans;
  auto block = syntax::parse_all(test::lex(source, spans), syntax::parse_item_impl);
  // The separate prefix keeps a block that fails to parse from passing for a validation error, so
  // a typing mistake in a case shows up as such.
  if (!block) return "does not parse: " + block.error().text();
  auto checked = validate_impl(*block);
  return checked ? "ok" : test::describe_located(source, spans, checked.error());
}

TEST(PinnedDropValidation, EveryCheckInItsOrder) {
  struct Case {
    const char* block;
    const char* result;
  };
  // Only the first failed check is reported, so blocks with two faults pin down the order. An
  // empty `unsafe impl` is reported for `unsafe` before the missing `drop`, and `unsafe fn
  // drop(&mut self)` for its argument before its `unsafe`. The receiver is judged by spelling:
  // `Pin<&mut Foo>` is refused even when Foo is the implementing type, while a `mut`, a lifetime
  // or a `core::pin::` or `::std::pin::` path is accepted. Likewise `-> ()` passes and `-> (())`
  // does not.
  const Case cases[] = {
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }", "ok"},
      {"impl<T> PinnedDrop for Foo<T> where T: Unpin { fn drop(mut self: core::pin::Pin<&'a mut "
       "Self>) {} }",
       "ok"},
      {"impl PinnedDrop for Foo { fn drop(self: ::std::pin::Pin<&mut Self>) -> () {} }", "ok"},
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
      {"impl PinnedDrop for Foo { const N: usize = 1; fn drop(self: Pin<&mut Self>) {} }",
       "const `N` is not a member of trait `PinnedDrop` @ `const N: usize = 1;`"},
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
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>, x: u8) {} }",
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
      {"impl PinnedDrop for Foo { unsafe fn drop(self: Pin<&mut Self>) {} }",
       "implementing the method `drop` is not unsafe @ `unsafe`"},
      {"impl PinnedDrop for Foo { unsafe fn drop(&mut self) {} }",
       "method `drop` must take an argument `self: Pin<&mut Self>` @ `&mut self`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) -> u8 {} }",
       "method `drop` must return the unit type @ `u8`"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) -> (()) {} }",
       "method `drop` must return the unit type @ `(())`"},
      {"impl PinnedDrop for Foo { fn dorp(self: Pin<&mut Self>) {} }",
       "method `dorp` is not a member of trait `PinnedDrop` @ `dorp`"},
      {"impl PinnedDrop for Foo { some_macro!(); }",
       "only the method `drop` may be written in a #[pinned_drop] implementation @ "
       "`some_macro!();`"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(validate(c.block), c.result) << c.block;
}

// The entry's output for `#[pinned_drop(args)] block`, compact.
std::string run(const std::string& args, const std::string& block) {
  token::SourceMap spans;
  // Runs the whole attribute, from tokens to tokens, so parse errors, validation errors and
  // expansions all come back as output text; entry has no separate error result.
  return compact(token::to_text(entry(test::lex(args, spans), test::lex(block, spans))));
}

TEST(PinnedDropAttribute, ErrorsAreFollowedByAPlaceholderForPathSelfTypes) {
  const std::string placeholder_foo =
      "impl ::moorage::__private::PinnedDrop for Foo {"
      "unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {} }";
  // The block itself is valid here, but the unexpected argument alone is enough to replace the
  // user's body with the empty placeholder.
  EXPECT_EQ(run("foo", "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }"),
            compact("::core::compile_error!{\"unexpected argument: `foo`\"}" + placeholder_foo));
  EXPECT_EQ(
      run("", "impl Foo {}"),
      compact("::core::compile_error!{\"#[pinned_drop] may only be used on implementation for "
              "the `PinnedDrop` trait\"}" +
              placeholder_foo));
  // The placeholder keeps the generics and the where clause, since `Foo<T>` would not resolve
  // without them. The default `= u8` is dropped, because Rust does not allow defaults for type
  // parameters on an impl.
  EXPECT_EQ(run("", "impl<T: Clone = u8> PinnedDrop for Foo<T> where T: Copy {}"),
            compact("::core::compile_error!{\"not all trait items implemented, missing: `drop`\"}"
                    "impl<T: Clone> ::moorage::__private::PinnedDrop for Foo<T> where T: Copy {"
                    "unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {} }"));
  // A tuple is not a path type, so no placeholder follows and the message stands alone.
  EXPECT_EQ(run("", "impl PinnedDrop for (A, B) { fn drop(self: Pin<&mut Self>) {} }"),
            compact("::core::compile_error!{\"implementing the trait `PinnedDrop` on this type is "
                    "unsupported\"}"));
}

TEST(PinnedDropAttribute, WhatIsNoImplementationBlockGetsOnlyTheParsersError) {
  token::SourceMap spans;
  // With no block parsed there is no self type to write a placeholder for, so the output is the
  // error alone.
  const TokenStream out = entry({}, test::lex("#[inline] fn f() {}", spans));
  EXPECT_EQ(compact(token::to_text(out)), compact("::core::compile_error!{\"expected `impl`\"}"));
  // The attributes are read first and the complaint falls on what follows them: `#[inline] ` takes
  // ten columns, so `fn` starts at column 11.
  EXPECT_EQ(spans.describe(out[0].span()), "1:11");
  // Tokens after a complete block are a parse error too. It is reported before validation, which
  // would otherwise have complained about the missing `drop`.
  const TokenStream leftover = entry({}, test::lex("impl PinnedDrop for Foo {} extra", spans));
  EXPECT_EQ(compact(token::to_text(leftover)),
            compact("::core::compile_error!{\"unexpected token\"}"));
}

TEST(PinnedDropExpansion, MovesTheBodyIntoAnInnerFunction) {
  struct Case {
    const char* block;
    const char* out;
  };
  // The user's body moves into a free function, where neither `self` nor `Self` has a meaning:
  // `self` becomes `__self` and `Self` is spelled out. A nested function cannot use the generics
  // of the impl around it, so generics and where clause are repeated on it. The empty `fn
  // __drop_inner() {}` shadows the outer one, so the body cannot call itself by that name. A `mut`
  // moves from the method's receiver to the inner parameter.
  const Case cases[] = {
      {"impl<T: Unpin> PinnedDrop for Foo<T> { fn drop(self: Pin<&mut Self>) { let _ = self.field; "
       "} }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl<T: Unpin> "
       "::moorage::__private::PinnedDrop for Foo<T> {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "#[allow(clippy::needless_pass_by_value)] fn __drop_inner<T: Unpin>(__self: Pin<&mut "
       "Foo<T>>) {"
       "fn __drop_inner() {} let _ = __self.field; }"
       "__drop_inner(self); } }"},
      {"impl PinnedDrop for Foo { fn drop(mut self: Pin<&mut Self>) { self.tidy(); } }",
       "#[doc(hidden)] #[allow(unused_qualifications)] impl ::moorage::__private::PinnedDrop for "
       "Foo {"
       "unsafe fn drop(self: Pin<&mut Self>) {"
       "#[allow(clippy::needless_pass_by_value)] fn __drop_inner(mut __self: Pin<&mut Foo>) {"
       "fn __drop_inner() {} __self.tidy(); }"
       "__drop_inner(self); } }"},
      {"#[cfg(all())] impl<T> PinnedDrop for Foo<T> where T: Copy {"
       "#[inline] fn drop(self: Pin<&mut Self>) where Self: Sized { #![allow(unused)] "
       "Self::tidy(&self); } }",
       "#[cfg(all())] #[doc(hidden)] #[allow(unused_qualifications)] impl<T> "
       "::moorage::__private::PinnedDrop "
       "for Foo<T> where T: Copy {"
       "#[inline] unsafe fn drop(self: Pin<&mut Self>) where Self: Sized { #![allow(unused)]"
       "#[allow(clippy::needless_pass_by_value)] #[inline] fn __drop_inner<T>(__self: Pin<&mut "
       "Foo<T>>) "
       "where T: Copy { #![allow(unused)] fn __drop_inner() {} <Foo<T>>::tidy(&__self); }"
       "__drop_inner(self); } }"},
      {"impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {"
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
  };
  // As a path prefix, `Self` turns into `<Foo<T>>`, because `Foo<T>::tidy` is not valid in an
  // expression; in patterns, constructors and types the plain name is enough. Nested functions and
  // impls have a `self` and `Self` of their own and stay untouched. Macro input is rewritten as
  // well, but `o!(fn f(self) {} self)`, which holds a function with a receiver, is left whole,
  // down to its last `self`.
  for (const Case& c : cases)
    EXPECT_EQ(run("", c.block), compact(c.out)) << c.block;
}

// "name@line:column" for every identifier `name` at any depth of `stream`.
void collect_idents(const TokenStream& stream, std::string_view name, const token::SourceMap& spans,
                    std::string& out) {
  // Walks in source order and enters each group where it stands, so the results follow the order
  // of the output tokens. Every entry ends with a space, which is why the expected string does
  // too.
  for (const auto& tree : stream) {
    if (tree.is_ident(name)) out += std::string(name) + "@" + spans.describe(tree.span()) + " ";
    if (tree.is_group()) collect_idents(tree.stream(), name, spans, out);
  }
}

TEST(PinnedDropExpansion, TheMovedBodyPointsAtTheUsersCode) {
  token::SourceMap spans;
  const TokenStream out = entry(
      {}, test::lex("impl PinnedDrop for Foo<T> {\n fn drop(self: Pin<&mut Self>) { Self::f(); } }",
                    spans));
  std::size_t index = 0;
  // The generated attributes come before the impl, so its position is searched for instead of
  // assumed.
  while (index < out.size() && !out[index].is_ident("impl"))
    ++index;
  // Covers a failed search as well: index would then equal the size, and the loop below would read
  // past the end.
  ASSERT_LT(index + 9, out.size());
  // `::moorage::__private::PinnedDrop`, every token at the user's `PinnedDrop`.
  for (std::size_t i = index + 1; i <= index + 9; ++i) {
    EXPECT_EQ(spans.describe(out[i].span()), "1:6") << token::to_text(out[i]);
  }
  // `__self` at the user's `self`; the spelled-out type at each `Self`.
  std::string found;
  // Only the impl's own block, the last tree of the output, is searched; the `Foo` in the impl
  // header is outside it and so not counted. The first `Foo` comes from the inner function's
  // parameter type, the second from the call `Self::f()`.
  collect_idents(out.back().stream(), "__self", spans, found);
  collect_idents(out.back().stream(), "Foo", spans, found);
  EXPECT_EQ(found, "__self@2:10 Foo@2:25 Foo@2:34 ");
}

}  // namespace
}  // namespace moorage::pinned_drop

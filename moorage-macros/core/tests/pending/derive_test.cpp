// The generator: its output for the shapes it accepts, and its errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "moorage/attribute.h"
#include "moorage/derive/context.h"
#include "tests/syntax_support.h"
#include "token/text.h"

namespace moorage::projection {
namespace {

using token::TokenStream;

using test::compact;

// One run of the macro with everything needed to explain its outcome. `source` must be the very
// text that was lexed into `spans`, since error locations are turned back into pieces of that
// text.
struct Expansion {
  std::string source;
  token::SourceMap spans;
  // Starts out as an error, so an expansion that was never run reads as a failure with its own
  // message and not as an empty output.
  token::Result<TokenStream> result = token::Error::at(0, "not run");

  // The output as compact text, or "error: message @ `located text`".
  std::string text() const {
    // Both outcomes become one string, which lets a test compare an error with the same call it
    // uses for output. The located text is cut out of `source`, so an expected error names the
    // offending tokens and not a column.
    if (!result) return "error: " + test::describe_located(source, spans, result.error());
    // Compaction drops the spacing between tokens, and expected texts must pass through the same
    // function before they are compared.
    return compact(token::to_text(*result));
  }
};

// `#[moorage(args)] item` through the front end and the derive, as the
// compiler runs them.
Expansion expand(const std::string& args, const std::string& item) {
  // The two stages run in order: parse_attribute joins arguments and item, and parse_derive
  // generates from what it returns. A failure in either ends up in the same `result`.
  Expansion e;
  e.source = args + "\n" + item;
  const TokenStream tokens = test::lex(e.source, e.spans);
  std::size_t split = 0;
  while (split < tokens.size() && e.spans.find(tokens[split].span())->start.line == 1)
    ++split;
  auto attached = parse_attribute(tokens.slice(0, split), tokens.slice(split, tokens.size()));
  if (!attached) {
    // An error of the first stage is kept as the result and the derive isn't run, as there is no
    // attributed item to hand it.
    e.result = attached.error();
    return e;
  }
  e.result = parse_derive(*attached);
  return e;
}

// Asserts that the compact output of the expansion contains each snippet.
void expect_contains(const Expansion& e, std::initializer_list<const char*> snippets) {
  // Snippets are looked up independently, each from the start of the output, so their order in the
  // list proves nothing about their order in the output. To pin an order, put both parts into one
  // snippet. An expansion that failed yields its error text here, which then shows up in the
  // message.
  const std::string out = e.text();
  for (const char* snippet : snippets) {
    EXPECT_NE(out.find(compact(snippet)), std::string::npos)
        << "missing: " << snippet << "\nin: " << out;
  }
}

TEST(Derive, OutputAssemblyAndLintLists) {
  // The list put on generated items that stand outside the wrapper constant, and at the head of
  // the wrapper itself. The checks below compare it as one run of text, so the order of the lints
  // matters as much as their names.
  const char* global =
      "#[allow(box_pointers)] #[allow(deprecated)] #[allow(explicit_outlives_requirements)]"
      "#[allow(single_use_lifetimes)] #[allow(unreachable_pub)] "
      "#[allow(unused_tuple_struct_fields)]"
      "#[allow(clippy::unknown_clippy_lints)] #[allow(clippy::pattern_type_mismatch)]"
      "#[allow(clippy::redundant_pub_crate)] #[allow(clippy::type_repetition_in_bounds)]";
  const std::string wrapper =
      std::string(global) +
      "#[allow(unused_qualifications)] #[allow(clippy::semicolon_if_nothing_returned)]"
      "#[allow(clippy::use_self)] #[allow(clippy::used_underscore_binding)]"
      "const _: () = { #[allow(unused_extern_crates)] extern crate moorage as _moorage;";
  // Nothing named: the output is the wrapper constant alone.
  const Expansion plain = expand("", "struct S { a: u8 }");
  // `rfind` with position 0 can match only at the start, so this is a prefix test: nothing may
  // come before the wrapper. The check of the last character then ties the end of the output to
  // the `;` that closes the constant.
  EXPECT_EQ(plain.text().rfind(compact(wrapper), 0), 0u) << plain.text();
  EXPECT_EQ(plain.text().back(), ';');

  // A named type comes first, with the global list before its own.
  const Expansion named = expand("project = P", "struct S { a: u8 }");
  // The expected prefix runs on into `struct P`, which proves that the named type precedes the
  // wrapper and that no other attribute stands between the lists and the type.
  EXPECT_EQ(named.text().rfind(compact(std::string(global) +
                                       "#[allow(dead_code)] #[allow(clippy::mut_mut)]"
                                       "#[allow(clippy::missing_docs_in_private_items)] struct P"),
                               0),
            0u)
      << named.text();

  // The owned enum gets two lints about variant sizes that the owned struct in the next check
  // doesn't have. The pointer from `c_str()` belongs to a temporary string, which lives until the
  // end of this whole call, long enough for the search.
  expect_contains(
      expand("project_replace = O", "enum E { A(u8) }"),
      {(std::string(global) +
        "#[allow(dead_code)] #[allow(clippy::missing_docs_in_private_items)]"
        "#[allow(variant_size_differences)] #[allow(clippy::large_enum_variant)] enum O")
           .c_str()});
  expect_contains(expand("project_replace = O", "struct S { a: u8 }"),
                  {(std::string(global) +
                    "#[allow(dead_code)] #[allow(clippy::missing_docs_in_private_items)] struct O")
                       .c_str()});
  // Unnamed, the owned type stays inside without the global list.
  expect_contains(
      expand("project_replace", "struct S { a: u8 }"),
      {"extern crate moorage as _moorage; #[allow(dead_code)] #[allow(clippy::mut_mut)]",
       "#[allow(dead_code)] #[allow(clippy::missing_docs_in_private_items)] struct "
       "__SProjectionOwned"});
}

TEST(Derive, StructProjections) {
  // `'pin` goes in front of the type's own parameters, and the predicate `S<T>: 'pin` is appended
  // after the ones the user wrote. The two projections differ in `&'pin mut` against `&'pin`.
  expect_contains(expand("", "struct S<T> where T: Copy { a: T }"),
                  {"struct __SProjection<'pin, T> where T: Copy, S<T>: 'pin { a: &'pin mut (T), }",
                   "struct __SProjectionRef<'pin, T> where T: Copy, S<T>: 'pin { a: &'pin (T), }"});
  // The owned type holds values and not references, so it has neither the `'pin` parameter nor the
  // predicate that goes with it; the user's own `where T: Copy` stays.
  expect_contains(expand("project_replace", "struct S<T> where T: Copy { a: T }"),
                  {"struct __SProjectionOwned<T> where T: Copy { a: T, }"});
  // A tuple struct has its `where` after the fields, as Rust requires. Fields are bound as `_0`,
  // `_1`, and only the pinned one is wrapped with `Pin::new_unchecked`. Field types say
  // `::moorage` while method bodies say `_moorage`: the alias exists only inside the wrapper
  // constant, and a named projection type stands outside it.
  expect_contains(
      expand("", "struct S<A, B>(#[pin] A, B);"),
      {"struct __SProjection<'pin, A, B>(::moorage::__private::Pin<&'pin mut (A)>, &'pin mut (B),) "
       "where S<A, B>: 'pin;",
       "let Self(_0, _1,) = self.get_unchecked_mut(); "
       "__SProjection(_moorage::__private::Pin::new_unchecked(_0), _1,)"});
  // The same field list gives both projections. The shared one goes through `get_ref` where the
  // mutable one uses `get_unchecked_mut`, and an unpinned field such as `a` is passed on by its
  // bare name.
  expect_contains(expand("", "struct S { a: A, #[pin] b: B }"),
                  {"{ a: &'pin mut (A), b: ::moorage::__private::Pin<&'pin mut (B)>, }",
                   "{ a: &'pin (A), b: ::moorage::__private::Pin<&'pin (B)>, }",
                   "let Self { a, b, } = self.get_ref(); "
                   "__SProjectionRef { a, b: _moorage::__private::Pin::new_unchecked(b), }"});
  // Field visibilities stay; the type's `pub` is lowered.
  expect_contains(expand("", "pub struct S { pub a: u8, pub(crate) b: u8 }"),
                  {"pub(crate) struct __SProjection<'pin> where S: 'pin { pub a: &'pin mut (u8), "
                   "pub(crate) b: &'pin mut (u8), }"});
  // `dyn` types are parenthesized in references, not in the owned type.
  expect_contains(
      expand("project_replace", "struct S { a: Box<dyn Fn() + Send>, b: dyn Fn() + Send }"),
      {"b: &'pin mut (dyn Fn() + Send),", "b: dyn Fn() + Send, }"});
  // Raw field names bind as they are written.
  expect_contains(expand("", "struct S { r#type: u8 }"),
                  {"let Self { r#type, } = self.get_unchecked_mut(); __SProjection { r#type, }"});
  // `Self` in a field type names the type.
  expect_contains(expand("", "struct List<T> { #[pin] next: Option<Box<Self>> }"),
                  {"next: ::moorage::__private::Pin<&'pin mut (Option<Box<List<T>>>)>,",
                   "__field0: Option<Box<List<T>>>,"});
  // Raw type names give plain generated names, at the type's name.
  expect_contains(expand("", "struct r#Foo { a: u8 }"),
                  {"struct __FooProjection<'pin> where r#Foo: 'pin", "struct __Foo<'pin>",
                   "trait FooMustNotImplDrop {}"});
}

TEST(Derive, TheLifetimeAvoidsTheUsersLifetimes) {
  // The user's `'pin` would clash with the generated lifetime, which therefore becomes `'pin_`.
  // The new name has to be used throughout: in the projection type, its predicate, the method and
  // the helper struct `__S`. The user's `'pin` goes on as an ordinary parameter, seen in `&'pin T`
  // and `__lifetime0: &'pin ()`.
  expect_contains(
      expand("", "struct S<'pin, T> { a: &'pin T }"),
      {"struct __SProjection<'pin_, 'pin, T> where S<'pin, T>: 'pin_ { a: &'pin_ mut (&'pin T), }",
       "fn project<'pin_>(self: _moorage::__private::Pin<&'pin_ mut Self>,) -> "
       "__SProjection<'pin_, 'pin, T>",
       "struct __S<'pin_, 'pin, T> { __moorage_use_generics: "
       "_moorage::__private::AlwaysUnpin<'pin_, (_moorage::__private::PhantomData<T>)>, "
       "__lifetime0: &'pin (), }"});
}

TEST(Derive, EnumProjections) {
  // Without names: no projection enum and no methods.
  const Expansion unnamed = expand("", "enum E<T> { A(#[pin] T, u8), B }");
  // The impl block is still written, only empty, and the helper struct still lists the pinned
  // field `T`. The unpinned `u8` isn't among its numbered fields.
  expect_contains(unnamed, {"impl<T> E<T> { }", "__field0: T,"});
  EXPECT_EQ(unnamed.text().find("enumP"), std::string::npos);
  // The arms match through `Self::` and build the same variant of `P`, including `B`, which has no
  // fields. The method appears as soon as the projection has a name.
  expect_contains(expand("project = P", "enum E<T> { A(#[pin] T, u8), B }"),
                  {"enum P<'pin, T> where E<T>: 'pin { A(::moorage::__private::Pin<&'pin mut (T)>, "
                   "&'pin mut (u8),), B, }",
                   "match self.get_unchecked_mut() { Self::A(_0, _1,) => "
                   "P::A(_moorage::__private::Pin::new_unchecked(_0), _1,), Self::B => P::B, }",
                   "impl<T> E<T> { #[allow(dead_code)] #[inline] fn project<'pin>"});
  // One variant of each shape, since each needs its own pattern and its own constructor: named
  // fields, empty braces, empty parentheses, and none. Where nothing is pinned, an empty `{}`
  // stands where the guards would be. In `A` the pinned `a` stays behind: the result carries
  // PhantomData for it, and a guard is made over the field itself.
  expect_contains(
      expand("project_replace = O", "enum E { A { #[pin] a: u8 }, B {}, C(), D }"),
      {"Self::D => { let __result = O::D; {} __result }",
       "Self::B {} => { let __result = O::B {}; {} __result }",
       "Self::C() => { let __result = O::C(); {} __result }",
       "Self::A { a, } => { let __result = O::A { a: _moorage::__private::PhantomData, }; "
       "{ let __guard = _moorage::__private::UnsafeDropInPlaceGuard::new(a); } __result }"});
  // Fields of all variants are numbered in one sequence.
  expect_contains(expand("", "enum E { A(#[pin] u8), B { #[pin] b: u8, #[pin] c: u8 } }"),
                  {"__field0: u8, __field1: u8, __field2: u8, }"});
  // Naming the projection enum doesn't change its visibility rule: `pub` on the type becomes
  // `pub(crate)` on the projection, just as for structs.
  expect_contains(expand("project = P", "pub enum E { A(u8) }"), {"pub(crate) enum P<'pin>"});
}

TEST(Derive, ProjectionMethods) {
  // `'pin` belongs to the method and not to the impl, so each call picks its own borrow. The impl
  // header repeats the bounds (`T: Clone`), while the type after it takes bare arguments (`S<'a,
  // T>`), because Rust allows bounds only where a parameter is declared.
  expect_contains(expand("", "struct S<'a, T: Clone> where T: Copy { a: &'a T }"),
                  {"impl<'a, T: Clone> S<'a, T> where T: Copy {",
                   "fn project<'pin>(self: _moorage::__private::Pin<&'pin mut Self>,) -> "
                   "__SProjection<'pin, 'a, T>",
                   "#[allow(dead_code)] #[allow(clippy::missing_const_for_fn)] #[inline] fn "
                   "project_ref<'pin>(self: _moorage::__private::Pin<&'pin Self>,) -> "
                   "__SProjectionRef<'pin, 'a, T>"});
  // Only two attributes stand before this `fn project`. The clippy allowance seen on `project_ref`
  // above would break the match, since the snippet must be found without gaps.
  expect_contains(expand("project = P", "enum E { A(u8) }"),
                  {"impl E { #[allow(dead_code)] #[inline] fn project<'pin>"});
  expect_contains(expand("", "pub struct S { a: u8 }"),
                  {"pub(crate) fn project<'pin>", "pub(crate) fn project_ref<'pin>"});
}

TEST(Derive, OwnedProjectionAndReplacement) {
  // The whole body is one snippet because its order matters. The result is built before the guards
  // for the pinned fields exist: `a` is moved out with `ptr::read`, while `b` and `c` become
  // PhantomData. Rust drops locals in reverse order of declaration, and a shadowed `__guard` lives
  // on to the end of its block, so writing the guard for `c` before the one for `b` drops `b`
  // first, in field order. The overwrite guard belongs to the outer block and so goes last.
  expect_contains(
      expand("project_replace", "struct S { a: A, #[pin] b: B, #[pin] c: C }"),
      {"#[allow(dead_code)] #[inline] fn project_replace(self: _moorage::__private::Pin<&mut "
       "Self>, "
       "__replacement: Self,) -> __SProjectionOwned {"
       "unsafe { let __self_ptr: *mut Self = self.get_unchecked_mut();"
       "let __guard = _moorage::__private::UnsafeOverwriteGuard::new(__self_ptr, __replacement,);"
       "let Self { a, b, c, } = &mut *__self_ptr;"
       "let __result = __SProjectionOwned { a: _moorage::__private::ptr::read(a), "
       "b: _moorage::__private::PhantomData, c: _moorage::__private::PhantomData, };"
       "{ let __guard = _moorage::__private::UnsafeDropInPlaceGuard::new(c);"
       "let __guard = _moorage::__private::UnsafeDropInPlaceGuard::new(b); } __result } }"});
  // In a tuple struct the binding number is the field's position: `_0` is pinned and gets the
  // guard, `_1` is read out into the result.
  expect_contains(expand("project_replace", "struct S(#[pin] A, B);"),
                  {"let __result = __SProjectionOwned(_moorage::__private::PhantomData, "
                   "_moorage::__private::ptr::read(_1),);",
                   "{ let __guard = _moorage::__private::UnsafeDropInPlaceGuard::new(_0); }"});
  // With no pinned field the inner block is empty, but it is still written.
  expect_contains(expand("project_replace", "struct S { a: u8 }"), {"; {} __result"});
}

TEST(Derive, UnpinImplementations) {
  // The helper struct `__Foo` stands for the pinned fields only, so `Foo` is Unpin exactly when
  // `__Foo` is. `T` appears as `__field0`; `U` is used in an unpinned field and doesn't. Rust
  // rejects a type parameter or lifetime that a struct never uses, so both type parameters also go
  // into PhantomData and `'a` into `&'a ()`. The UnsafeUnpin impl carries the same condition.
  expect_contains(
      expand("", "pub struct Foo<'a, T: Clone, U> { #[pin] a: T, b: &'a U }"),
      {"#[allow(missing_debug_implementations)] pub struct __Foo<'pin, 'a, T: Clone, U> {"
       "__moorage_use_generics: _moorage::__private::AlwaysUnpin<'pin, "
       "(_moorage::__private::PhantomData<T>, _moorage::__private::PhantomData<U>)>,"
       "__field0: T, __lifetime0: &'a (), }"
       "impl<'pin, 'a, T: Clone, U> _moorage::__private::Unpin for Foo<'a, T, U> where "
       "__Foo<'pin, 'a, T, U>: _moorage::__private::Unpin {}"
       "#[doc(hidden)] unsafe impl<'pin, 'a, T: Clone, U> _moorage::UnsafeUnpin for Foo<'a, T, U> "
       "where __Foo<'pin, 'a, T, U>: _moorage::__private::Unpin {}"});
  // Without type parameters the list of PhantomData is the empty tuple `()`, and `Foo` is named
  // without angle brackets while `__Foo` keeps its `'pin`.
  expect_contains(
      expand("", "struct Foo { a: u8 }"),
      {"struct __Foo<'pin> { __moorage_use_generics: _moorage::__private::AlwaysUnpin<'pin, ()>, }",
       "impl<'pin> _moorage::__private::Unpin for Foo where __Foo<'pin>: "
       "_moorage::__private::Unpin {}"});
  // The const parameter is declared as `const N: usize` but passed on as plain `N`. The generated
  // predicate joins the user's `where` clause after a comma and doesn't open a second one.
  expect_contains(expand("", "struct Foo<T, const N: usize> where T: Clone { #[pin] a: [T; N] }"),
                  {"struct __Foo<'pin, T, const N: usize> where T: Clone {",
                   "where T: Clone, __Foo<'pin, T, N>: _moorage::__private::Unpin {}"});
  // With this argument the condition no longer looks at the pinned fields through a helper struct.
  // It asks for UnsafeUnpin on a Wrapper around the type itself.
  expect_contains(expand("UnsafeUnpin", "struct Foo<T> { #[pin] a: T }"),
                  {"impl<'pin, T> _moorage::__private::Unpin for Foo<T> where "
                   "_moorage::__private::Wrapper<'pin, Self>: _moorage::UnsafeUnpin {}"});
  // The condition is put on PhantomPinned and mentions neither `T` nor a field, so it comes out
  // the same for every `T`. Both impls are written out, and both carry it.
  expect_contains(expand("!Unpin", "struct Foo<T> { #[pin] a: T }"),
                  {"#[doc(hidden)] impl<'pin, T> _moorage::__private::Unpin for Foo<T> where "
                   "_moorage::__private::Wrapper<'pin, _moorage::__private::PhantomPinned>: "
                   "_moorage::__private::Unpin {}"
                   "#[doc(hidden)] unsafe impl<'pin, T> _moorage::UnsafeUnpin for Foo<T> where "
                   "_moorage::__private::Wrapper<'pin, _moorage::__private::PhantomPinned>: "
                   "_moorage::__private::Unpin {}"});
}

// The first place, at any depth, where the trees read `prefix`; the stream
// and the index there.
struct Found {
  // Borrowed, not owned: the output that was searched must outlive this object. It stays null
  // until a search succeeds.
  const TokenStream* stream = nullptr;
  std::size_t index = 0;
  // Counts trees from the start of the match, and a group with all its contents is one tree. The
  // offset may go past the prefix but not past the end of the stream, and `stream` must not be
  // null.
  const token::TokenTree& at(std::size_t offset) const { return (*stream)[index + offset]; }
};

// Searches depth first in source order: at each position it tries the match, then goes into the
// group standing there, then moves on. The first hit wins, so a prefix must be long enough to
// single out its place.
bool find_trees(const TokenStream& stream, const std::string& prefix, Found& found) {
  for (std::size_t i = 0; i < stream.size(); ++i) {
    // Only a window of 40 trees is turned into text at each position, which keeps the repeated
    // conversion short. A prefix that spans more than 40 trees would never match. `min` keeps the
    // slice within the stream near its end.
    const std::size_t end = std::min(stream.size(), i + 40);
    if (compact(token::to_text(stream.slice(i, end))).rfind(compact(prefix), 0) == 0) {
      found = Found{&stream, i};
      return true;
    }
    // The order of the two tests matters: only a group has an inner stream to search. `found` is
    // written by the level that matches and is left alone when the search fails.
    if (stream[i].is_group() && find_trees(stream[i].stream(), prefix, found)) return true;
  }
  return false;
}

TEST(Derive, FixedTokensOfArgumentItemsStandAtTheArgument) {
  struct Case {
    const char* args;
    const char* prefix;                                      // where to look
    // Offsets count single punctuation characters and whole groups. In `#[allow(dead_code)]
    // #[inline] fn project_replace` the trees are `#` 0, `[allow(dead_code)]` 1, `#` 2, `[inline]`
    // 3, `fn` 4 and `project_replace` 5. A lifetime takes two trees, the quote and the name, and
    // `::` takes two as well. Changing the generated tokens before a checked place shifts its
    // offset.
    std::vector<std::pair<std::size_t, const char*>> spans;  // tree offset, line:column
  };
  // The arguments stand on line 1; `UnsafeUnpin`, `!` and `PinnedDrop` at
  // column 1, `project_replace` at column 1 too.
  const Case cases[] = {
      {"UnsafeUnpin",
       "impl<'pin> _moorage::__private::Unpin for Foo where",
       // `impl`; the generics keep their own spans; the path, `for` and the
       // appended predicate at the argument, but for its lifetime and the
       // `where` made for it; the braces.
       {{0, "1:1"},
        {1, "call site"},
        {5, "1:1"},
        {12, "1:1"},
        {14, "call site"},
        {15, "1:1"},
        {23, "call site"},
        {33, "1:1"}}},
      {"!Unpin",
       "#[doc(hidden)] impl<'pin> _moorage::__private::Unpin for Foo where",
       // Here the appended predicate stands at the call site.
       {{0, "1:1"}, {2, "1:1"}, {14, "1:1"}, {17, "call site"}}},
      {"!Unpin",
       "#[doc(hidden)] unsafe impl<'pin> _moorage::UnsafeUnpin",
       {{0, "1:1"}, {2, "call site"}, {3, "1:1"}}},
      {"PinnedDrop",
       "impl _moorage::__private::Drop for Foo {",
       {{0, "1:1"}, {6, "1:1"}, {7, "1:1"}, {8, "1:1"}, {9, "2:8"}, {10, "1:1"}}},
      {"PinnedDrop", "unsafe { let __pinned_self", {{0, "call site"}, {1, "1:1"}}},
      {"project_replace",
       "#[allow(dead_code)] #[inline] fn project_replace",
       {{0, "call site"}, {2, "1:1"}, {4, "1:1"}, {5, "1:1"}}},
      {"project_replace", "{ unsafe { let __self_ptr", {{0, "call site"}}},
  };
  for (const Case& c : cases) {
    const Expansion e = expand(c.args, "struct Foo { a: u8 }");
    // An assertion and not an expectation, because the result is dereferenced right below and must
    // hold a stream.
    ASSERT_TRUE(e.result) << c.args;
    Found found;
    // Stops the test if the text isn't there, since `found.at` would then go through a null
    // pointer.
    ASSERT_TRUE(find_trees(*e.result, c.prefix, found)) << c.prefix << "\nin: " << e.text();
    for (const auto& [offset, where] : c.spans) {
      EXPECT_EQ(e.spans.describe(found.at(offset).span()), where)
          << c.args << ": tree " << offset << " of " << c.prefix << " is `"
          << token::to_text(found.at(offset)) << "`";
    }
  }
}

TEST(Derive, PackedLayoutsAreRefused) {
  // The generated function takes a reference to each field, pinned or not, under a `forbid` of the
  // lints on references into packed layouts. Its generics keep the bounds but lose the default `=
  // u8`, which Rust doesn't allow on function parameters.
  expect_contains(expand("", "struct Foo<'a, T: Clone = u8> where T: Send { a: &'a T, b: u8 }"),
                  {"#[forbid(unaligned_references, safe_packed_borrows)] fn "
                   "__assert_not_repr_packed<'a, T: Clone>(this: &Foo<'a, T>) where T: Send "
                   "{ let _ = &this.a; let _ = &this.b; }"});
  // Fields without names are reached by their index.
  expect_contains(expand("", "struct Foo(u8, u16);"), {"let _ = &this.0; let _ = &this.1;"});
  expect_contains(expand("", "struct Foo { a: u8 }"),
                  {"fn __assert_not_repr_packed(this: &Foo) {"});
  // Other `repr` arguments are accepted, and the check function is still generated for them.
  expect_contains(expand("", "#[repr(C)] #[repr(align(8))] struct Foo { a: u8 }"),
                  {"__assert_not_repr_packed"});
  // An enum gets no such function: `packed` on an enum is rejected outright, as the table of
  // errors below shows.
  EXPECT_EQ(expand("", "#[repr(C)] enum E { A(u8) }").text().find("__assert_not_repr_packed"),
            std::string::npos);
}

TEST(Derive, EveryRejectionAtItsLocation) {
  struct Case {
    const char* args;
    const char* item;
    // The message, then ` @ `, then the exact source text it points at between backquotes. The
    // `error: ` in front is added by the loop.
    const char* error;
  };
  // Some items break two rules, and the expected text fixes which one is reported.
  // `#[repr(packed)] struct S;` complains of the layout and not of the missing fields;
  // `project_replace` on `enum E {}` complains of the argument before the missing variants. With
  // bad attributes on both `b` and `c`, the one on `b` is reported. Structs without fields are
  // located at the braces or parentheses, or at the name if there are neither.
  const Case cases[] = {
      {"project = Foo", "struct Foo { a: u8 }",
       "name `Foo` is the same as the original type name @ `Foo`"},
      {"project_ref = Foo", "struct Foo { a: u8 }",
       "name `Foo` is the same as the original type name @ `Foo`"},
      {"project_replace = Foo", "struct Foo { a: u8 }",
       "name `Foo` is the same as the original type name @ `Foo`"},
      {"project = Foo, project_ref = Foo", "struct Foo { a: u8 }",
       "name `Foo` is already specified by `project` argument @ `Foo`"},
      {"foo", "struct S { a: u8 }", "unexpected argument: foo @ `foo`"},
      {"", "struct S;", "#[moorage] attribute may not be used on structs with zero fields @ `S`"},
      {"", "struct S {}",
       "#[moorage] attribute may not be used on structs with zero fields @ `{}`"},
      {"", "struct S();",
       "#[moorage] attribute may not be used on structs with zero fields @ `()`"},
      {"", "#[repr(packed)] struct S;",
       "#[moorage] attribute may not be used on #[repr(packed)] types @ `packed`"},
      {"", "#[repr(C, packed)] struct Foo { a: u8 }",
       "#[moorage] attribute may not be used on #[repr(packed)] types @ `packed`"},
      {"", "#[repr(packed(2))] struct Foo { a: u8 }",
       "#[moorage] attribute may not be used on #[repr(packed)] types @ `packed(2)`"},
      {"", "#[repr(packed = 2)] struct Foo { a: u8 }",
       "#[repr(packed)] attribute should not be name-value pair @ `packed = 2`"},
      {"", "#[repr(C)] #[repr(packed)] struct Foo { a: u8 }",
       "#[moorage] attribute may not be used on #[repr(packed)] types @ `packed`"},
      {"", "#[repr(packed)] enum E { A(u8) }",
       "#[repr(packed)] attribute should be applied to a struct or union @ `packed`"},
      {"", "#[repr(packed = 2)] enum E {}",
       "#[repr(packed)] attribute should be applied to a struct or union @ `packed = 2`"},
      {"", "#[repr(C, ,)] struct Foo { a: u8 }", "expected identifier @ `,`"},
      {"", "struct S { #[pin] #[pin] a: u8 }", "duplicate #[pin] attribute @ `#[pin]`"},
      {"", "struct S { #[pin(x)] a: u8 }", "unexpected token in attribute @ `(`"},
      {"", "struct S { a: u8, #[pin = 1] b: u8, #[pin] #[pin] c: u8 }",
       "unexpected token in attribute @ `=`"},
      {"project_replace", "enum E {}",
       "`project_replace` argument requires a value when used on enums @ `project_replace`"},
      {"", "enum E {}", "#[moorage] attribute may not be used on enums without variants @ `{}`"},
      {"", "enum E { A, B }",
       "#[moorage] attribute may not be used on enums with zero fields @ `A, B`"},
      {"", "enum E { A {}, B(), }",
       "#[moorage] attribute may not be used on enums with zero fields @ `A {}, B(),`"},
      {"", "enum E { A = 1, B(u8) }",
       "#[moorage] attribute may not be used on enums with discriminants @ `1`"},
      {"", "enum E { A(u8), B = 2 }",
       "#[moorage] attribute may not be used on enums with discriminants @ `2`"},
      {"", "enum E { #[pin] A(u8) }",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[pin]`"},
      {"", "enum E { A(#[pin] #[pin] u8) }", "duplicate #[pin] attribute @ `#[pin]`"},
  };
  // The whole text is compared, so a message that points at a wider or narrower piece of source
  // fails even if its words are right.
  for (const Case& c : cases)
    EXPECT_EQ(expand(c.args, c.item).text(), std::string("error: ") + c.error) << c.item;
}

TEST(Derive, AUnionGivenToTheDeriveDirectlyIsRefusedFirst) {
  token::SourceMap spans;
  // The item already carries the `__private` attribute, so it can go to the derive without the
  // front end. Its argument `foo` would be an error of its own; the union must be reported before
  // the arguments are looked at.
  const std::string source = "#[pin(__private(foo))] union U { a: u8 }";
  auto out = parse_derive(test::lex(source, spans));
  ASSERT_FALSE(out);
  // The location spans the whole input, attribute included, which is why the expected text ends
  // with `source` itself.
  EXPECT_EQ(test::describe_located(source, spans, out.error()),
            "#[moorage] attribute may only be used on structs or enums @ `" + source + "`");
}

TEST(Derive, WithoutThePrivateAttributeTheDeriveSaysSo) {
  token::SourceMap spans;
  // The item is a valid struct, so the missing attribute is the only thing left to complain about.
  auto out = parse_derive(test::lex("struct S { a: u8 }", spans));
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().text(), "#[moorage] attribute has been removed");
  // The message stands at the call site, as no token of the input could be pointed at for an
  // attribute that isn't there.
  EXPECT_EQ(out.error().messages()[0].start, token::call_site);
}

}  // namespace
}  // namespace moorage::projection

// The generator: its output for the shapes it accepts, and its errors.

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/expansion.h"
#include "tests/support.h"
#include "token/text.h"

namespace moorage::projection {
namespace {

using test::compact;
using test::expand_moorage;
using test::Expansion;
using token::TokenStream;
using token::TokenTree;

// Every snippet is in the compact output of the expansion.
void expect_contains(const Expansion& e, std::initializer_list<Str> snippets) {
  // The snippets are looked up one by one over the whole output, so their order in the list proves
  // nothing. Where two pieces must stand next to each other, a test writes them as one snippet.
  // EXPECT rather than ASSERT lets one run report all the snippets that are absent.
  for (const Str snippet : snippets)
    EXPECT_TRUE(e.contains(snippet)) << "missing: " << snippet << "\nin: " << e.text();
}

// An expansion that fails has the text `error: ...`, which lacks nearly any snippet too. An
// absence therefore says the most beside a positive check on the same expansion, as with
// `unnamed`, `unsafe_unpin` and `pinned_drop` below.
void expect_lacks(const Expansion& e, std::initializer_list<Str> snippets) {
  for (const Str snippet : snippets)
    EXPECT_FALSE(e.contains(snippet)) << "present: " << snippet << "\nin: " << e.text();
}

// Only the prefix is compacted here; the expansion's text is compared as it stands. Tests can thus
// space and break their expected strings freely, for instance across adjacent C++ literals.
bool starts_with(const Expansion& e, Str prefix) {
  return e.text().view().starts_with(compact(prefix));
}

// The order counts: this is spliced in front of further attributes and matched as one unbroken
// run. It holds what the wrapper constant and the named types have in common;
// `unused_qualifications`, which only the wrapper gets, is added in the test below.
constexpr Str global_lints =
    "#[allow(box_pointers)] #[allow(deprecated)] #[allow(explicit_outlives_requirements)]"
    "#[allow(single_use_lifetimes)] #[allow(unreachable_pub)] "
    "#[allow(unused_tuple_struct_fields)]"
    "#[allow(clippy::unknown_clippy_lints)] #[allow(clippy::pattern_type_mismatch)]"
    "#[allow(clippy::redundant_pub_crate)] #[allow(clippy::type_repetition_in_bounds)]";

// Follows one list of lints through the places it may appear: on the wrapper constant, on a type
// the user names, and not on an unnamed type inside the wrapper. The last case is shown by
// adjacency, with the end of the previous item running straight into the owned type's own
// attributes.
TEST(Derive, OutputAssemblyAndLintLists) {
  // Nothing named: the output is the wrapper constant alone. No item in it
  // names the runtime through an alias; every path to it is absolute.
  const String wrapper = String(global_lints) +
                         "#[allow(unused_qualifications)] "
                         "#[allow(clippy::semicolon_if_nothing_returned)]"
                         "#[allow(clippy::use_self)] #[allow(clippy::used_underscore_binding)]"
                         "const _: () = { #[allow(dead_code)] #[allow(clippy::mut_mut)]";
  // With no arguments the output is checked at both ends. It must open with the constant's
  // attributes and close with `}};`, which is the end of the last inner item followed by the end
  // of the constant's block.
  const Expansion plain = expand_moorage("", "struct S { a: u8 }");
  EXPECT_TRUE(starts_with(plain, wrapper)) << plain.text();
  EXPECT_TRUE(plain.text().view().ends_with("}};")) << plain.text();
  // The leading underscore in `_moorage::` matters: the absolute `::moorage::` has a colon before
  // the name, so it does not match, while a path through an underscore-prefixed alias would.
  expect_lacks(plain, {"extern crate", "_moorage::"});

  // A named type comes first, with the global list before its own.
  const Expansion named = expand_moorage("project = P", "struct S { a: u8 }");
  // A type the user names has to stand outside `const _`, because items declared in that block
  // cannot be named from the surrounding module. Checking the start of the text, not mere
  // presence, pins it ahead of the constant.
  EXPECT_TRUE(starts_with(named, String(global_lints) +
                                     "#[allow(dead_code)] #[allow(clippy::mut_mut)]"
                                     "#[allow(clippy::missing_docs_in_private_items)] struct P"))
      << named.text();
  // The shared-reference projection swaps `clippy::mut_mut` for `clippy::ref_option_ref`: its
  // fields are `&'pin` and not `&'pin mut`, so a field that is itself a mutable reference no
  // longer gives `&mut &mut`.
  expect_contains(
      expand_moorage("project_ref = R", "struct S { a: u8 }"),
      {String(global_lints) + "#[allow(dead_code)] #[allow(clippy::ref_option_ref)]"
                              "#[allow(clippy::missing_docs_in_private_items)] struct R"});

  // The two extra lints, `variant_size_differences` and `clippy::large_enum_variant`, concern
  // enums alone. They come after the common ones and directly before `enum O`.
  expect_contains(
      expand_moorage("project_replace = O", "enum E { A(u8) }"),
      {String(global_lints) +
       "#[allow(dead_code)] #[allow(clippy::missing_docs_in_private_items)]"
       "#[allow(variant_size_differences)] #[allow(clippy::large_enum_variant)] enum O"});
  // For a struct, `missing_docs_in_private_items` runs straight into `struct O`, so an enum-only
  // lint slipping in between would break the match.
  expect_contains(expand_moorage("project_replace = O", "struct S { a: u8 }"),
                  {String(global_lints) +
                   "#[allow(dead_code)] #[allow(clippy::missing_docs_in_private_items)] struct O"});
  // Unnamed, the owned type stays inside without the global list.
  expect_contains(expand_moorage("project_replace", "struct S { a: u8 }"),
                  {"const _: () = { #[allow(dead_code)] #[allow(clippy::mut_mut)]",
                   "&'pin (u8), } #[allow(dead_code)] "
                   "#[allow(clippy::missing_docs_in_private_items)] struct __SProjectionOwned"});
}

TEST(Derive, StructProjections) {
  // The user's predicates come first and `S<T>: 'pin` is appended: `where T: Copy` becomes `where
  // T: Copy, S<T>: 'pin`. The projection borrows from an `S<T>` for 'pin, so the type must be
  // valid that long.
  expect_contains(expand_moorage("", "struct S<T> where T: Copy { a: T }"),
                  {"struct __SProjection<'pin, T> where T: Copy, S<T>: 'pin { a: &'pin mut (T), }",
                   "struct __SProjectionRef<'pin, T> where T: Copy, S<T>: 'pin { a: &'pin (T), }"});
  // The owned projection holds values, not borrows. It takes neither the 'pin parameter nor the
  // `S<T>: 'pin` predicate, and the field type is written without parentheses.
  expect_contains(expand_moorage("project_replace", "struct S<T> where T: Copy { a: T }"),
                  {"struct __SProjectionOwned<T> where T: Copy { a: T, }"});
  // In a tuple struct the where clause follows the field list, so `where S<A, B>: 'pin` stands
  // between `)` and `;`, and the keyword has to be supplied as the user wrote none. Fields are
  // bound by position: the pinned `__0` is wrapped again with `new_unchecked`, while `__1` is
  // passed on as a plain reference.
  expect_contains(
      expand_moorage("", "struct S<A, B>(#[pin] A, B);"),
      {"struct __SProjection<'pin, A, B>(::moorage::__private::Pin<&'pin mut (A)>, &'pin mut (B),) "
       "where S<A, B>: 'pin;",
       "let Self(__0, __1,) = ::moorage::__private::Pin::get_unchecked_mut(self); "
       "__SProjection(::moorage::__private::Pin::new_unchecked(__0), __1,)"});
  // Binding numbers count all the fields, pinned or not: `a` is `__0` and the pinned `b` is `__1`.
  // This differs from the `__fieldN` names of the `Unpin` witness, which count pinned fields only.
  // The shared projection goes through `get_ref`, where the mutable one uses `get_unchecked_mut`.
  expect_contains(
      expand_moorage("", "struct S { a: A, #[pin] b: B }"),
      {"{ a: &'pin mut (A), b: ::moorage::__private::Pin<&'pin mut (B)>, }",
       "{ a: &'pin (A), b: ::moorage::__private::Pin<&'pin (B)>, }",
       "let Self { a: __0, b: __1, } = ::moorage::__private::Pin::get_ref(self); "
       "__SProjectionRef { a: __0, b: ::moorage::__private::Pin::new_unchecked(__1), }"});
  // Field visibilities stay; the type's `pub` is lowered.
  expect_contains(expand_moorage("", "pub struct S { pub a: u8, pub(crate) b: u8 }"),
                  {"pub(crate) struct __SProjection<'pin> where S: 'pin { pub a: &'pin mut (u8), "
                   "pub(crate) b: &'pin mut (u8), }"});
  // Raw field names bind as they are written.
  expect_contains(
      expand_moorage("", "struct S { r#type: u8 }"),
      {"let Self { r#type: __0, } = ::moorage::__private::Pin::get_unchecked_mut(self); "
       "__SProjection { r#type: __0, }"});
  // `Self` in a field type names the type.
  expect_contains(expand_moorage("", "struct List<T> { #[pin] next: Option<Box<Self>> }"),
                  {"next: ::moorage::__private::Pin<&'pin mut (Option<Box<List<T>>>)>,",
                   "__field0: Option<Box<List<T>>>,"});
  // Raw type names give plain generated names.
  expect_contains(expand_moorage("", "struct r#Foo { a: u8 }"),
                  {"struct __FooProjection<'pin> where r#Foo: 'pin", "struct __Foo<'pin>",
                   "trait FooMustNotImplDrop {}", "impl FooMustNotImplDrop for r#Foo {}"});
}

TEST(Derive, FieldTypesKeepTheirMeaningBehindTheProjectionsReferences) {
  // Behind `&'pin mut`, a trait object that a field's type lets through
  // would take 'pin as its default lifetime instead of 'static: such types
  // go through the `Same` alias, whose parameter resets the default. A
  // parenthesized type is enough where nothing lets the default through.
  struct Case {
    // The field type as the user writes it. It is also the text expected unchanged in the owned
    // projection and in the `Unpin` witness.
    const char* ty;
    const char* behind;  // as the projection writes it behind `&'pin mut`
  };
  // The first four types fix the default for any trait object inside them, or hold none: `Box<dyn
  // ..>` and `Vec<..>` reset it, and `&'a` sets it to 'a. They need only parentheses. In the other
  // six, from the bare `dyn Tr` to the qualified path, the alias is expected around the whole
  // type, not around the part that holds the trait object.
  const Case cases[] = {
      {"u8", "(u8)"},
      {"Box<dyn Fn() + Send>", "(Box<dyn Fn() + Send>)"},
      {"&'a dyn Tr", "(&'a dyn Tr)"},
      {"::std::vec::Vec<*mut dyn Tr>", "(::std::vec::Vec<*mut dyn Tr>)"},
      {"dyn Tr", "::moorage::__private::Same<dyn Tr>"},
      {"*mut dyn Tr", "::moorage::__private::Same<*mut dyn Tr>"},
      {"(u8, *const dyn Tr)", "::moorage::__private::Same<(u8, *const dyn Tr)>"},
      {"[*const dyn Tr; 2]", "::moorage::__private::Same<[*const dyn Tr; 2]>"},
      {"fn(&dyn Tr)", "::moorage::__private::Same<fn(&dyn Tr)>"},
      {"<T as Tr>::Out", "::moorage::__private::Same<<T as Tr>::Out>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    // Each type is tried both as a plain field and as a `#[pin]` field, because the wrapping in
    // `Same` or parentheses must be the same in both, with `Pin<..>` added around the reference
    // for the pinned one.
    for (const bool pinned : {false, true}) {
      // `g` is the last field since Rust allows an unsized type such as `dyn Tr` only there. `f`
      // puts both 'a and `T` to use, so the struct stays well formed for table types that mention
      // neither.
      String item("struct S<'a, T: Tr> { f: &'a T, ");
      if (pinned) item += "#[pin] ";
      item += "g: ";
      item += c.ty;
      item += " }";
      // The owned projection needs a sized last field.
      const bool sized = Str(c.ty) != "dyn Tr";
      // `project_replace` on a struct ending in `dyn Tr` would be rejected, leaving only an error
      // text to search. That one type is expanded without the argument, and its owned form is not
      // checked.
      const Expansion e = expand_moorage(sized ? "project_replace" : "", item);
      // For the pinned `*mut dyn Tr` this reads `g: ::moorage::__private::Pin<&'pin mut
      // ::moorage::__private::Same<*mut dyn Tr>>,`. The field name in front and the comma at the
      // end fix both edges of the type, so a stray wrapper on either side would be noticed.
      const String mut_field =
          pinned ? String("g: ::moorage::__private::Pin<&'pin mut ") + c.behind + ">,"
                 : String("g: &'pin mut ") + c.behind + ",";
      const String ref_field = pinned
                                   ? String("g: ::moorage::__private::Pin<&'pin ") + c.behind + ">,"
                                   : String("g: &'pin ") + c.behind + ",";
      // The owned projection and the `Unpin` witness hold the type as it is.
      const String owned = pinned ? String("g: ::moorage::__private::PhantomData<") + c.ty + ">,"
                                  : String("g: ") + c.ty + ",";
      // Both reference forms are checked for all the types, whether sized or not, since a
      // reference to an unsized last field is fine.
      expect_contains(e, {mut_field, ref_field});
      // In the owned form a pinned field shrinks to `PhantomData` of its type, as a pinned value
      // may not be moved out; a plain field keeps its type and is moved.
      if (sized) expect_contains(e, {owned});
      // The witness lists pinned fields only and numbers them from zero: `g` is the second field
      // of the struct, yet it is `__field0`, because `f` is not pinned.
      if (pinned) expect_contains(e, {String("__field0: ") + c.ty + ","});
    }
  }
}

// When the user already has a 'pin, the generated lifetime becomes 'pin_ throughout and still goes
// first in each parameter list. The user's own lifetime is left alone, so `S<'pin, T>` keeps its
// meaning. If the two shared a name, the parameter list would declare one lifetime twice and not
// compile.
TEST(Derive, TheLifetimeAvoidsTheUsersLifetimes) {
  expect_contains(
      expand_moorage("", "struct S<'pin, T> { a: &'pin T }"),
      {"struct __SProjection<'pin_, 'pin, T> where S<'pin, T>: 'pin_ { a: &'pin_ mut (&'pin T), }",
       "fn project<'pin_>(self: ::moorage::__private::Pin<&'pin_ mut Self>,) -> "
       "__SProjection<'pin_, 'pin, T>",
       "struct __S<'pin_, 'pin, T> { __moorage_use_generics: "
       "::moorage::__private::AlwaysUnpin<'pin_, (::moorage::__private::PhantomData<T>)>, "
       "__lifetime0: &'pin (), }"});
  // A binder in a field's type would be shadowed by the projection's own
  // lifetime, which is an error.
  expect_contains(expand_moorage("", "struct S { f: for<'pin> fn(&'pin u8) }"),
                  {"struct __SProjection<'pin_> where S: 'pin_ { f: &'pin_ mut "
                   "::moorage::__private::Same<for<'pin> fn(&'pin u8)>, }"});
}

TEST(Derive, EnumProjections) {
  // Without names: no projection enum and no methods.
  const Expansion unnamed = expand_moorage("", "enum E<T> { A(#[pin] T, u8), B }");
  // The inherent block is still written, but empty. The `Unpin` witness does not depend on the
  // projections, so the pinned `T` still appears in it as `__field0`.
  expect_contains(unnamed, {"impl<T> E<T> { }", "__field0: T,"});
  // The bare word `enum` can be searched for because the output holds only generated items; the
  // user's own enum is not repeated in it.
  expect_lacks(unnamed, {"enum", "fn project"});
  // Each match arm rebuilds the same variant under the name given in the argument. In `A` the
  // pinned `__0` is wrapped again and `__1` passed through, and the unit variant `B` maps to
  // `P::B` with nothing to bind.
  expect_contains(
      expand_moorage("project = P", "enum E<T> { A(#[pin] T, u8), B }"),
      {"enum P<'pin, T> where E<T>: 'pin { A(::moorage::__private::Pin<&'pin mut (T)>, "
       "&'pin mut (u8),), B, }",
       "match ::moorage::__private::Pin::get_unchecked_mut(self) { Self::A(__0, __1,) => "
       "P::A(::moorage::__private::Pin::new_unchecked(__0), __1,), Self::B => P::B, }",
       "impl<T> E<T> { #[allow(dead_code)] #[inline] fn project<'pin>"});
  // A variant with named fields keeps the names on both sides of the arm and binds them to
  // numbered locals: `a: __0` in the pattern, then `a: ..new_unchecked(__0)` in the result.
  expect_contains(
      expand_moorage("project_ref = R", "enum E { A { #[pin] a: u8, b: u8 } }"),
      {"enum R<'pin> where E: 'pin { A { a: ::moorage::__private::Pin<&'pin (u8)>, "
       "b: &'pin (u8), }, }",
       "match ::moorage::__private::Pin::get_ref(self) { Self::A { a: __0, b: __1, } => "
       "R::A { a: ::moorage::__private::Pin::new_unchecked(__0), b: __1, }, }"});
  // Covers the four variant shapes at once; `B {}`, `C()` and `D` each keep their own punctuation.
  // Where nothing is pinned, an empty `{}` stands in for the block of drop guards. In `A`, the
  // unpinned `__1` is moved out with `ptr::read` and the pinned `__0` gets a guard, so no field is
  // both read out and guarded.
  expect_contains(
      expand_moorage("project_replace = O", "enum E { A { #[pin] a: u8, b: u8 }, B {}, C(), D }"),
      {"enum O { A { a: ::moorage::__private::PhantomData<u8>, b: u8, }, B {}, C(), D, }",
       "match &mut *__self_ptr {", "Self::D => { let __result = O::D; {} __result }",
       "Self::B {} => { let __result = O::B {}; {} __result }",
       "Self::C() => { let __result = O::C(); {} __result }",
       "Self::A { a: __0, b: __1, } => { let __result = O::A { a: "
       "::moorage::__private::PhantomData, b: ::moorage::__private::ptr::read(__1), }; "
       "{ let __guard = ::moorage::__private::UnsafeDropInPlaceGuard::new(__0); } __result }"});
  // Fields of all variants are numbered in one sequence.
  expect_contains(expand_moorage("", "enum E { A(#[pin] u8), B { #[pin] b: u16, #[pin] c: u32 } }"),
                  {"__field0: u8, __field1: u16, __field2: u32, }"});
  // Naming the projection does not widen it: `pub` is lowered to `pub(crate)` just as for the
  // unnamed struct projections.
  expect_contains(expand_moorage("project = P", "pub enum E { A(u8) }"),
                  {"pub(crate) enum P<'pin>"});
}

// Bounds and where clauses go on the `impl` header, while `S<'a, T>` and the return type carry
// names alone. 'pin is declared on each method, not on the block, so every call picks its own
// borrow, and it precedes the user's lifetimes: `__SProjection<'pin, 'a, T>`.
TEST(Derive, ProjectionMethods) {
  expect_contains(expand_moorage("", "struct S<'a, T: Clone> where T: Copy { a: &'a T }"),
                  {"impl<'a, T: Clone> S<'a, T> where T: Copy {",
                   "#[allow(dead_code)] #[inline] fn project<'pin>(self: "
                   "::moorage::__private::Pin<&'pin mut Self>,) -> __SProjection<'pin, 'a, T> { "
                   "unsafe {",
                   "#[allow(dead_code)] #[allow(clippy::missing_const_for_fn)] #[inline] fn "
                   "project_ref<'pin>(self: ::moorage::__private::Pin<&'pin Self>,) -> "
                   "__SProjectionRef<'pin, 'a, T> { unsafe {"});
  expect_contains(expand_moorage("project = P", "enum E { A(u8) }"),
                  {"impl E { #[allow(dead_code)] #[inline] fn project<'pin>"});
  // The methods get the same lowered visibility as the types they return, so neither is reachable
  // more widely than the other.
  expect_contains(expand_moorage("", "pub struct S { a: u8 }"),
                  {"pub(crate) fn project<'pin>", "pub(crate) fn project_ref<'pin>"});
}

TEST(Derive, OwnedProjectionAndReplacement) {
  // The order of steps is what this pins down. The overwrite guard takes the replacement first
  // and, being the earliest local with a destructor, is dropped last: after `__result` is built
  // and after the inner block has dropped its guards. Both inner guards are called `__guard`; a
  // second `let` shadows the first without dropping it, so both live to the end of the block.
  // `__2` is guarded first and `__1` second, hence `b` goes before `c`.
  expect_contains(
      expand_moorage("project_replace", "struct S { a: A, #[pin] b: B, #[pin] c: C }"),
      {"struct __SProjectionOwned { a: A, b: ::moorage::__private::PhantomData<B>, "
       "c: ::moorage::__private::PhantomData<C>, }",
       "#[allow(dead_code)] #[inline] fn project_replace(self: ::moorage::__private::Pin<&mut "
       "Self>, __replacement: Self,) -> __SProjectionOwned {"
       "unsafe { let __self_ptr: *mut Self = ::moorage::__private::Pin::get_unchecked_mut(self);"
       "let __guard = ::moorage::__private::UnsafeOverwriteGuard::new(__self_ptr, __replacement,);"
       "let Self { a: __0, b: __1, c: __2, } = &mut *__self_ptr;"
       "let __result = __SProjectionOwned { a: ::moorage::__private::ptr::read(__0), "
       "b: ::moorage::__private::PhantomData, c: ::moorage::__private::PhantomData, };"
       // The pinned fields are dropped in place in declaration order: the
       // guards go out of scope last one first.
       "{ let __guard = ::moorage::__private::UnsafeDropInPlaceGuard::new(__2);"
       "let __guard = ::moorage::__private::UnsafeDropInPlaceGuard::new(__1); } __result } }"});
  // The same split with the pinned field in front: position 0 gives `PhantomData` and a guard on
  // `__0`, position 1 is read out of `__1`.
  expect_contains(expand_moorage("project_replace", "struct S(#[pin] A, B);"),
                  {"let __result = __SProjectionOwned(::moorage::__private::PhantomData, "
                   "::moorage::__private::ptr::read(__1),);",
                   "{ let __guard = ::moorage::__private::UnsafeDropInPlaceGuard::new(__0); }"});
  // With no pinned field the guard block is still emitted, as an empty `{}` between the result and
  // its return.
  expect_contains(expand_moorage("project_replace", "struct S { a: u8 }"), {"; {} __result"});
  // A last field that is sized after all.
  expect_contains(expand_moorage("project_replace", "struct S<T> { a: [T; 2], b: Box<dyn Tr> }"),
                  {"struct __SProjectionOwned<T> { a: [T; 2], b: Box<dyn Tr>, }"});
}

// In the default mode `Unpin` is decided through a generated struct, `__Foo`, that holds only the
// pinned fields. The unpinned `b: &'a U` is left out, so its type has no say. Rust rejects unused
// parameters, which is why 'a appears in `__lifetime0` and both type parameters in the
// `PhantomData` tuple. The struct keeps the type's full `pub`, unlike the projections.
TEST(Derive, UnpinImplementations) {
  expect_contains(
      expand_moorage("", "pub struct Foo<'a, T: Clone, U> { #[pin] a: T, b: &'a U }"),
      {"#[allow(missing_debug_implementations)] pub struct __Foo<'pin, 'a, T: Clone, U> {"
       "__moorage_use_generics: ::moorage::__private::AlwaysUnpin<'pin, "
       "(::moorage::__private::PhantomData<T>, ::moorage::__private::PhantomData<U>)>,"
       "__lifetime0: &'a (), __field0: T, }"
       "impl<'pin, 'a, T: Clone, U> ::moorage::__private::Unpin for Foo<'a, T, U> where "
       "::moorage::__private::Wrapper<'pin, __Foo<'pin, 'a, T, U>>: ::moorage::__private::Unpin "
       "{}"
       "#[doc(hidden)] unsafe impl<'pin, 'a, T: Clone, U> ::moorage::UnsafeUnpin for "
       "Foo<'a, T, U> where ::moorage::__private::Wrapper<'pin, __Foo<'pin, 'a, T, U>>: "
       "::moorage::__private::Unpin {}"});
  // Without generics the tuple is empty and there are no lifetime fields, but 'pin stays on the
  // witness and on the implementation, since `Wrapper<'pin, ..>` needs it.
  expect_contains(
      expand_moorage("", "struct Foo { a: u8 }"),
      {"struct __Foo<'pin> { __moorage_use_generics: ::moorage::__private::AlwaysUnpin<'pin, ()>, "
       "}",
       "impl<'pin> ::moorage::__private::Unpin for Foo where ::moorage::__private::Wrapper<'pin, "
       "__Foo<'pin>>: ::moorage::__private::Unpin {}"});
  // A const parameter is declared as `const N: usize` and passed on as plain `N`. The user's `T:
  // Clone` is repeated on the witness, and in the implementation it comes before the appended
  // `Wrapper` predicate.
  expect_contains(
      expand_moorage("", "struct Foo<T, const N: usize> where T: Clone { #[pin] a: [T; N] }"),
      {"struct __Foo<'pin, T, const N: usize> where T: Clone {",
       "where T: Clone, ::moorage::__private::Wrapper<'pin, __Foo<'pin, T, N>>: "
       "::moorage::__private::Unpin {}"});
  // UnsafeUnpin: the user's own implementation decides, and there is no
  // witness.
  const Expansion unsafe_unpin = expand_moorage("UnsafeUnpin", "struct Foo<T> { #[pin] a: T }");
  // The bound names `Self` where the default mode names the witness, and asks for `UnsafeUnpin`
  // where that mode asks for `Unpin`.
  expect_contains(unsafe_unpin,
                  {"impl<'pin, T> ::moorage::__private::Unpin for Foo<T> where "
                   "::moorage::__private::Wrapper<'pin, Self>: ::moorage::UnsafeUnpin "
                   "{}"});
  // No `unsafe impl` may be generated here: the user supplies that implementation, and two for the
  // same type would conflict.
  expect_lacks(unsafe_unpin, {"__moorage_use_generics", "unsafe impl"});
  // !Unpin: a bound that never holds, and one that the 'pin parameter keeps
  // from being a global bound the compiler would reject.
  const Expansion not_unpin = expand_moorage("!Unpin", "struct Foo<T> { #[pin] a: T }");
  // Both implementations are written as one snippet, so they must follow each other directly. The
  // field type `T` is not consulted at all: `PhantomPinned` takes the place the witness has in the
  // default mode.
  expect_contains(not_unpin,
                  {"#[doc(hidden)] impl<'pin, T> ::moorage::__private::Unpin for Foo<T> where "
                   "::moorage::__private::Wrapper<'pin, ::moorage::__private::PhantomPinned>: "
                   "::moorage::__private::Unpin {}"
                   "#[doc(hidden)] unsafe impl<'pin, T> ::moorage::UnsafeUnpin for Foo<T> where "
                   "::moorage::__private::Wrapper<'pin, ::moorage::__private::PhantomPinned>: "
                   "::moorage::__private::Unpin {}"});
  // As the answer does not depend on the fields, no struct is generated to collect them.
  expect_lacks(not_unpin, {"__moorage_use_generics"});
}

TEST(Derive, DropImplementations) {
  // Without PinnedDrop, a `Drop` of the user's own conflicts with the
  // blanket implementation of the marker trait, and the hook is empty.
  expect_contains(expand_moorage("", "struct Foo<T: Copy> { a: T }"),
                  {"trait FooMustNotImplDrop {}"
                   "#[allow(clippy::drop_bounds, drop_bounds)] impl<T: "
                   "::moorage::__private::Drop> FooMustNotImplDrop for T {}"
                   "impl<T: Copy> FooMustNotImplDrop for Foo<T> {}"
                   "#[doc(hidden)] impl<T: Copy> ::moorage::__private::PinnedDrop for Foo<T> {"
                   "unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {} }"});
  // `Drop` is now generated and forwards to the user's hook through a pinned `self`. The header
  // repeats `T: Copy`, because Rust requires a `Drop` implementation to carry the bounds of the
  // type it is for.
  const Expansion pinned_drop = expand_moorage("PinnedDrop", "struct Foo<T: Copy> { a: T }");
  expect_contains(pinned_drop,
                  {"impl<T: Copy> ::moorage::__private::Drop for Foo<T> {"
                   "#[allow(clippy::missing_inline_in_public_items)] fn drop(&mut self) {"
                   "unsafe { let __pinned_self = ::moorage::__private::Pin::new_unchecked(self);"
                   "::moorage::__private::PinnedDrop::drop(__pinned_self); } } }"});
  // The marker trait has to go in this mode. The generated `Drop` would bring `Foo` under the
  // blanket implementation and so conflict with the marker's own implementation for `Foo`.
  expect_lacks(pinned_drop, {"MustNotImplDrop"});
}

// The first place, at any depth, where the trees read `prefix`; the stream
// and the index there.
struct Found {
  // Null until `find_trees` succeeds. It points into the expansion and owns nothing, so the
  // `Expansion` searched must outlive it.
  const TokenStream* stream = nullptr;
  // Counts trees within `stream` alone, not within the whole output; the match may lie deep inside
  // nested groups.
  std::size_t index = 0;
  // The offset counts sibling trees: a group is one tree whatever it holds, `::` is two and a
  // lifetime is two. In `impl<'pin> ::moorage` that puts `impl` at 0, `<` at 1, the lifetime at 2
  // and 3, `>` at 4 and `moorage` at 7. There is no range check, and the call is valid only after
  // a successful search.
  const TokenTree& at(std::size_t offset) const { return (*stream)[index + offset]; }
};

// Searches depth first in reading order: a position is tried, then the inside of the group there,
// then the next sibling. On failure `found` is left as it was.
bool find_trees(const TokenStream& stream, Str prefix, Found& found) {
  // The comparison is made on text, not on trees, so a prefix may stop inside an open group, as
  // `impl ::moorage::__private::Drop for Foo {` does.
  const String wanted = compact(prefix);
  for (std::size_t i = 0; i < stream.size(); ++i) {
    // Forty sibling trees are rendered per position, cut short at the end of the stream, which
    // avoids printing the whole rest each time. A prefix has to fit in that window, with a group
    // counting as one tree. Offsets are not bound by it: the first `!Unpin` case reads tree 52.
    const std::size_t end = i + 40 < stream.size() ? i + 40 : stream.size();
    if (compact(stream.slice(i, end)).view().starts_with(wanted)) {
      found = Found{&stream, i};
      return true;
    }
    // The group itself has been tried by now, so a match starting at its opening delimiter wins
    // over one starting inside it.
    if (stream[i].is_group() && find_trees(stream[i].stream(), prefix, found)) return true;
  }
  return false;
}

// Spans decide where the compiler reports an error in generated code, and the text checks of the
// other tests cannot see them. Here the trees are found by their text, then the source position of
// selected ones is compared.
TEST(Derive, FixedTokensOfArgumentItemsStandAtTheArgument) {
  // Lines and columns count from 1. In `UnsafeUnpin, crate = m` the `m` is the 22nd character,
  // hence `1:22` for the trees of the runtime's path in the last case.
  struct Span {
    std::size_t offset;  // the tree's offset from where the prefix starts
    Str where;           // line:column, or "call site"
  };
  struct Case {
    const char* args;
    const char* prefix;  // where to look
    // Only telling trees are listed; the offsets left out are not checked. The list refers to an
    // array that lives as long as `cases`, because it is written in braces directly in that
    // initializer.
    std::initializer_list<Span> spans;
  };
  // The arguments stand on line 1, the item `struct Foo { a: u8 }` on line
  // 2 (`Foo` at 2:8). The runtime's path is an argument of every template
  // and keeps its own span, the call site unless `crate = path` names it.
  const Case cases[] = {
      {"UnsafeUnpin",
       "impl<'pin> ::moorage::__private::Unpin for Foo where",
       // `impl` at the argument; the generics with their own spans; the
       // runtime's path; the rest of the trait's path and `for` at the
       // argument; the type's name at its own; `where`, made for the
       // appended predicate, at the call site.
       {{0, "1:1"},
        {1, "call site"},
        {2, "call site"},
        {4, "call site"},
        {5, "call site"},
        {7, "call site"},
        {8, "1:1"},
        {10, "1:1"},
        {13, "1:1"},
        {14, "1:1"},
        {15, "2:8"},
        {16, "call site"}}},
      {"UnsafeUnpin",
       "where ::moorage::__private::Wrapper<'pin, Self>: ::moorage::UnsafeUnpin {}",
       // The predicate at the argument, but for the runtime's path and the
       // lifetime; the braces too.
       {{1, "call site"},
        {3, "call site"},
        {4, "1:1"},
        {6, "1:1"},
        {9, "1:1"},
        {10, "1:1"},
        {11, "call site"},
        {13, "1:1"},
        {14, "1:1"},
        {15, "1:1"},
        {16, "1:1"},
        {17, "call site"},
        {20, "1:1"},
        {22, "1:1"},
        {23, "1:1"}}},
      {"!Unpin",
       "#[doc(hidden)] impl<'pin> ::moorage::__private::Unpin for Foo where",
       // Here the appended predicate stands at the call site.
       {{0, "1:1"},
        {1, "1:1"},
        {2, "1:1"},
        {3, "call site"},
        {7, "call site"},
        {10, "1:1"},
        {15, "1:1"},
        {16, "1:1"},
        {17, "2:8"},
        {18, "call site"},
        {27, "call site"},
        {52, "1:1"}}},
      {"!Unpin",
       "#[doc(hidden)] unsafe impl<'pin> ::moorage::UnsafeUnpin for Foo",
       // `unsafe` is the call site's.
       {{0, "1:1"},
        {2, "call site"},
        {3, "1:1"},
        {4, "call site"},
        {8, "call site"},
        {11, "1:1"},
        {13, "1:1"},
        {14, "1:1"},
        {15, "2:8"}}},
      {"PinnedDrop",
       "impl ::moorage::__private::Drop for Foo {",
       {{0, "1:1"},
        {1, "call site"},
        {3, "call site"},
        {4, "1:1"},
        {6, "1:1"},
        {9, "1:1"},
        {10, "1:1"},
        {11, "2:8"},
        {12, "1:1"}}},
      {"PinnedDrop",
       "fn drop(&mut self) { unsafe { let __pinned_self",
       {{0, "1:1"}, {1, "1:1"}, {2, "1:1"}, {3, "1:1"}}},
      {"PinnedDrop", "unsafe { let __pinned_self", {{0, "call site"}, {1, "1:1"}}},
      {"project_replace",
       "#[allow(dead_code)] #[inline] fn project_replace",
       // The allowance is the call site's, the signature the argument's,
       // the body the call site's.
       {{0, "call site"}, {1, "call site"}, {2, "1:1"}, {3, "1:1"}, {4, "1:1"}, {5, "1:1"}}},
      {"project_replace",
       "fn project_replace(self: ::moorage::__private::Pin<&mut Self>, __replacement: Self,) -> "
       "__FooProjectionOwned {",
       // The owned type's name is made from the item's name, at its span.
       {{0, "1:1"}, {1, "1:1"}, {2, "1:1"}, {3, "1:1"}, {4, "1:1"}, {5, "2:8"}, {6, "call site"}}},
      {"project_replace", "{ unsafe { let __self_ptr", {{0, "call site"}}},
      // A runtime named by the argument keeps its spans in the fixed text.
      {"UnsafeUnpin, crate = m",
       "impl<'pin> m::__private::Unpin for Foo where m::__private::Wrapper",
       {{0, "1:1"},
        {5, "1:22"},
        {6, "1:1"},
        {11, "1:1"},
        {13, "2:8"},
        {14, "call site"},
        {15, "1:22"},
        {16, "1:1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Several cases share the same arguments, so the prefix is needed to tell which one failed.
    SCOPED_TRACE(c.prefix);
    const Expansion e = expand_moorage(c.args, "struct Foo { a: u8 }");
    // This must be an ASSERT: the result is dereferenced next, and a rejected input has no stream
    // to search.
    ASSERT_TRUE(e.result) << e.text();
    Found found;
    // Also an ASSERT, since `found.stream` would still be null in the loop below.
    ASSERT_TRUE(find_trees(*e.result, c.prefix, found)) << e.text();
    // The message prints the tree found at the offset, which shows at once whether a span changed
    // or the offsets shifted because the generated text did.
    for (const Span& span : c.spans) {
      EXPECT_EQ(e.spans.describe(found.at(span.offset).span()), span.where)
          << "tree " << span.offset << " is `" << token::to_text(found.at(span.offset)) << "`";
    }
  }
}

// The check function repeats the generics without defaults, as Rust does not allow them on a
// function: `T: Clone = u8` becomes `T: Clone`. It takes one reference per field, pinned or not.
TEST(Derive, PackedLayoutsAreRefused) {
  // A reference to a field of a packed struct is an error, so taking one of
  // every field fails to compile for a `#[repr(packed)]` the check missed
  // (one a macro_rules! or cfg_attr hides, say).
  expect_contains(
      expand_moorage("", "struct Foo<'a, T: Clone = u8> where T: Send { a: &'a T, b: u8 }"),
      {"#[forbid(unaligned_references, safe_packed_borrows)] fn "
       "__assert_not_repr_packed<'a, T: Clone>(__this: &Foo<'a, T>) where T: Send "
       "{ let _ = &__this.a; let _ = &__this.b; }"});
  // Tuple fields are reached by index, `__this.0` and `__this.1`.
  expect_contains(expand_moorage("", "struct Foo(u8, u16);"),
                  {"let _ = &__this.0; let _ = &__this.1;"});
  // With no parameters there is no empty `<>` after the function's name or the type's.
  expect_contains(expand_moorage("", "struct Foo { a: u8 }"),
                  {"fn __assert_not_repr_packed(__this: &Foo) {"});
  // Other `repr` attributes, `align` included, are accepted, and the check is still emitted for
  // them.
  expect_contains(expand_moorage("", "#[repr(C)] #[repr(align(8))] struct Foo { a: u8 }"),
                  {"__assert_not_repr_packed"});
  // Enums get no such function: Rust does not accept `repr(packed)` on them, and their fields
  // cannot be reached without a match.
  expect_lacks(expand_moorage("project = P", "#[repr(C)] enum E { A(u8) }"),
               {"__assert_not_repr_packed"});
}

TEST(Derive, EveryRejectionAtItsLocation) {
  // `error` is the message, then ` @ `, then the source text the error covers in backquotes. A
  // wrong location therefore fails the test just as a wrong message does.
  struct Case {
    const char* args;
    const char* item;
    const char* error;
  };
  // Some inputs break two rules, which fixes the order of the checks. `#[repr(packed)] struct S;`
  // is refused for `packed`, not for having no fields, and `#[repr(packed = 2)] enum E {}` for
  // being an enum, not for the name-value form or the lack of variants. With `#[pin = 1]` on one
  // field and a doubled `#[pin]` on the next, only the first is reported.
  const Case cases[] = {
      {"project = Foo", "struct Foo { a: u8 }",
       "name `Foo` is the same as the original type name @ `Foo`"},
      {"project_ref = Foo", "struct Foo { a: u8 }",
       "name `Foo` is the same as the original type name @ `Foo`"},
      {"project_replace = Foo", "struct Foo { a: u8 }",
       "name `Foo` is the same as the original type name @ `Foo`"},
      {"project = r#Foo", "struct Foo { a: u8 }",
       "name `r#Foo` is the same as the original type name @ `r#Foo`"},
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
      // The owned projection moves every field out by value: the last field
      // must be sized.
      {"project_replace", "struct S { a: u8, b: dyn Fn() + Send }",
       "`project_replace` needs a `Sized` type, but the last field `b` has the type "
       "`dyn Fn() + Send`, which may not be `Sized` @ `project_replace`"},
      {"project_replace = O", "struct S(u8, [u8]);",
       "`project_replace` needs a `Sized` type, but the last field has the type `[u8]`, which "
       "may not be `Sized` @ `project_replace`"},
      {"project_replace", "struct S { s: str }",
       "`project_replace` needs a `Sized` type, but the last field `s` has the type `str`, "
       "which may not be `Sized` @ `project_replace`"},
      {"project_replace", "struct S<T: ?Sized> { #[pin] t: T }",
       "`project_replace` needs a `Sized` type, but the last field `t` has the type `T`, which "
       "may not be `Sized` @ `project_replace`"},
      {"project_replace", "struct S<T> where T: ?Sized { t: T }",
       "`project_replace` needs a `Sized` type, but the last field `t` has the type `T`, which "
       "may not be `Sized` @ `project_replace`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The whole text is compared, so an extra error or any generated output would fail too. The
    // arguments are added to the message because the trace shows the item alone and several cases
    // share one.
    EXPECT_EQ(expand_moorage(c.args, c.item).text(), String("error: ") + c.error) << c.args;
  }
}

TEST(Derive, AUnionGivenToTheDeriveDirectlyIsRefusedFirst) {
  // The input breaks two rules, as `foo` is no known argument either. The expected error is the
  // one about unions, and it covers the entire item, attribute included.
  const char* source = "#[pin(__private(foo))] union U { a: u8 }";
  EXPECT_EQ(test::expand_derive(source).text(),
            String("error: #[moorage] attribute may only be used on structs or enums @ `") +
                source + "`");
}

// `expand_derive` hands the item over without going through the attribute, so the
// `#[pin(__private(..))]` seen in the union test is absent here.
TEST(Derive, WithoutThePrivateAttributeTheDeriveSaysSo) {
  const Expansion e = test::expand_derive("struct S { a: u8 }");
  // An ASSERT, because the lines below read the error, which exists only when the expansion
  // failed.
  ASSERT_FALSE(e.result);
  // This is the bare message, without the `error: ` and the location that `Expansion::text` adds.
  EXPECT_EQ(e.result.error().text(), "#[moorage] attribute has been removed");
  // No token of the input is at fault, so the error points at the call site and not at some part
  // of the struct.
  EXPECT_EQ(e.result.error().messages()[0].start, token::call_site);
}

}  // namespace
}  // namespace moorage::projection

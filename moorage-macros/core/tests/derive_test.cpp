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

constexpr Str allowed_lints =
    "#[allow(box_pointers, dead_code, deprecated, drop_bounds, explicit_outlives_requirements,"
    "missing_debug_implementations, nonstandard_style, single_use_lifetimes, unreachable_pub,"
    "unused_qualifications, unused_tuple_struct_fields, variant_size_differences,"
    "clippy::all, clippy::pedantic, clippy::nursery, clippy::restriction)]";

TEST(Derive, OutputAssemblyAndLintLists) {
  // Nothing named: the output is the wrapper constant alone, under one list
  // of allowances. No item in it names the runtime through an alias; every
  // path is absolute. The wrapper declares no name: the Unpin impls stand
  // in it, and the projection and the drop ban each in a block of their
  // own, so that the user's tokens the impls repeat cannot name a
  // generated item.
  const Expansion plain = expand_moorage("", "struct S { a: u8 }");
  EXPECT_TRUE(starts_with(plain, String(allowed_lints) + "const _: () = { const _: () = { struct "
                                                         "__SProjection"))
      << plain.text();
  expect_contains(plain, {"let _ = &__moorage_this.a; } }; impl<'pin> ::core::marker::Unpin for S",
                          "const _: () = { trait SMustNotImplDrop"});
  EXPECT_TRUE(plain.text().view().ends_with("implSMustNotImplDropforS{}};};")) << plain.text();
  expect_lacks(plain, {"extern crate", "_moorage::", "#[allow(dead_code)]"});

  // A named type comes first, with the list of its own.
  for (const char* args : {"project = P", "project_ref = P", "project_replace = P"}) {
    SCOPED_TRACE(args);
    EXPECT_TRUE(starts_with(expand_moorage(args, "struct S { a: u8 }"),
                            String(allowed_lints) + "struct P"));
    EXPECT_TRUE(
        starts_with(expand_moorage(args, "enum E { A(u8) }"), String(allowed_lints) + "enum P"));
  }
  // Unnamed, the owned type stays inside without a list.
  expect_contains(expand_moorage("project_replace", "struct S { a: u8 }"),
                  {"&'pin (u8), } struct __SProjectionOwned { a: u8, }"});
}

TEST(Derive, StructProjections) {
  expect_contains(expand_moorage("", "struct S<T> where T: Copy { a: T }"),
                  {"struct __SProjection<'pin, T> where T: Copy, S<T>: 'pin { a: &'pin mut (T), }",
                   "struct __SProjectionRef<'pin, T> where T: Copy, S<T>: 'pin { a: &'pin (T), }"});
  expect_contains(expand_moorage("project_replace", "struct S<T> where T: Copy { a: T }"),
                  {"struct __SProjectionOwned<T> where T: Copy { a: T, }"});
  // The fields are reached through the value: no binding per field.
  expect_contains(
      expand_moorage("", "struct S<A, B>(#[pin] A, B);"),
      {"struct __SProjection<'pin, A, B>(::core::pin::Pin<&'pin mut (A)>, &'pin mut (B),) "
       "where S<A, B>: 'pin;",
       "let __moorage_this = ::core::pin::Pin::get_unchecked_mut(self); "
       "__SProjection(::core::pin::Pin::new_unchecked(&mut __moorage_this.0), "
       "&mut __moorage_this.1,)"});
  expect_contains(expand_moorage("", "struct S { a: A, #[pin] b: B }"),
                  {"{ a: &'pin mut (A), b: ::core::pin::Pin<&'pin mut (B)>, }",
                   "{ a: &'pin (A), b: ::core::pin::Pin<&'pin (B)>, }",
                   "let __moorage_this = ::core::pin::Pin::get_ref(self); "
                   "__SProjectionRef { a: &__moorage_this.a, "
                   "b: ::core::pin::Pin::new_unchecked(&__moorage_this.b), }"});
  // Field visibilities stay; the type's `pub` is lowered.
  expect_contains(expand_moorage("", "pub struct S { pub a: u8, pub(crate) b: u8 }"),
                  {"pub(crate) struct __SProjection<'pin> where S: 'pin { pub a: &'pin mut (u8), "
                   "pub(crate) b: &'pin mut (u8), }"});
  // Raw field names are reached as they are written.
  expect_contains(expand_moorage("", "struct S { r#type: u8 }"),
                  {"__SProjection { r#type: &mut __moorage_this.r#type, }"});
  // `Self` in a field type names the type.
  expect_contains(expand_moorage("", "struct List<T> { #[pin] next: Option<Box<Self>> }"),
                  {"next: ::core::pin::Pin<&'pin mut (Option<Box<List<T>>>)>,",
                   "::core::marker::PhantomData<(&'pin (), Option<Box<List<T>>>)>: "});
  // Raw type names give plain generated names.
  expect_contains(expand_moorage("", "struct r#Foo { a: u8 }"),
                  {"struct __FooProjection<'pin> where r#Foo: 'pin", "trait FooMustNotImplDrop",
                   "impl FooMustNotImplDrop for r#Foo {}"});
}

TEST(Derive, GeneratedNamesAreNoNamesOfTheInput) {
  // An item the generated code declares takes a name no identifier of the
  // input has (the type, its attributes, its arguments), so that it can
  // neither capture a path the user wrote nor collide with a parameter or
  // a name the user chose; the names of locals and bindings come from a
  // prefix no identifier of the input starts with.
  expect_contains(
      expand_moorage("", "struct S<__SProjection> { a: __SProjectionRef, b: __S<__SProjection> }"),
      {"struct __SProjection_<'pin, __SProjection>", "struct __SProjectionRef_<'pin,",
       "-> __SProjection_<'pin, __SProjection>"});
  expect_contains(expand_moorage("project = __S", "struct S { #[pin] a: SMustNotImplDrop }"),
                  {"struct __S<'pin>", "trait SMustNotImplDrop_:"});
  expect_contains(expand_moorage("UnsafeUnpin, project = __S", "struct S { #[pin] a: u8 }"),
                  {"struct __S<'pin>", "struct __S_;"});
  expect_contains(
      expand_moorage("project_replace", "struct S<const __moorage_this: usize> { a: [u8; N] }"),
      {"let __moorage__this: *mut Self", "struct __moorage__Overwrite<T>",
       "fn __assert_not_repr_packed<const __moorage_this: usize>(__moorage__this: "
       "&S<__moorage_this>)"});
  expect_contains(expand_moorage("", "struct S { a: [u8; __assert_not_repr_packed] }"),
                  {"fn __assert_not_repr_packed_("});
  expect_contains(expand_moorage("project = P", "enum E { A(u8), B { __moorage_0: u8 } }"),
                  {"Self::A(__moorage__0,) => P::A(__moorage__0,),"});
}

TEST(Derive, FieldTypesKeepTheirMeaningBehindTheProjectionsReferences) {
  // Behind `&'pin mut`, a trait object that a field's type lets through
  // would take 'pin as its default lifetime instead of 'static: such types
  // are written as the argument of a generic type of the core library's,
  // which resets the default, and read back through its `Deref::Target`:
  // the type itself, as no facade's alias could rename it. A parenthesized
  // type is enough where nothing lets the default through.
  struct Case {
    const char* ty;
    const char* behind;  // as the projection writes it behind `&'pin mut`
  };
  const Case cases[] = {
      {"u8", "(u8)"},
      {"Box<dyn Fn() + Send>", "(Box<dyn Fn() + Send>)"},
      {"&'a dyn Tr", "(&'a dyn Tr)"},
      {"::std::vec::Vec<*mut dyn Tr>", "(::std::vec::Vec<*mut dyn Tr>)"},
      {"dyn Tr", "<::core::mem::ManuallyDrop<dyn Tr> as ::core::ops::Deref>::Target"},
      {"*mut dyn Tr", "<::core::mem::ManuallyDrop<*mut dyn Tr> as ::core::ops::Deref>::Target"},
      {"(u8, *const dyn Tr)",
       "<::core::mem::ManuallyDrop<(u8, *const dyn Tr)> as ::core::ops::Deref>::Target"},
      {"[*const dyn Tr; 2]",
       "<::core::mem::ManuallyDrop<[*const dyn Tr; 2]> as ::core::ops::Deref>::Target"},
      {"fn(&dyn Tr)", "<::core::mem::ManuallyDrop<fn(&dyn Tr)> as ::core::ops::Deref>::Target"},
      {"<T as Tr>::Out",
       "<::core::mem::ManuallyDrop<<T as Tr>::Out> as ::core::ops::Deref>::Target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    for (const bool pinned : {false, true}) {
      String item("struct S<'a, T: Tr> { f: &'a T, ");
      if (pinned) item += "#[pin] ";
      item += "g: ";
      item += c.ty;
      item += " }";
      // The owned projection needs a sized last field.
      const bool sized = Str(c.ty) != "dyn Tr";
      const Expansion e = expand_moorage(sized ? "project_replace" : "", item);
      const String mut_field = pinned ? String("g: ::core::pin::Pin<&'pin mut ") + c.behind + ">,"
                                      : String("g: &'pin mut ") + c.behind + ",";
      const String ref_field = pinned ? String("g: ::core::pin::Pin<&'pin ") + c.behind + ">,"
                                      : String("g: &'pin ") + c.behind + ",";
      // The owned projection and the `Unpin` bound hold the type as it is.
      const String owned = pinned ? String("g: ::core::marker::PhantomData<") + c.ty + ">,"
                                  : String("g: ") + c.ty + ",";
      expect_contains(e, {mut_field, ref_field});
      if (sized) expect_contains(e, {owned});
      if (pinned) expect_contains(e, {String("PhantomData<(&'pin (), ") + c.ty + ")>:"});
    }
  }
}

TEST(Derive, TheLifetimeAvoidsTheUsersLifetimes) {
  expect_contains(
      expand_moorage("", "struct S<'pin, T> { a: &'pin T }"),
      {"struct __SProjection<'pin_, 'pin, T> where S<'pin, T>: 'pin_ { a: &'pin_ mut (&'pin T), }",
       "fn project<'pin_>(self: ::core::pin::Pin<&'pin_ mut Self>) -> "
       "__SProjection<'pin_, 'pin, T>",
       "impl<'pin_, 'pin, T> ::core::marker::Unpin for S<'pin, T> where "
       "::core::marker::PhantomData<(&'pin_ ())>: ::core::marker::Unpin {}"});
  // A binder in a field's type would be shadowed by the projection's own
  // lifetime, which is an error.
  expect_contains(
      expand_moorage("", "struct S { f: for<'pin> fn(&'pin u8) }"),
      {"struct __SProjection<'pin_> where S: 'pin_ { f: &'pin_ mut "
       "<::core::mem::ManuallyDrop<for<'pin> fn(&'pin u8)> as ::core::ops::Deref>::Target, }"});
}

TEST(Derive, EnumProjections) {
  // Without names: no projection enum and no methods.
  const Expansion unnamed = expand_moorage("", "enum E<T> { A(#[pin] T, u8), B }");
  expect_contains(unnamed, {"impl<T> E<T> { }", "PhantomData<(&'pin (), T)>:"});
  expect_lacks(unnamed, {"Projection", "fn project"});
  // A variant's fields bind by position, from a prefix of their own.
  expect_contains(
      expand_moorage("project = P", "enum E<T> { A(#[pin] T, u8), B }"),
      {"enum P<'pin, T> where E<T>: 'pin { A(::core::pin::Pin<&'pin mut (T)>, "
       "&'pin mut (u8),), B, }",
       "match ::core::pin::Pin::get_unchecked_mut(self) { Self::A(__moorage_0, __moorage_1,) => "
       "P::A(::core::pin::Pin::new_unchecked(__moorage_0), __moorage_1,), Self::B => P::B, }",
       "impl<T> E<T> { #[inline] fn project<'pin>"});
  expect_contains(
      expand_moorage("project_ref = R", "enum E { A { #[pin] a: u8, b: u8 } }"),
      {"enum R<'pin> where E: 'pin { A { a: ::core::pin::Pin<&'pin (u8)>, b: &'pin (u8), }, }",
       "match ::core::pin::Pin::get_ref(self) { Self::A { a: __moorage_0, b: __moorage_1, } => "
       "R::A { a: ::core::pin::Pin::new_unchecked(__moorage_0), b: __moorage_1, }, }"});
  expect_contains(
      expand_moorage("project_replace = O", "enum E { A { #[pin] a: u8, b: u8 }, B {}, C(), D }"),
      {"enum O { A { a: ::core::marker::PhantomData<u8>, b: u8, }, B {}, C(), D, }",
       "match &mut *__moorage_this {",
       "Self::D => { let __moorage_result = O::D; {} __moorage_result }",
       "Self::B {} => { let __moorage_result = O::B {}; {} __moorage_result }",
       "Self::C() => { let __moorage_result = O::C(); {} __moorage_result }",
       "Self::A { a: __moorage_0, b: __moorage_1, } => { let __moorage_result = O::A { a: "
       "::core::marker::PhantomData, b: ::core::ptr::read(__moorage_1), }; { let "
       "__moorage_guard = __moorage_DropInPlace(__moorage_0); } __moorage_result }"});
  // The pinned fields of all variants decide together.
  expect_contains(expand_moorage("", "enum E { A(#[pin] u8), B { #[pin] b: u16, #[pin] c: u32 } }"),
                  {"PhantomData<(&'pin (), u8, u16, u32)>: ::core::marker::Unpin"});
  expect_contains(expand_moorage("project = P", "pub enum E { A(u8) }"),
                  {"pub(crate) enum P<'pin>"});
}

TEST(Derive, ProjectionMethods) {
  expect_contains(expand_moorage("", "struct S<'a, T: Clone> where T: Copy { a: &'a T }"),
                  {"impl<'a, T: Clone> S<'a, T> where T: Copy {",
                   "#[inline] fn project<'pin>(self: ::core::pin::Pin<&'pin mut Self>) -> "
                   "__SProjection<'pin, 'a, T> { unsafe {",
                   "#[inline] fn project_ref<'pin>(self: ::core::pin::Pin<&'pin Self>) -> "
                   "__SProjectionRef<'pin, 'a, T> { unsafe {"});
  expect_contains(expand_moorage("project = P", "enum E { A(u8) }"),
                  {"impl E { #[inline] fn project<'pin>"});
  expect_contains(expand_moorage("", "pub struct S { a: u8 }"),
                  {"pub(crate) fn project<'pin>", "pub(crate) fn project_ref<'pin>"});
}

TEST(Derive, OwnedProjectionAndReplacement) {
  // The guards are types of the method's own: no path the user controls
  // decides what they do.
  expect_contains(
      expand_moorage("project_replace", "struct S { a: A, #[pin] b: B, #[pin] c: C }"),
      {"struct __SProjectionOwned { a: A, b: ::core::marker::PhantomData<B>, "
       "c: ::core::marker::PhantomData<C>, }",
       "#[inline] fn project_replace(self: ::core::pin::Pin<&mut Self>, __moorage_replacement: "
       "Self) -> __SProjectionOwned {"
       "struct __moorage_Overwrite<T>(*mut T, ::core::mem::ManuallyDrop<T>);"
       "impl<T> ::core::ops::Drop for __moorage_Overwrite<T> { fn drop(&mut self) { unsafe { "
       "::core::ptr::write(self.0, ::core::mem::ManuallyDrop::take(&mut self.1)); } } }"
       "struct __moorage_DropInPlace<T: ?::core::marker::Sized>(*mut T);"
       "impl<T: ?::core::marker::Sized> ::core::ops::Drop for __moorage_DropInPlace<T> { "
       "fn drop(&mut self) { unsafe { ::core::ptr::drop_in_place(self.0); } } }"
       "unsafe { let __moorage_this: *mut Self = ::core::pin::Pin::get_unchecked_mut(self);"
       "let __moorage_guard = __moorage_Overwrite(__moorage_this, "
       "::core::mem::ManuallyDrop::new(__moorage_replacement));"
       "let __moorage_result = __SProjectionOwned { a: ::core::ptr::read(&mut "
       "(*__moorage_this).a), b: ::core::marker::PhantomData, c: ::core::marker::PhantomData, };"
       // The pinned fields are dropped in place in declaration order: the
       // guards go out of scope last one first.
       "{ let __moorage_guard = __moorage_DropInPlace(&mut (*__moorage_this).c);"
       "let __moorage_guard = __moorage_DropInPlace(&mut (*__moorage_this).b); } "
       "__moorage_result } }"});
  expect_contains(expand_moorage("project_replace", "struct S(#[pin] A, B);"),
                  {"let __moorage_result = __SProjectionOwned(::core::marker::PhantomData, "
                   "::core::ptr::read(&mut (*__moorage_this).1),);",
                   "{ let __moorage_guard = __moorage_DropInPlace(&mut (*__moorage_this).0); }"});
  expect_contains(expand_moorage("project_replace", "struct S { a: u8 }"),
                  {"; {} __moorage_result"});
  // A last field that is sized after all.
  expect_contains(expand_moorage("project_replace", "struct S<T> { a: [T; 2], b: Box<dyn Tr> }"),
                  {"struct __SProjectionOwned<T> { a: [T; 2], b: Box<dyn Tr>, }"});
}

TEST(Derive, UnpinImplementations) {
  // Every bound names the core library's items and the pinned fields' own
  // types alone, and every impl of the runtime's trait defines its hidden
  // constant.
  expect_contains(expand_moorage("", "pub struct Foo<'a, T: Clone, U> { #[pin] a: T, b: &'a U }"),
                  {"impl<'pin, 'a, T: Clone, U> ::core::marker::Unpin for Foo<'a, T, U> where "
                   "::core::marker::PhantomData<(&'pin (), T)>: ::core::marker::Unpin {}"
                   "#[doc(hidden)] unsafe impl<'pin, 'a, T: Clone, U> ::moorage::UnsafeUnpin for "
                   "Foo<'a, T, U> where ::core::marker::PhantomData<(&'pin (), T)>: "
                   "::core::marker::Unpin { const __MOORAGE_GENUINE: () = (); }"});
  expect_contains(expand_moorage("", "struct Foo { a: u8 }"),
                  {"impl<'pin> ::core::marker::Unpin for Foo where "
                   "::core::marker::PhantomData<(&'pin ())>: ::core::marker::Unpin {}"});
  expect_contains(
      expand_moorage("", "struct Foo<T, const N: usize> where T: Clone { #[pin] a: [T; N] }"),
      {"where T: Clone, ::core::marker::PhantomData<(&'pin (), [T; N])>: ::core::marker::Unpin "
       "{}"});
  // UnsafeUnpin: the user's own implementation decides; the one for a local
  // type beside it proves the trait is the runtime's.
  const Expansion unsafe_unpin = expand_moorage("UnsafeUnpin", "struct Foo<T> { #[pin] a: T }");
  expect_contains(unsafe_unpin,
                  {"impl<'pin, T> ::core::marker::Unpin for Foo<T> where "
                   "::core::marker::PhantomData<(&'pin (), Self)>: ::moorage::UnsafeUnpin {}"
                   "const _: () = { struct __Foo; unsafe impl ::moorage::UnsafeUnpin for __Foo "
                   "{ const __MOORAGE_GENUINE: () = (); } };"});
  expect_lacks(unsafe_unpin, {"(&'pin (), T)"});
  // !Unpin: a bound that never holds, and one that the 'pin parameter keeps
  // from being a global bound the compiler would reject.
  const Expansion not_unpin = expand_moorage("!Unpin", "struct Foo<T> { #[pin] a: T }");
  expect_contains(not_unpin,
                  {"#[doc(hidden)] impl<'pin, T> ::core::marker::Unpin for Foo<T> where "
                   "::core::marker::PhantomData<(&'pin (), ::core::marker::PhantomPinned)>: "
                   "::core::marker::Unpin {}"
                   "#[doc(hidden)] unsafe impl<'pin, T> ::moorage::UnsafeUnpin for Foo<T> where "
                   "::core::marker::PhantomData<(&'pin (), ::core::marker::PhantomPinned)>: "
                   "::core::marker::Unpin { const __MOORAGE_GENUINE: () = (); }"});
  expect_lacks(not_unpin, {"(&'pin (), T)"});
}

TEST(Derive, DropImplementations) {
  // Without PinnedDrop, a `Drop` of the user's own conflicts with the
  // blanket implementation of the marker trait.
  const Expansion banned = expand_moorage("", "struct Foo<T: Copy> { a: T }");
  // The blanket impl covers unsized types; the supertrait that names `Self`
  // keeps `dyn FooMustNotImplDrop` from being a type.
  expect_contains(banned,
                  {"const _: () = { trait FooMustNotImplDrop: ::core::borrow::Borrow<Self> {}"
                   "impl<T: ?::core::marker::Sized + ::core::ops::Drop> FooMustNotImplDrop for T {}"
                   "impl<T: Copy> FooMustNotImplDrop for Foo<T> {} };"});
  expect_lacks(banned, {"PinnedDrop"});
  // With it, the hook is called through the runtime trait a hook requires.
  const Expansion pinned_drop = expand_moorage("PinnedDrop", "struct Foo<T: Copy> { a: T }");
  expect_contains(pinned_drop,
                  {"impl<T: Copy> ::moorage::__private::DeclaredWithPinnedDrop for Foo<T> { const "
                   "__MOORAGE_GENUINE: () = (); }"
                   "impl<T: Copy> ::core::ops::Drop for Foo<T> { fn drop(&mut self) { unsafe { "
                   "<Self as ::moorage::__private::DeclaredWithPinnedDrop>::__drop("
                   "::core::pin::Pin::new_unchecked(self)); } } }"});
  expect_lacks(pinned_drop, {"MustNotImplDrop"});
}

TEST(Derive, FragmentsInCopiedTypesKeepTheirGrouping) {
  // A field's type, a bound or a parameter's default placed in a generated
  // item: its trees are placed anew, so a fragment among them that is more
  // than one atom gets real delimiters.
  struct Case {
    const char* item;
    const char* snippet;  // as compact_fragments writes it
  };
  const Case cases[] = {
      {"struct S { a: &'static $(dyn Debug + Sync) }",
       "a: &'pin mut (&'static (dyn Debug + Sync)),"},
      {"struct S { #[pin] a: [u8; $(1 + 2) * Self::N] }",
       "PhantomData<(&'pin (), [u8; (1 + 2) * S::N])>:"},
      {"struct S<T = $(dyn A + B)> where $(&'static dyn A): Copy { a: T }",
       "struct __SProjection<'pin, T = $(dyn A + B)> where $(&'static dyn A): Copy,"},
      {"struct S<const N: usize = $(1 + 1)> { a: [u8; N] }",
       "struct __SProjection<'pin, const N: usize = { 1 + 1 }>"},
      {"struct S<T: $(Fn() -> u8) + Send> { a: T }",
       "impl<'pin, T: (Fn() -> u8) + Send> ::core::marker::Unpin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const Expansion e = test::expand_moorage("", c.item);
    ASSERT_TRUE(e.result) << e.text();
    const String text = test::compact_fragments(*e.result);
    const String snippet = compact(c.snippet);
    bool found = false;
    for (std::size_t at = 0; at + snippet.size() <= text.size(); ++at)
      found = found || text.view().substr(at).starts_with(snippet);
    EXPECT_TRUE(found) << text.view();
  }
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

TEST(Derive, FixedTokensOfArgumentItemsStandAtTheArgument) {
  // The arguments stand on line 1, the item `struct Foo { a: u8 }` on line
  // 2 (`Foo` at 2:8). An item made for an argument stands at the argument,
  // so that the compiler's complaints about it point there; its `unsafe`,
  // and what the item's parts and the runtime's path bring, keep their own
  // spans (the call site for the default path).
  struct Token {
    const char* text;
    const char* where;  // line:column, or "call site"
  };
  struct Case {
    const char* args;
    const char* prefix;  // where the trees start, as compact text
    std::initializer_list<Token> tokens;
  };
  const Case cases[] = {
      {"UnsafeUnpin",
       "impl<'pin> ::core::marker::Unpin for Foo where",
       {{"impl", "1:1"},
        {"<", "call site"},
        {"'", "call site"},
        {"pin", "call site"},
        {">", "call site"},
        {":", "1:1"},
        {":", "1:1"},
        {"core", "1:1"},
        {":", "1:1"},
        {":", "1:1"},
        {"marker", "1:1"},
        {":", "1:1"},
        {":", "1:1"},
        {"Unpin", "1:1"},
        {"for", "1:1"},
        {"Foo", "2:8"},
        {"where", "call site"}}},
      {"UnsafeUnpin",
       "::core::marker::PhantomData<(&'pin (), Self)>: ::moorage::UnsafeUnpin {}",
       {{":", "1:1"},
        {":", "1:1"},
        {"core", "1:1"},
        {":", "1:1"},
        {":", "1:1"},
        {"marker", "1:1"},
        {":", "1:1"},
        {":", "1:1"},
        {"PhantomData", "1:1"},
        {"<", "1:1"},
        {"(&'pin (), Self)", "1:1"},
        {">", "1:1"},
        {":", "1:1"},
        {":", "call site"},
        {":", "call site"},
        {"moorage", "call site"},
        {":", "1:1"},
        {":", "1:1"},
        {"UnsafeUnpin", "1:1"},
        {"{}", "1:1"}}},
      {"UnsafeUnpin",
       "struct __Foo; unsafe impl ::moorage::UnsafeUnpin for __Foo",
       {{"struct", "1:1"},
        {"__Foo", "2:8"},
        {";", "1:1"},
        {"unsafe", "call site"},
        {"impl", "1:1"}}},
      {"!Unpin",
       "#[doc(hidden)] impl<'pin> ::core::marker::Unpin for Foo where",
       {{"#", "1:1"},
        {"[doc(hidden)]", "1:1"},
        {"impl", "1:1"},
        {"<", "call site"},
        {"'", "call site"},
        {"pin", "call site"},
        {">", "call site"},
        {":", "1:1"},
        {":", "1:1"},
        {"core", "1:1"}}},
      {"!Unpin",
       "where ::core::marker::PhantomData<(&'pin (), ::core::marker::PhantomPinned)>",
       // Here the appended predicate stands at the call site.
       {{"where", "call site"}, {":", "call site"}, {":", "call site"}, {"core", "call site"}}},
      {"!Unpin",
       "#[doc(hidden)] unsafe impl<'pin> ::moorage::UnsafeUnpin for Foo",
       {{"#", "1:1"}, {"[doc(hidden)]", "1:1"}, {"unsafe", "call site"}, {"impl", "1:1"}}},
      {"PinnedDrop",
       "impl ::moorage::__private::DeclaredWithPinnedDrop for Foo {",
       {{"impl", "1:1"},
        {":", "call site"},
        {":", "call site"},
        {"moorage", "call site"},
        {":", "1:1"},
        {":", "1:1"},
        {"__private", "1:1"},
        {":", "1:1"},
        {":", "1:1"},
        {"DeclaredWithPinnedDrop", "1:1"},
        {"for", "1:1"},
        {"Foo", "2:8"}}},
      {"PinnedDrop",
       "impl ::core::ops::Drop for Foo { fn drop(&mut self) { unsafe {",
       {{"impl", "1:1"},
        {":", "1:1"},
        {":", "1:1"},
        {"core", "1:1"},
        {":", "1:1"},
        {":", "1:1"},
        {"ops", "1:1"},
        {":", "1:1"},
        {":", "1:1"},
        {"Drop", "1:1"},
        {"for", "1:1"},
        {"Foo", "2:8"}}},
      {"PinnedDrop", "fn drop(&mut self) {", {{"fn", "1:1"}, {"drop", "1:1"}}},
      {"PinnedDrop", "unsafe { <Self as", {{"unsafe", "call site"}}},
      // The signature the argument's, the body the call site's.
      {"project_replace",
       "#[inline] fn project_replace(self: ::core::pin::Pin<&mut Self>, "
       "__moorage_replacement: Self) -> __FooProjectionOwned {",
       {{"#", "1:1"},
        {"[inline]", "1:1"},
        {"fn", "1:1"},
        {"project_replace", "1:1"},
        {"(self: ::core::pin::Pin<&mut Self>, __moorage_replacement: Self)", "1:1"},
        {"-", "1:1"},
        {">", "1:1"},
        {"__FooProjectionOwned", "2:8"},
        {"{", "call site"}}},
      // A runtime named by the argument keeps its spans in the fixed text.
      {"UnsafeUnpin, crate = m",
       "::core::marker::PhantomData<(&'pin (), Self)>: m::UnsafeUnpin {}",
       {{":", "1:1"},
        {":", "1:1"},
        {"core", "1:1"},
        {":", "1:1"},
        {":", "1:1"},
        {"marker", "1:1"},
        {":", "1:1"},
        {":", "1:1"},
        {"PhantomData", "1:1"},
        {"<", "1:1"},
        {"(&'pin (), Self)", "1:1"},
        {">", "1:1"},
        {":", "1:1"},
        {"m", "1:22"},
        {":", "1:1"},
        {":", "1:1"},
        {"UnsafeUnpin", "1:1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    SCOPED_TRACE(c.prefix);
    const Expansion e = expand_moorage(c.args, "struct Foo { a: u8 }");
    ASSERT_TRUE(e.result) << e.text();
    Found found;
    ASSERT_TRUE(find_trees(*e.result, c.prefix, found)) << e.text();
    std::size_t offset = 0;
    for (const Token& token : c.tokens) {
      const TokenTree& tree = found.at(offset++);
      // A group is written whole, or as its opening delimiter alone.
      const String text = compact(token::to_text(tree));
      const Str expected = token.text;
      const bool opening =
          tree.is_group() && expected.size() == 1 && text.view().starts_with(expected);
      EXPECT_TRUE(opening || text.view() == compact(expected).view())
          << "tree " << offset - 1 << " is `" << text.view() << "`, not `" << expected << "`";
      const token::SpanId span = tree.is_group() ? tree.span_open() : tree.span();
      EXPECT_EQ(e.spans.describe(span), token.where)
          << "tree " << offset - 1 << " is `" << token::to_text(tree) << "`";
    }
  }
}

TEST(Derive, PackedLayoutsAreRefused) {
  // A reference to a field of a packed struct is an error, so taking one of
  // every field fails to compile for a `#[repr(packed)]` the check missed.
  expect_contains(
      expand_moorage("", "struct Foo<'a, T: Clone = u8> where T: Send { a: &'a T, b: u8 }"),
      {"#[forbid(unaligned_references)] fn __assert_not_repr_packed<'a, T: Clone>("
       "__moorage_this: &Foo<'a, T>) where T: Send { let _ = &__moorage_this.a; "
       "let _ = &__moorage_this.b; }"});
  expect_contains(expand_moorage("", "struct Foo(u8, u16);"),
                  {"let _ = &__moorage_this.0; let _ = &__moorage_this.1;"});
  expect_contains(expand_moorage("", "struct Foo { a: u8 }"),
                  {"fn __assert_not_repr_packed(__moorage_this: &Foo) {"});
  expect_contains(expand_moorage("", "#[repr(C)] #[repr(align(8))] struct Foo { a: u8 }"),
                  {"__assert_not_repr_packed"});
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

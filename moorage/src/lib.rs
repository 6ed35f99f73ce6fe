//! Safe pin projection.
//!
//! Code that holds a `Pin<&mut Self>` often needs to reach the fields of
//! `Self`: a pinned reference to the fields that must stay where they are
//! (a future being polled, an intrusive list node) and a plain mutable
//! reference to the others (a counter, a buffer). Writing that by hand takes
//! `unsafe` code and a set of rules that are easy to break; `#[moorage]`
//! generates it, together with what keeps it sound.
//!
//! # Projection
//!
//! Put [`#[moorage]`](moorage) on a struct and `#[pin]` on the fields to
//! pin. `project()` turns a `Pin<&mut Self>` into a value with a
//! `Pin<&mut Field>` for every pinned field and a `&mut Field` for the
//! others; `project_ref()` does the same for `Pin<&Self>`.
//!
//! ```
//! use std::future::Future;
//! use std::pin::Pin;
//! use std::task::{Context, Poll};
//!
//! use moorage::moorage;
//!
//! /// Counts the polls of the future it wraps.
//! #[moorage]
//! struct Counted<F> {
//!     #[pin]
//!     inner: F,
//!     polls: u32,
//! }
//!
//! impl<F: Future> Future for Counted<F> {
//!     type Output = (F::Output, u32);
//!
//!     fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Self::Output> {
//!         let this = self.project();
//!         *this.polls += 1; // `&mut u32`
//!         match this.inner.poll(cx) { // `Pin<&mut F>`
//!             Poll::Ready(output) => Poll::Ready((output, *this.polls)),
//!             Poll::Pending => Poll::Pending,
//!         }
//!     }
//! }
//! ```
//!
//! Tuple structs work the same way: the projection has fields `.0`, `.1`,
//! ….
//!
//! ```
//! use std::future::Future;
//! use std::pin::Pin;
//! use std::task::{Context, Poll};
//!
//! use moorage::moorage;
//!
//! /// Tags the output of the future it wraps.
//! #[moorage]
//! struct Tagged<F>(#[pin] F, &'static str);
//!
//! impl<F: Future> Future for Tagged<F> {
//!     type Output = (&'static str, F::Output);
//!
//!     fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Self::Output> {
//!         let this = self.project();
//!         this.0.poll(cx).map(|output| (*this.1, output))
//!     }
//! }
//! ```
//!
//! A pinned field stays pinned: a future may keep pointers into itself once
//! polled, so moving it (writing over it, swapping it, taking it out) could
//! leave them dangling. Its `Pin<&mut Field>` hands out a `&mut Field` only
//! when `Field: Unpin`; to put a new value in its place, use
//! [`Pin::set`](core::pin::Pin::set), which drops the old one where it
//! stands.
//!
//! ```compile_fail,E0277
//! use std::pin::Pin;
//!
//! use moorage::moorage;
//!
//! #[moorage]
//! struct Retry<F> {
//!     #[pin]
//!     attempt: F,
//!     start: fn() -> F,
//! }
//!
//! impl<F> Retry<F> {
//!     fn restart(self: Pin<&mut Self>) {
//!         let this = self.project();
//!         // error: `F` cannot be unpinned; `this.attempt.set(..)` compiles
//!         *this.attempt.get_mut() = (this.start)();
//!     }
//! }
//! # let _ = Retry { attempt: (), start: || () };
//! ```
//!
//! # Naming the projection types
//!
//! The projection types have names nobody can write unless given one:
//! `project = Name` and `project_ref = Name` name them, so that a function
//! can return them or a pattern can match them.
//!
//! ```
//! use std::pin::Pin;
//!
//! use moorage::moorage;
//!
//! #[moorage(project = BufferProj, project_ref = BufferRef)]
//! struct Buffer<T> {
//!     #[pin]
//!     source: T,
//!     filled: usize,
//! }
//!
//! fn parts<T>(buffer: Pin<&mut Buffer<T>>) -> BufferProj<'_, T> {
//!     buffer.project()
//! }
//!
//! fn filled<T>(buffer: Pin<&Buffer<T>>) -> usize {
//!     let BufferRef { source: _, filled } = buffer.project_ref();
//!     *filled
//! }
//! # let mut buffer = Box::pin(Buffer { source: 1_u8, filled: 0 });
//! # let BufferProj { source, filled: count } = parts(buffer.as_mut());
//! # assert_eq!(*source, 1);
//! # *count = 2;
//! # assert_eq!(filled(buffer.as_ref()), 2);
//! ```
//!
//! # Enums
//!
//! An enum projects into a projection enum with one variant per variant;
//! since a `match` needs its name, an enum gets only the projections it
//! names.
//!
//! ```
//! use std::pin::Pin;
//!
//! use moorage::moorage;
//!
//! #[moorage(project = StateProj)]
//! enum State<F> {
//!     Running(#[pin] F),
//!     Done { polls: u32 },
//! }
//!
//! fn polls<F>(state: Pin<&mut State<F>>) -> Option<u32> {
//!     match state.project() {
//!         StateProj::Running(_future) => None, // `Pin<&mut F>`
//!         StateProj::Done { polls } => Some(*polls), // `&mut u32`
//!     }
//! }
//! # assert_eq!(polls(Box::pin(State::<()>::Done { polls: 3 }).as_mut()), Some(3));
//! # assert_eq!(polls(Box::pin(State::Running(())).as_mut()), None);
//! ```
//!
//! # Replacing a pinned value
//!
//! `project_replace` writes a new value in place of a pinned one and
//! returns the old one's unpinned fields by value. The old pinned fields
//! are dropped where they stand, never moved; in the returned value they
//! are `PhantomData`.
//!
//! ```
//! use std::marker::PhantomData;
//! use std::pin::Pin;
//!
//! use moorage::moorage;
//!
//! #[moorage(project_replace)]
//! struct Task<F> {
//!     #[pin]
//!     future: F,
//!     name: String,
//! }
//!
//! /// Runs `future` under `name` from now on; returns the old name.
//! fn replace<F>(task: Pin<&mut Task<F>>, future: F, name: String) -> String {
//!     let old = task.project_replace(Task { future, name });
//!     let _: PhantomData<F> = old.future; // dropped where it stood
//!     old.name
//! }
//! # let mut task = Box::pin(Task { future: 1_u8, name: "first".to_owned() });
//! # assert_eq!(replace(task.as_mut(), 2, "second".to_owned()), "first");
//! # assert_eq!((task.future, task.name.as_str()), (2, "second"));
//! ```
//!
//! On an enum, the owned projection is an enum and needs a name:
//! `project_replace = Name`.
//!
//! ```
//! use std::pin::Pin;
//!
//! use moorage::moorage;
//!
//! #[moorage(project_replace = SlotOwn)]
//! enum Slot<F, T> {
//!     Pending(#[pin] F),
//!     Ready(T),
//!     Taken,
//! }
//!
//! fn take<F, T>(slot: Pin<&mut Slot<F, T>>) -> Option<T> {
//!     match slot.project_replace(Slot::Taken) {
//!         SlotOwn::Ready(value) => Some(value),
//!         SlotOwn::Pending(_) | SlotOwn::Taken => None,
//!     }
//! }
//! # assert_eq!(take(Box::pin(Slot::<(), u8>::Pending(())).as_mut()), None);
//! # let mut slot = Box::pin(Slot::<(), u8>::Ready(4));
//! # assert_eq!(take(slot.as_mut()), Some(4));
//! # assert_eq!(take(slot.as_mut()), None);
//! ```
//!
//! # `Unpin`
//!
//! A type that is `Unpin` can be taken out of its `Pin` again
//! ([`Pin::get_mut`](core::pin::Pin::get_mut)) and moved, so it may be
//! `Unpin` only if moving it cannot move anything that was pinned.
//! `#[moorage]` makes a type `Unpin` exactly when all its pinned fields
//! are; the unpinned ones do not matter, as nothing pins them.
//!
//! ```
//! use std::marker::PhantomPinned;
//!
//! use moorage::moorage;
//!
//! #[moorage]
//! struct Plain<T> {
//!     #[pin]
//!     value: T,
//!     _ignored: PhantomPinned,
//! }
//!
//! fn is_unpin<T: Unpin>() {}
//! is_unpin::<Plain<u8>>(); // but `Plain<PhantomPinned>` is not `Unpin`
//! # let _ = Plain { value: 0_u8, _ignored: PhantomPinned }.value;
//! ```
//!
//! For the same reason an `Unpin` written by hand, which could hold for a
//! pinned field that is not `Unpin`, is refused:
//!
//! ```compile_fail,E0119
//! use moorage::moorage;
//!
//! #[moorage]
//! struct Plain<T> {
//!     #[pin]
//!     value: T,
//! }
//!
//! impl<T> Unpin for Plain<T> {} // error: conflicting implementations
//! # let _ = Plain { value: () }.value;
//! ```
//!
//! ## `!Unpin`
//!
//! Some types must not move once pinned although each of their fields
//! could: a value that keeps a pointer into itself, or one whose address
//! was handed out. `#[moorage(!Unpin)]` makes a type never `Unpin`, as a
//! pinned [`PhantomPinned`](core::marker::PhantomPinned) field would, so
//! that once pinned it stays where it is.
//!
//! ```
//! use std::pin::Pin;
//!
//! use moorage::moorage;
//!
//! /// Remembers where it was first seen.
//! #[moorage(!Unpin)]
//! struct Anchored {
//!     home: Option<*const Anchored>,
//! }
//!
//! impl Anchored {
//!     /// Whether the value is still where it was first seen.
//!     fn at_home(self: Pin<&mut Self>) -> bool {
//!         let here: *const Self = &*self;
//!         *self.project().home.get_or_insert(here) == here
//!     }
//! }
//!
//! let mut anchored = Box::pin(Anchored { home: None });
//! assert!(anchored.as_mut().at_home());
//! assert!(anchored.as_mut().at_home()); // pinned, so never moved
//! ```
//!
//! Such a value can only be pinned where it cannot be moved afterwards,
//! with `Box::pin` or, from Rust 1.68, [`pin!`](core::pin::pin):
//!
//! ```compile_fail,E0277
//! # use std::pin::Pin;
//! # use moorage::moorage;
//! # #[moorage(!Unpin)]
//! # struct Anchored {
//! #     home: Option<*const Anchored>,
//! # }
//! let mut anchored = Anchored { home: None };
//! let pinned = Pin::new(&mut anchored); // error: `Anchored` is not `Unpin`
//! # let _ = pinned.home;
//! ```
//!
//! ## `UnsafeUnpin`
//!
//! `#[moorage(UnsafeUnpin)]` leaves the condition to the author: the type
//! is `Unpin` exactly when it implements [`UnsafeUnpin`], by hand. The
//! compiler cannot check that implementation, hence `unsafe`: it is sound
//! only where its bounds make every pinned field's type `Unpin`, and only
//! if the type's own code does not rely on its address. Asking for more
//! than that is always sound, and can keep a type free to pin more fields
//! in a later version; asking for less lets safe code pin a value, poll a
//! pinned future inside it, then move it.
//!
//! ```
//! use moorage::{moorage, UnsafeUnpin};
//!
//! #[moorage(UnsafeUnpin)]
//! struct Timeout<F, T> {
//!     #[pin]
//!     future: F,
//!     timer: T,
//! }
//!
//! // SAFETY: `future` is the only pinned field and `F: Unpin` is required,
//! // so moving a `Timeout` moves nothing pinned. `T: Unpin` asks for more
//! // than needed, to leave room for pinning `timer` later.
//! unsafe impl<F: Unpin, T: Unpin> UnsafeUnpin for Timeout<F, T> {}
//!
//! fn is_unpin<T: Unpin>() {}
//! is_unpin::<Timeout<std::future::Ready<()>, u64>>();
//! # let _ = Timeout { future: (), timer: () }.timer;
//! ```
//!
//! # Drop
//!
//! A plain `Drop` gets `&mut self`, with which it could move a pinned field
//! out (`mem::replace`, `mem::swap`) just before the value goes. So a type
//! declared with `#[moorage]` may not implement `Drop`:
//!
//! ```compile_fail,E0119
//! use moorage::moorage;
//!
//! #[moorage]
//! struct Connection<S> {
//!     #[pin]
//!     stream: S,
//!     open: bool,
//! }
//!
//! impl<S> Drop for Connection<S> { // error: conflicting implementations
//!     fn drop(&mut self) {
//!         self.open = false;
//!     }
//! }
//! # let _ = Connection { stream: (), open: true };
//! ```
//!
//! With the argument `PinnedDrop`, its drop code goes into a
//! [`#[pinned_drop]`](pinned_drop) implementation instead, which sees
//! `self` pinned:
//!
//! ```
//! use std::pin::Pin;
//!
//! use moorage::{moorage, pinned_drop};
//!
//! #[moorage(PinnedDrop)]
//! struct Registration<'a> {
//!     #[pin]
//!     id: u32,
//!     log: &'a std::cell::RefCell<Vec<u32>>,
//! }
//!
//! #[pinned_drop]
//! impl PinnedDrop for Registration<'_> {
//!     fn drop(self: Pin<&mut Self>) {
//!         let this = self.project();
//!         this.log.borrow_mut().push(*this.id);
//!     }
//! }
//!
//! let log = std::cell::RefCell::new(Vec::new());
//! drop(Registration { id: 7, log: &log });
//! assert_eq!(*log.borrow(), [7]);
//! ```
//!
//! `PinnedDrop` and `project_replace` exclude each other: replacing a value
//! would skip its hook.
//!
//! # Packed layouts
//!
//! A field of a `#[repr(packed)]` struct may sit at an address its type's
//! alignment does not allow. A reference to it, which is what projections
//! hand out, would then be undefined behaviour; and to drop it the compiler
//! first moves it to an aligned place, which would move a pinned field.
//! `#[moorage]` refuses such types:
//!
//! ```compile_fail
//! use moorage::moorage;
//!
//! #[moorage]
//! #[repr(packed)] // error: #[moorage] attribute may not be used on #[repr(packed)] types
//! struct Header {
//!     #[pin]
//!     tag: u8,
//!     length: u32,
//! }
//! # let _ = Header { tag: 0, length: 0 };
//! ```
//!
//! # Naming the runtime crate
//!
//! The generated code names this crate by an absolute path, `::moorage`.
//! Where it goes by another name, because a dependency renamed it
//! (`pinproj = { package = "moorage", .. }`) or a facade crate re-exports
//! it, the argument `crate = path` says where it is, to both attributes. The
//! path may also be written as a string, `crate = "path"`:
//!
//! ```
//! # pub extern crate moorage; // what rustdoc adds, made public
//! mod facade {
//!     pub use moorage as pinning;
//! }
//!
//! use std::pin::Pin;
//!
//! #[facade::pinning::moorage(crate = crate::facade::pinning, PinnedDrop)]
//! struct Tracked<F> {
//!     #[pin]
//!     future: F,
//! }
//!
//! #[facade::pinning::pinned_drop(crate = "crate::facade::pinning")]
//! impl<F> PinnedDrop for Tracked<F> {
//!     fn drop(self: Pin<&mut Self>) {
//!         let _future: Pin<&mut F> = self.project().future;
//!     }
//! }
//! # fn main() { drop(Tracked { future: () }); }
//! ```
//!
//! Nothing the generated code's soundness rests on can be swapped through
//! the path: it reaches `Pin`, `Unpin`, `Drop` and the like through `::core`,
//! and each trait of this crate's that it implements proves itself this
//! crate's, so that a module putting a trait of its own in its place (or
//! `Send` in place of [`UnsafeUnpin`]) is refused.
//!
//! # Errors, and what to do about them
//!
//! The attributes' own messages point at the code they are about and say
//! what is wrong. A few errors come from the compiler instead, because the
//! generated code is written so that an unsound use cannot compile:
//!
//! - **"conflicting implementations of trait `FooMustNotImplDrop`"**
//!   (E0119): `Foo` implements `Drop`. Move the drop code into a
//!   `#[pinned_drop]` implementation and add the argument `PinnedDrop`
//!   ([drop](crate#drop)).
//! - **"`Foo` has `#[moorage(PinnedDrop)]` but no `#[pinned_drop] impl
//!   PinnedDrop`"** (E0277), at the argument: the argument promises a hook;
//!   write it, or leave out the argument.
//!
//!   ```compile_fail,E0277
//!   use moorage::moorage;
//!
//!   #[moorage(PinnedDrop)] // error: `Forgotten` has `#[moorage(PinnedDrop)]` but no ...
//!   struct Forgotten {
//!       #[pin]
//!       inner: u8,
//!   }
//!   # let _ = Forgotten { inner: 0 }.inner;
//!   ```
//!
//! - **"`Foo` is not declared with `#[moorage(PinnedDrop)]`, so this drop
//!   hook would never run"** (E0277), at a `#[pinned_drop]` implementation:
//!   nothing would call it. Add the argument `PinnedDrop` to the type's
//!   `#[moorage]`. (Compilers before 1.78 say "the trait bound `Foo:
//!   DeclaredWithPinnedDrop` is not satisfied", about a trait of this
//!   crate's private module.)
//!
//!   ```compile_fail,E0277
//!   use std::pin::Pin;
//!
//!   use moorage::{moorage, pinned_drop};
//!
//!   #[moorage]
//!   struct Unannounced {
//!       #[pin]
//!       inner: u8,
//!   }
//!
//!   #[pinned_drop]
//!   impl PinnedDrop for Unannounced { // error: `Unannounced` is not declared with ...
//!       fn drop(self: Pin<&mut Self>) {}
//!   }
//!   # let _ = Unannounced { inner: 0 }.inner;
//!   ```
//!
//! - **"conflicting implementations of trait `Unpin`"** (E0119), pointing
//!   at your own `impl Unpin for Foo`: `#[moorage]` already decides when
//!   `Foo` is `Unpin`. Remove your implementation; to state the condition
//!   yourself, use the argument `UnsafeUnpin` and implement [`UnsafeUnpin`]
//!   instead ([`UnsafeUnpin`](crate#unsafeunpin)).
//! - **"conflicting implementations of trait `moorage::UnsafeUnpin`"**
//!   (E0119): [`UnsafeUnpin`] is only for types declared with the argument
//!   `UnsafeUnpin`. Add the argument, or remove the implementation.
//!
//!   ```compile_fail,E0119
//!   use moorage::{moorage, UnsafeUnpin};
//!
//!   #[moorage]
//!   struct Undecided<F> {
//!       #[pin]
//!       future: F,
//!   }
//!
//!   // error: conflicting implementations: the argument `UnsafeUnpin` is missing
//!   // SAFETY: `future` is `Unpin` whenever this applies.
//!   unsafe impl<F: Unpin> UnsafeUnpin for Undecided<F> {}
//!   # let _ = Undecided { future: () }.future;
//!   ```
//!
//! - **"`PhantomPinned` cannot be unpinned"** or **"`T` cannot be
//!   unpinned"** (E0277) where `Foo: Unpin` is required, "within
//!   `PhantomData<(&(), PhantomPinned)>`" (the types of `Foo`'s pinned
//!   fields, after a placeholder lifetime): a pinned field is not `Unpin`,
//!   so neither is `Foo`. Pin the value (`Box::pin`, `pin!`), or do not pin
//!   that field if nothing relies on its address.
//! - **"no method named `project` found"** (E0599) on an enum: an enum gets
//!   only the projections it names, `project = Name` and `project_ref =
//!   Name` ([enums](crate#enums)).
//! - **"cannot find `moorage` in the crate root"**, pointing at
//!   `#[other_name::moorage]`, and **"cannot find attribute `pin`"** after
//!   it: the crate goes by another name here (a renamed dependency, a
//!   re-export), and the generated code looks for `moorage`. Say where it is
//!   with `crate = path` ([naming the runtime crate](crate#naming-the-runtime-crate)).
//! - **"const `__MOORAGE_GENUINE` is not a member of trait ..."** (E0438) or
//!   **"implementing the trait ... is not unsafe"** (E0199), at `#[moorage(crate
//!   = path)]`: the path names a module that puts a trait of its own in
//!   place of one of this crate's. Name this crate itself, or a module that
//!   re-exports it whole.
//!
//! # Cost
//!
//! None at run time: `project()` compiles to what a hand-written unsafe
//! projection does. The crate is `no_std`.
#![no_std]
#![deny(unsafe_op_in_unsafe_fn)]
#![warn(missing_docs)]
#![doc(test(attr(deny(warnings))))]

/// Generates pin projections for a struct or enum.
///
/// Mark the fields to pin with `#[pin]`; the [guide](crate) shows every
/// use. Arguments, each at most once:
///
/// - `project = Name`, `project_ref = Name`: name the types `project()` and
///   `project_ref()` return ([naming](crate#naming-the-projection-types)).
///   An enum gets only the projections it names ([enums](crate#enums)).
/// - `project_replace`, or on an enum `project_replace = Name`: also
///   generate `project_replace()`
///   ([replacing](crate#replacing-a-pinned-value)).
/// - `PinnedDrop`: the type's drop code is a [`#[pinned_drop]`](pinned_drop)
///   implementation ([drop](crate#drop)). Excludes `project_replace`.
/// - `!Unpin`: the type is never `Unpin` ([`!Unpin`](crate#unpin-1)).
/// - `UnsafeUnpin`: the type is `Unpin` exactly when it implements
///   [`UnsafeUnpin`]. Excludes `!Unpin`.
/// - `crate = path`, or `crate = "path"`: where the generated code finds
///   this crate, when it goes by another name
///   ([naming the runtime crate](crate#naming-the-runtime-crate)).
///
/// Without `!Unpin` or `UnsafeUnpin`, the type is `Unpin` exactly when all
/// its pinned fields are ([`Unpin`](crate#unpin)). The type may not
/// implement `Drop` or `Unpin` itself, nor be `#[repr(packed)]`.
pub use moorage_macros::moorage;

/// Turns `impl PinnedDrop for T { fn drop(self: Pin<&mut Self>) { … } }` into
/// the drop hook of a type declared with `#[moorage(PinnedDrop)]`.
///
/// The hook runs when the value is dropped, before its fields are, and sees
/// it pinned: it can project it, but not move a pinned field out. A type
/// declared with `PinnedDrop` must have exactly one such implementation;
/// `PinnedDrop` here names no trait to import. See the
/// [guide](crate#drop) for an example. Its one argument, `crate = path`,
/// is that of [`moorage`](macro@moorage).
pub use moorage_macros::pinned_drop;

/// The `Unpin` of a type declared with `#[moorage(UnsafeUnpin)]`.
///
/// Such a type implements [`Unpin`] exactly when it implements this trait,
/// which lets its author write the condition by hand; the
/// [guide](crate#unsafeunpin) has an example. Implementing it for a type
/// declared without the argument is refused.
///
/// # Safety
///
/// `Unpin` lets safe code move a value out of its `Pin` again, so the
/// implementation may only apply where that cannot harm what was pinned:
///
/// - under its bounds, the type of every `#[pin]` field must be `Unpin`
///   (a bound that asks for more is fine, one that asks for less is not);
/// - the type's own code must not rely on the value's address staying the
///   same, as it would if it kept a pointer into itself or handed its
///   address out.
pub unsafe trait UnsafeUnpin {
    /// Declared by this trait alone: the generated code's own
    /// implementations define it, so that no other trait named through
    /// `crate = path` can stand in for this one.
    #[doc(hidden)]
    const __MOORAGE_GENUINE: () = ();
}

// SAFETY: forwards `T`'s own promise; the generated `Unpin` of a type
// declared with `UnsafeUnpin` asks this of `PhantomData<(&(), Self)>`,
// whose lifetime keeps the bound from being judged on its own.
unsafe impl<T: ?Sized + UnsafeUnpin> UnsafeUnpin for core::marker::PhantomData<(&(), T)> {}

/// Items named by the generated code. Not a public API: they may change in
/// any release.
///
/// The generated code's soundness rests on none of them but what only
/// `unsafe` code could forge: it reaches the standard items through
/// `::core`, and the traits here declare a hidden constant that its own
/// implementations define.
#[doc(hidden)]
pub mod __private {
    use core::pin::Pin;

    pub use moorage_macros::__MoorageInternalDerive;

    /// A type declared with `#[moorage(PinnedDrop)]`: its generated `Drop`
    /// calls its hook through here, and a hook requires it.
    #[moorage_macros::__on_unimplemented(
        message = "`{Self}` is not declared with `#[moorage(PinnedDrop)]`, so this drop hook would never run",
        label = "this type's `#[moorage]` has no `PinnedDrop` argument",
        note = "add the argument: `#[moorage(PinnedDrop)]`"
    )]
    pub trait DeclaredWithPinnedDrop {
        /// Declared by this trait alone (see `UnsafeUnpin`'s).
        const __MOORAGE_GENUINE: ();

        /// Runs the hook; the generated `Drop` calls it.
        ///
        /// # Safety
        ///
        /// Only the generated `Drop` implementation may call this, once, as
        /// the value is dropped.
        #[inline]
        unsafe fn __drop(self: Pin<&mut Self>)
        where
            Self: PinnedDrop,
        {
            // SAFETY: this function's own contract.
            unsafe { PinnedDrop::drop(self) }
        }
    }

    /// The drop hook of a type declared with `#[moorage(PinnedDrop)]`.
    #[moorage_macros::__on_unimplemented(
        message = "`{Self}` has `#[moorage(PinnedDrop)]` but no `#[pinned_drop] impl PinnedDrop`",
        label = "this asks for a drop hook",
        note = "write the hook: `#[pinned_drop] impl PinnedDrop for {Self} {{ fn drop(self: Pin<&mut Self>) {{ ... }} }}`, or leave out the `PinnedDrop` argument"
    )]
    pub trait PinnedDrop: DeclaredWithPinnedDrop {
        /// Runs the user's drop code.
        ///
        /// # Safety
        ///
        /// Only the generated `Drop` implementation may call this, once, as
        /// the value is dropped.
        unsafe fn drop(self: Pin<&mut Self>);
    }
}

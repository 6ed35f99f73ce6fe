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
//! Tuple structs work the same way, with fields `.0`, `.1`, ….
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
//! #[moorage(project = BufferProj)]
//! struct Buffer<T> {
//!     #[pin]
//!     source: T,
//!     filled: usize,
//! }
//!
//! fn parts<T>(buffer: Pin<&mut Buffer<T>>) -> BufferProj<'_, T> {
//!     buffer.project()
//! }
//! # let mut buffer = std::pin::pin!(Buffer { source: 1_u8, filled: 0 });
//! # let BufferProj { source, filled } = parts(buffer.as_mut());
//! # assert_eq!((*source, *filled), (1, 0));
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
//! # assert_eq!(polls(std::pin::pin!(State::<()>::Done { polls: 3 })), Some(3));
//! # assert_eq!(polls(std::pin::pin!(State::Running(()))), None);
//! ```
//!
//! # Replacing a pinned value
//!
//! `project_replace` (on an enum, `project_replace = Name`) writes a new
//! value in place of a pinned one. The pinned fields of the old value are
//! dropped where they stand, never moved; the other fields come back in the
//! owned projection.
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
//! # assert_eq!(take(std::pin::pin!(Slot::<(), u8>::Pending(()))), None);
//! # let mut slot = std::pin::pin!(Slot::<(), u8>::Ready(4));
//! # assert_eq!(take(slot.as_mut()), Some(4));
//! # assert_eq!(take(slot.as_mut()), None);
//! ```
//!
//! # `Unpin`
//!
//! A type is `Unpin` exactly when all its pinned fields are; the unpinned
//! ones do not matter. `#[moorage(!Unpin)]` makes a type never `Unpin`, and
//! `#[moorage(UnsafeUnpin)]` leaves the condition to an [`UnsafeUnpin`]
//! implementation written by hand. Implementing `Unpin` directly is refused.
//!
//! ```
//! use std::marker::PhantomPinned;
//!
//! use moorage::moorage;
//!
//! #[moorage]
//! struct Node {
//!     #[pin]
//!     _pinned: PhantomPinned,
//!     value: u8,
//! }
//!
//! #[moorage]
//! struct Plain<T> {
//!     #[pin]
//!     value: T,
//!     _ignored: PhantomPinned,
//! }
//!
//! fn is_unpin<T: Unpin>() {}
//! is_unpin::<Plain<u8>>();
//! // is_unpin::<Node>(); // does not compile
//! ```
//!
//! # Drop
//!
//! A plain `Drop` could move a pinned field out of `&mut self`, so a type
//! declared with `#[moorage]` may not implement `Drop`. With the argument
//! `PinnedDrop`, its drop code goes into a [`#[pinned_drop]`](pinned_drop)
//! implementation, which sees `self` pinned:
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
//! The fields of a `#[repr(packed)]` struct may not be aligned, so they can
//! be neither pinned in place nor borrowed: `#[moorage]` refuses such types.
//!
//! # Cost
//!
//! None at run time: `project()` compiles to what a hand-written unsafe
//! projection does. The crate is `no_std`.
#![no_std]
#![doc(test(attr(deny(warnings))))]

/// Generates pin projections for a struct or enum.
///
/// Mark the fields to pin with `#[pin]`. Arguments, each at most once:
/// `PinnedDrop`, `UnsafeUnpin`, `!Unpin`, `project = Name`,
/// `project_ref = Name`, `project_replace` and `project_replace = Name`.
pub use moorage_macros::moorage;

/// Turns `impl PinnedDrop for T { fn drop(self: Pin<&mut Self>) { … } }` into
/// the drop hook of a type declared with `#[moorage(PinnedDrop)]`.
pub use moorage_macros::pinned_drop;

/// The `Unpin` of a type declared with `#[moorage(UnsafeUnpin)]`.
///
/// Such a type implements [`Unpin`] exactly when it
/// implements this trait, which lets its author write the condition by
/// hand, for example only when a type parameter is `Unpin`:
///
/// ```
/// use moorage::{moorage, UnsafeUnpin};
///
/// #[moorage(UnsafeUnpin)]
/// struct Wrapper<K, V> {
///     #[pin]
///     key: K,
///     value: V,
/// }
///
/// // SAFETY: with `K: Unpin` a move cannot harm the pinned `key`; `V` is
/// // never pinned, so it needs no bound.
/// unsafe impl<K: Unpin, V> UnsafeUnpin for Wrapper<K, V> {}
///
/// fn is_unpin<T: Unpin>() {}
/// is_unpin::<Wrapper<u8, std::marker::PhantomPinned>>();
/// # let _ = Wrapper { key: 1, value: () }.value;
/// ```
///
/// # Safety
///
/// The implementation must only apply when moving the value cannot move
/// any field that has been pinned: every pinned field's type must be `Unpin`
/// under the implementation's bounds, or the type must never pin it.
pub unsafe trait UnsafeUnpin {}

/// Items named by the generated code. Not a public API: they may change in
/// any release.
#[doc(hidden)]
pub mod __private {
    use core::mem::ManuallyDrop;

    pub use core::marker::{PhantomData, PhantomPinned, Unpin};
    pub use core::ops::Drop;
    pub use core::pin::Pin;
    pub use core::ptr;
    pub use moorage_macros::__MoorageInternalDerive;

    use super::UnsafeUnpin;

    /// The drop hook of a type declared with `#[moorage(PinnedDrop)]`; its
    /// generated `Drop` implementation calls `PinnedDrop::drop`.
    #[diagnostic::on_unimplemented(
        message = "`{Self}` has `#[moorage(PinnedDrop)]` but no `#[pinned_drop] impl PinnedDrop`",
        label = "this asks for a drop hook",
        note = "write the hook: `#[pinned_drop] impl PinnedDrop for {Self} {{ fn drop(self: Pin<&mut Self>) {{ ... }} }}`, or leave out the `PinnedDrop` argument"
    )]
    pub trait PinnedDrop {
        /// Runs the user's drop code.
        ///
        /// # Safety
        ///
        /// Only the generated `Drop` implementation may call this, once, as
        /// the value is dropped.
        unsafe fn drop(self: Pin<&mut Self>);
    }

    /// `Unpin` exactly when `T` is, and `UnsafeUnpin` exactly when `T` is.
    /// The lifetime lets a generated bound on it mention a generic
    /// parameter, so that the compiler does not judge the bound on its own.
    pub struct Wrapper<'a, T: ?Sized>(PhantomData<&'a ()>, T);

    // SAFETY: forwards `T`'s own promise; `Wrapper` adds no pinned state.
    unsafe impl<T: ?Sized + UnsafeUnpin> UnsafeUnpin for Wrapper<'_, T> {}

    /// `T` itself. A projection type names a field's type through it where
    /// writing the type behind a reference would change what it means: a
    /// reference sets the default lifetime of the trait objects inside it
    /// (`*mut dyn Trait` is `*mut (dyn Trait + 'static)` as a field, but not
    /// behind `&'a mut`), and an alias's argument keeps the default a field
    /// has.
    pub type Same<T> = T;

    /// `Unpin` whatever `T` is: it carries the type parameters of a witness
    /// struct without letting them decide its `Unpin`.
    pub struct AlwaysUnpin<'a, T: ?Sized>(PhantomData<&'a ()>, PhantomData<T>);

    impl<T: ?Sized> Unpin for AlwaysUnpin<'_, T> {}

    /// Drops the value behind a pointer in place when the guard is dropped,
    /// also while unwinding.
    pub struct UnsafeDropInPlaceGuard<T: ?Sized>(*mut T);

    impl<T: ?Sized> UnsafeDropInPlaceGuard<T> {
        /// # Safety
        ///
        /// `target` must be valid for `drop_in_place` when the guard drops,
        /// and the value must not be used or dropped by anyone else after.
        #[inline]
        pub unsafe fn new(target: *mut T) -> Self {
            Self(target)
        }
    }

    impl<T: ?Sized> Drop for UnsafeDropInPlaceGuard<T> {
        #[inline]
        fn drop(&mut self) {
            // SAFETY: `new`'s contract: the target is valid to drop in place
            // and nobody else drops it.
            unsafe { ptr::drop_in_place(self.0) }
        }
    }

    /// Writes a value into a place when the guard is dropped, also while
    /// unwinding, without dropping what the place held.
    pub struct UnsafeOverwriteGuard<T> {
        target: *mut T,
        value: ManuallyDrop<T>,
    }

    impl<T> UnsafeOverwriteGuard<T> {
        /// # Safety
        ///
        /// `target` must be valid for writes and properly aligned when the
        /// guard drops; whatever it holds then is forgotten, not dropped.
        #[inline]
        pub unsafe fn new(target: *mut T, value: T) -> Self {
            Self {
                target,
                value: ManuallyDrop::new(value),
            }
        }
    }

    impl<T> Drop for UnsafeOverwriteGuard<T> {
        #[inline]
        fn drop(&mut self) {
            // SAFETY: `new`'s contract makes the write valid; `value` is taken
            // exactly once, here, and never touched again.
            unsafe { ptr::write(self.target, ManuallyDrop::take(&mut self.value)) }
        }
    }
}

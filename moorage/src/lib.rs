//! Safe pin projection.
//!
//! Code that holds a `Pin<&mut Self>` often needs to reach the fields of
//! `Self`: a pinned reference to the fields that must stay where they are
//! (a future being polled, an intrusive list node) and a plain mutable
//! reference to the others (a counter, a buffer). Writing that by hand takes
//! `unsafe` code and a set of rules that are easy to break; `#[moorage]`
//! generates it, together with what keeps it sound.
//!
//! - [`moorage`] on a struct or enum, with `#[pin]` on the fields to pin,
//!   generates `project()` and `project_ref()` and, on request,
//!   `project_replace()`.
//! - The type implements [`Unpin`](core::marker::Unpin) only when every
//!   pinned field does, unless [`UnsafeUnpin`] or `!Unpin` is asked for.
//! - The type may not implement `Drop` itself: a plain `Drop` could move a
//!   pinned field. Drop code goes into a [`pinned_drop`] hook, which sees
//!   `self` pinned.
//! - Packed layouts are refused: their fields cannot be pinned in place.
//!
//! The crate is `no_std` and has no run-time cost: a projection compiles to
//! the same code as a hand-written one.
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
/// Such a type implements [`Unpin`](core::marker::Unpin) exactly when it
/// implements this trait, which lets its author write the condition by
/// hand, for example only when a type parameter is `Unpin`:
///
/// ```
/// struct Wrapper<T> {
///     inner: T,
/// }
///
/// // SAFETY: `Wrapper` never hands out a pinned reference to `inner` unless
/// // `T` is `Unpin`, so moving a `Wrapper<T: Unpin>` moves nothing pinned.
/// unsafe impl<T: Unpin> moorage::UnsafeUnpin for Wrapper<T> {}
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
            Self { target, value: ManuallyDrop::new(value) }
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

// A facade that names the runtime with `crate = path` but swaps one of its
// items for one of its own, in safe code: each route is refused, and
// nothing the generated code's soundness rests on comes from the facade.
// (The items it used to name, `Drop`, `Wrapper`, the guards, `Pin`, are the
// core library's or the generated code's own now: swapping them changes
// nothing, which the last cases show.)
#![forbid(unsafe_code)]
#![allow(dead_code)]

use std::marker::PhantomPinned;
use std::pin::Pin;

use moorage::{moorage, pinned_drop};

// `UnsafeUnpin` declared as a safe trait: the impls the generated code
// writes are `unsafe`, which a safe trait refuses.
mod safe_unsafe_unpin {
    pub use moorage::*;
    pub trait UnsafeUnpin {}
}

#[moorage(crate = safe_unsafe_unpin)]
struct SafeTraitConditional<T> {
    #[pin]
    t: T,
}

#[moorage(crate = safe_unsafe_unpin, UnsafeUnpin)]
struct SafeTraitByContract<T> {
    #[pin]
    t: T,
}
impl<T> safe_unsafe_unpin::UnsafeUnpin for SafeTraitByContract<T> {}

// Another crate's unsafe trait standing in for it: `Send`, which would make
// a type `Send` whenever its pinned fields are `Unpin`.
mod send_as_unsafe_unpin {
    pub use moorage::*;
    pub use core::marker::Send as UnsafeUnpin;
}

#[moorage(crate = send_as_unsafe_unpin)]
struct SendConditional {
    #[pin]
    t: std::rc::Rc<u8>,
}

#[moorage(crate = send_as_unsafe_unpin, !Unpin)]
struct SendNever {
    #[pin]
    t: u8,
}

#[moorage(crate = send_as_unsafe_unpin, UnsafeUnpin)]
struct SendByContract {
    #[pin]
    t: std::marker::PhantomPinned,
}

// `Unpin` standing in for the trait the generated `Drop` calls the hook
// through, which would make the type `Unpin` unconditionally.
mod unpin_as_declared {
    pub use moorage::*;
    pub mod __private {
        pub use moorage::__private::*;
        pub use core::marker::Unpin as DeclaredWithPinnedDrop;
    }
}

#[moorage(crate = unpin_as_declared, PinnedDrop)]
struct UnpinDeclared {
    #[pin]
    t: std::marker::PhantomPinned,
}

#[pinned_drop]
impl PinnedDrop for UnpinDeclared {
    fn drop(self: Pin<&mut Self>) {}
}

// A hook for a facade's own `PinnedDrop`: the generated `Drop` calls the
// runtime's, which this one is not.
mod own_pinned_drop {
    pub mod __private {
        pub trait PinnedDrop {
            fn drop(self: core::pin::Pin<&mut Self>);
        }
    }
}

#[moorage(PinnedDrop)]
struct OwnHook {
    #[pin]
    t: u8,
}

#[pinned_drop(crate = own_pinned_drop)]
impl PinnedDrop for OwnHook {
    fn drop(self: Pin<&mut Self>) {}
}

// A field type the projection writes as the argument of a generic type (a
// qualified path here): the type stays the field's own, whatever a facade
// declares. An alias of the facade's that named the type a field derefs to
// would pin the target, which an `Unpin` type may move.
mod deref_same {
    pub use moorage::*;
    pub mod __private {
        pub use moorage::__private::*;
        pub type Same<T> = <T as core::ops::Deref>::Target;
    }
}

pub struct Target(PhantomPinned);
pub struct Boxed(Box<Target>);
impl core::ops::Deref for Boxed {
    type Target = Target;
    fn deref(&self) -> &Target {
        &self.0
    }
}
impl core::ops::DerefMut for Boxed {
    fn deref_mut(&mut self) -> &mut Target {
        &mut self.0
    }
}
pub trait Out {
    type Out;
}
impl Out for () {
    type Out = Boxed;
}

#[moorage(crate = deref_same)]
struct DerefSame {
    #[pin]
    f: <() as Out>::Out,
}

fn pins_the_field_not_its_target(this: Pin<&mut DerefSame>) -> Pin<&mut Target> {
    this.project().f
}

// The core library's items are the core library's: a facade's own `Drop`,
// `Wrapper` that is always `Unpin`, `Pin` or `PhantomData` go unused.
mod old_items {
    pub use moorage::*;
    pub mod __private {
        pub use moorage::__private::*;
        pub trait Drop {}
        pub struct Wrapper<'a, T: ?Sized>(PhantomData<&'a ()>, PhantomData<*const T>);
        pub struct PhantomData<T: ?Sized>(core::marker::PhantomData<*const T>);
        pub type Pin<T> = core::pin::Pin<T>;
    }
}

#[moorage(crate = old_items)]
struct StillBanned {
    #[pin]
    t: std::marker::PhantomPinned,
}

impl Drop for StillBanned {
    fn drop(&mut self) {}
}

fn is_unpin<T: Unpin>() {}

fn still_not_unpin() {
    is_unpin::<StillBanned>();
}

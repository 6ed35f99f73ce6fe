// A hand-written `Unpin` (or `UnsafeUnpin`) for one instantiation conflicts
// with the generated impls in every mode, even where the compiler's overlap
// check could reason that the generated impl does not cover it: here
// through a local type whose own `Unpin` has a bound nothing meets.
#![allow(dead_code)]

use std::marker::PhantomPinned;

use moorage::{moorage, UnsafeUnpin};

#[moorage]
struct Conditional<T: ?Sized> {
    #[pin]
    value: T,
}

#[moorage(UnsafeUnpin)]
struct ByContract<T: ?Sized> {
    #[pin]
    value: T,
}

#[moorage(!Unpin)]
struct Never<T: ?Sized> {
    #[pin]
    value: T,
}

trait Nothing {}

struct Stuck(PhantomPinned);
impl Unpin for Stuck where Stuck: Nothing {}

impl Unpin for Conditional<Stuck> {}
unsafe impl UnsafeUnpin for Conditional<Stuck> {}
impl Unpin for ByContract<Stuck> {}
impl Unpin for Never<Stuck> {}
unsafe impl UnsafeUnpin for Never<Stuck> {}

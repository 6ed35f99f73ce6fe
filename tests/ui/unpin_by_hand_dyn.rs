// As unpin_by_hand.rs, through a local trait object, which is not `Unpin`.
#![allow(dead_code)]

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

trait Local {}

impl Unpin for Conditional<dyn Local> {}
unsafe impl UnsafeUnpin for Conditional<dyn Local> {}
impl Unpin for ByContract<dyn Local> {}
impl Unpin for Never<dyn Local> {}
unsafe impl UnsafeUnpin for Never<dyn Local> {}

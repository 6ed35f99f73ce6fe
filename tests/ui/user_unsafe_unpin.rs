// UnsafeUnpin is only for types declared with the `UnsafeUnpin` argument.
use moorage::{moorage, UnsafeUnpin};

#[moorage]
struct Conditional<T> {
    #[pin]
    value: T,
}

// SAFETY: this test only checks that the implementation is refused.
unsafe impl<T: Unpin> UnsafeUnpin for Conditional<T> {}

#[moorage(!Unpin)]
struct Never<T> {
    #[pin]
    value: T,
}

// SAFETY: as above.
unsafe impl<T: Unpin> UnsafeUnpin for Never<T> {}

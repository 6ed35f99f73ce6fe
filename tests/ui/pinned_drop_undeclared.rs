// A drop hook for a type declared without the `PinnedDrop` argument would
// never run: it does not compile, and the message names the argument.
use std::pin::Pin;

use moorage::{moorage, pinned_drop};

#[moorage]
struct WithoutTheArgument {
    #[pin]
    a: u8,
}

#[pinned_drop]
impl PinnedDrop for WithoutTheArgument {
    fn drop(self: Pin<&mut Self>) {}
}

struct NoMooring {
    a: u8,
}

#[pinned_drop]
impl PinnedDrop for NoMooring {
    fn drop(self: Pin<&mut Self>) {}
}

// The `crate = path` argument's own errors, at the argument.
use moorage::{moorage, pinned_drop};

#[moorage(crate)]
struct Bare {
    #[pin]
    a: u8,
}

#[moorage(crate =)]
struct NoValue {
    #[pin]
    a: u8,
}

#[moorage(crate = 1)]
struct NotAPath {
    #[pin]
    a: u8,
}

#[moorage(crate = "no path")]
struct NotAPathInAString {
    #[pin]
    a: u8,
}

#[moorage(crate = moorage, crate = moorage)]
struct Twice {
    #[pin]
    a: u8,
}

#[moorage(PinnedDrop)]
struct Hooked {
    #[pin]
    a: u8,
}

#[pinned_drop(crate = moorage, extra)]
impl PinnedDrop for Hooked {
    fn drop(self: core::pin::Pin<&mut Self>) {}
}

// A no_std crate can use everything.
#![no_std]
#![deny(warnings)]

use core::pin::Pin;

use moorage::{moorage, pinned_drop};

#[moorage(project_replace)]
pub struct Named<T> {
    #[pin]
    pub pinned: T,
    pub unpinned: u8,
}

#[moorage(PinnedDrop)]
pub struct Hooked {
    #[pin]
    pub value: u8,
}

#[pinned_drop]
impl PinnedDrop for Hooked {
    fn drop(self: Pin<&mut Self>) {
        let _ = self.project().value;
    }
}

pub fn touch(value: Pin<&mut Named<u8>>) -> u8 {
    *value.project().unpinned
}

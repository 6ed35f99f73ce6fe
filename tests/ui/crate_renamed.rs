// extern: pinproj
// edition:2015 2021
// A renamed runtime crate, and one reached through a facade module: the
// `crate = path` argument names it, as a path or as a string.
#![deny(warnings)]
#![allow(dead_code)]

// 2015 needs it to name the crate at all; 2021 takes it as well.
pub extern crate pinproj;

use std::pin::Pin;

mod facade {
    pub use pinproj as inner;
}

#[pinproj::moorage(crate = pinproj, project = RenamedProj)]
pub struct Renamed<T> {
    #[pin]
    pinned: T,
    other: u8,
}

#[pinproj::moorage(crate = ::pinproj, PinnedDrop)]
pub struct Hooked {
    #[pin]
    pinned: u8,
}

#[pinproj::pinned_drop(crate = pinproj)]
impl PinnedDrop for Hooked {
    fn drop(self: Pin<&mut Self>) {
        let _ = self.project().pinned;
    }
}

#[facade::inner::moorage(crate = "crate::facade::inner", project_replace = FacadeOwn)]
enum ThroughFacade<T> {
    A(#[pin] T),
    B,
}

pub fn touch(value: Pin<&mut Renamed<u8>>) -> u8 {
    let RenamedProj { pinned, other } = value.project();
    *pinned + *other
}

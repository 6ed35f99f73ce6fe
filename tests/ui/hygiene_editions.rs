// edition:2015 2018 2021 2024
// Every edition expands and compiles; `extern crate` is what 2015 needs.
#![deny(warnings)]
extern crate moorage;

use moorage::{moorage, pinned_drop};

#[moorage(project = Proj, project_replace = Own)]
pub struct Named<'a, T> {
    #[pin]
    pub pinned: T,
    pub unpinned: &'a u8,
}

#[moorage(project = EnumProj)]
pub enum Choice<T> {
    A(#[pin] T),
    B { value: u8 },
}

#[moorage(PinnedDrop)]
pub struct Hooked {
    #[pin]
    pub value: u8,
}

#[pinned_drop]
impl PinnedDrop for Hooked {
    fn drop(self: ::std::pin::Pin<&mut Self>) {
        let _ = self.project().value;
    }
}

pub fn touch<'a>(value: ::std::pin::Pin<&mut Named<'a, u8>>) -> u8 {
    match value.project() {
        Proj { pinned, unpinned } => *pinned + **unpinned,
    }
}

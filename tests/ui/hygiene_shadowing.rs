// The user's own `core`, `Pin`, `Option`, `PhantomData`, `Unpin` and
// `_moorage` capture nothing of the generated code.
#![deny(warnings)]
#![allow(dead_code, non_camel_case_types)]

use moorage::{moorage, pinned_drop};

mod core {}
mod _moorage {}
pub struct Pin;
pub struct Option;
pub struct PhantomData;
pub trait Unpin {}
pub struct PhantomPinned;
pub trait Drop {}

#[moorage(project = Proj, project_ref = ProjRef, project_replace = Own)]
pub struct Named<T> {
    #[pin]
    pub pinned: T,
    pub unpinned: u8,
}

#[moorage(project = EnumProj, project_replace = EnumOwn)]
pub enum Choice<T> {
    A(#[pin] T),
    B { value: u8 },
}

#[moorage(!Unpin)]
pub struct Never {
    #[pin]
    value: u8,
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

pub fn touch(value: ::std::pin::Pin<&mut Named<u8>>) -> u8 {
    *value.project().unpinned
}

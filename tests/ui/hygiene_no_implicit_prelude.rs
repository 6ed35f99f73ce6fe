// Generated code names nothing through the prelude.
#![no_implicit_prelude]
#![deny(warnings)]

#[::moorage::moorage(project = Proj, project_replace = Own)]
pub struct Named<T> {
    #[pin]
    pub pinned: T,
    pub unpinned: u8,
}

#[::moorage::moorage(project = EnumProj)]
pub enum Choice<T> {
    A(#[pin] T),
    B { value: u8 },
}

#[::moorage::moorage(PinnedDrop)]
pub struct Hooked {
    #[pin]
    pub value: u8,
}

#[::moorage::pinned_drop]
impl PinnedDrop for Hooked {
    fn drop(self: ::core::pin::Pin<&mut Self>) {
        let _ = self.project().value;
    }
}

pub fn touch(value: ::core::pin::Pin<&mut Named<u8>>) -> u8 {
    *value.project().unpinned
}

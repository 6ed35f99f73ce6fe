// An enum with every projection named: the projection enums stand before the
// wrapper constant; tuple, named, empty and unit variants.
#[moorage(project = EnumProj, project_ref = EnumProjRef, project_replace = EnumProjOwn)]
pub enum Enum<T, U> {
    Tuple(#[pin] T, U),
    Named {
        #[pin]
        pinned: T,
        unpinned: U,
    },
    Empty {},
    Unit,
}

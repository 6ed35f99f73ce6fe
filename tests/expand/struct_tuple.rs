// A tuple struct with every argument that fits it: the where clause goes
// after the fields, and the owned projection type is named, so it stands
// before the wrapper constant.
#[moorage(project = TupleProj, project_ref = TupleProjRef, project_replace = TupleProjOwn, UnsafeUnpin)]
struct Tuple<T, U>(#[pin] T, U)
where
    T: Copy;

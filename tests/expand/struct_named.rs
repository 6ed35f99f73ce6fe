// A named struct without arguments: both projection types inside the
// wrapper constant, the methods, the packed check, the Unpin items and the
// drop guard.
#[moorage]
struct Struct<T, U> {
    #[pin]
    pinned: T,
    unpinned: U,
}

// An enum without names: no projection enum, an empty implementation block,
// and the Unpin items over the pinned fields of every variant.
#[moorage(!Unpin)]
enum Enum<T> {
    A(#[pin] T, u8),
    B,
}

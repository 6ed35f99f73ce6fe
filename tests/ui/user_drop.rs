// A plain Drop could move a pinned field: it does not compile.
use moorage::moorage;

#[moorage]
struct Guarded<T> {
    #[pin]
    value: T,
}

impl<T> Drop for Guarded<T> {
    fn drop(&mut self) {}
}

// Unpin is moorage's to give: a hand-written one conflicts.
use moorage::moorage;

#[moorage]
struct Guarded<T> {
    #[pin]
    value: T,
}

impl<T> Unpin for Guarded<T> {}

//! A library built on the other major version of moorage (the `run` script
//! makes this crate depend on a re-versioned copy).

use std::pin::Pin;
use std::sync::atomic::{AtomicUsize, Ordering};

use moorage::{moorage, pinned_drop};

/// How many `Counter`s have run their drop hook.
pub static DROPPED: AtomicUsize = AtomicUsize::new(0);

/// Counts the polls of what it wraps.
#[moorage(PinnedDrop)]
pub struct Counter<T> {
    #[pin]
    inner: T,
    polls: u32,
}

#[pinned_drop]
impl<T> PinnedDrop for Counter<T> {
    fn drop(self: Pin<&mut Self>) {
        DROPPED.fetch_add(1, Ordering::SeqCst);
    }
}

impl<T> Counter<T> {
    /// Wraps `inner`.
    pub fn new(inner: T) -> Self {
        Self { inner, polls: 0 }
    }

    /// Counts one poll and hands out the pinned inner value.
    pub fn poll(self: Pin<&mut Self>) -> (Pin<&mut T>, u32) {
        let this = self.project();
        *this.polls += 1;
        (this.inner, *this.polls)
    }
}

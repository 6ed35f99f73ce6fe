//! A small program on moorage: a future adapter that counts how often it is
//! polled, driven by a minimal executor.
//!
//! `#[moorage]` hands the type through unchanged for now; the projection is
//! still written by hand, and `project()` will replace it once the generator
//! is in.

use std::future::Future;
use std::pin::Pin;
use std::task::{Context, Poll, RawWaker, RawWakerVTable, Waker};

use moorage::moorage;

/// Wraps a future and counts the polls it takes to finish.
#[moorage]
struct Counted<F> {
    inner: F,
    polls: u32,
}

impl<F: Future> Future for Counted<F> {
    type Output = (F::Output, u32);

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Self::Output> {
        // SAFETY: `inner` is never moved out of a pinned `Counted`, and
        // `Counted` has no `Drop` that could move it.
        let this = unsafe { self.get_unchecked_mut() };
        let inner = unsafe { Pin::new_unchecked(&mut this.inner) };
        this.polls += 1;
        match inner.poll(cx) {
            Poll::Ready(value) => Poll::Ready((value, this.polls)),
            Poll::Pending => Poll::Pending,
        }
    }
}

/// Ready after being polled `left + 1` times; wakes itself in between.
struct CountDown {
    left: u32,
}

impl Future for CountDown {
    type Output = &'static str;

    fn poll(mut self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Self::Output> {
        if self.left == 0 {
            return Poll::Ready("lift-off");
        }
        self.left -= 1;
        cx.waker().wake_by_ref();
        Poll::Pending
    }
}

/// Polls a future to completion on this thread.
fn block_on<F: Future>(future: F) -> F::Output {
    fn noop_raw_waker() -> RawWaker {
        const VTABLE: RawWakerVTable = RawWakerVTable::new(|_| noop_raw_waker(), |_| {}, |_| {}, |_| {});
        RawWaker::new(std::ptr::null(), &VTABLE)
    }
    // SAFETY: the vtable's functions do nothing and ignore the data pointer.
    let waker = unsafe { Waker::from_raw(noop_raw_waker()) };
    let mut cx = Context::from_waker(&waker);
    let mut future = std::pin::pin!(future);
    loop {
        if let Poll::Ready(value) = future.as_mut().poll(&mut cx) {
            return value;
        }
    }
}

fn main() {
    let (message, polls) = block_on(Counted { inner: CountDown { left: 3 }, polls: 0 });
    println!("{message} after {polls} polls");
    assert_eq!((message, polls), ("lift-off", 4));
}

//! Streams: values that arrive one at a time.
//!
//! `Then` runs a future for every item of a stream and yields the futures'
//! outputs in order. Its state is an enum (waiting for an item, running a
//! future, finished) driven through a named projection enum; the future it
//! runs is pinned inside that enum.

use std::future::Future;
use std::mem;
use std::pin::Pin;
use std::task::{Context, Poll};
use std::time::Duration;

use moorage::moorage;

use crate::timer::{sleep, Sleep};

/// The value of a ready poll; returns from the caller if pending. As
/// `std::task::ready!`, which needs Rust 1.64.
macro_rules! ready {
    ($poll:expr) => {
        match $poll {
            Poll::Ready(value) => value,
            Poll::Pending => return Poll::Pending,
        }
    };
}

/// An asynchronous iterator.
pub trait Stream {
    /// What the stream yields.
    type Item;

    /// The next item, `None` once the stream is over, or `Pending` with the
    /// task woken when there is more to see.
    fn poll_next(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Option<Self::Item>>;
}

/// Adapters for every stream.
pub trait StreamExt: Stream + Sized {
    /// Runs `f(item)` to completion for each item; yields the outputs.
    fn then<F, Fut>(self, f: F) -> Then<Self, F, Fut>
    where
        F: FnMut(Self::Item) -> Fut,
        Fut: Future,
    {
        Then {
            stream: self,
            f,
            step: Step::Waiting,
        }
    }

    /// A future of all the items, in order.
    fn collect(self) -> Collect<Self> {
        Collect {
            stream: self,
            items: Vec::new(),
        }
    }
}

impl<S: Stream> StreamExt for S {}

/// Yields `1..=count`, one item every `period`.
pub struct Ticks {
    next: u32,
    count: u32,
    period: Duration,
    sleep: Sleep,
}

/// A stream of `count` ticks, `period` apart.
pub const fn ticks(count: u32, period: Duration) -> Ticks {
    Ticks {
        next: 1,
        count,
        period,
        sleep: sleep(period),
    }
}

impl Stream for Ticks {
    type Item = u32;

    fn poll_next(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Option<u32>> {
        // Nothing in `Ticks` is pinned: it is `Unpin`.
        let this = self.get_mut();
        if this.next > this.count {
            return Poll::Ready(None);
        }
        ready!(Pin::new(&mut this.sleep).poll(cx));
        this.sleep = sleep(this.period);
        this.next += 1;
        Poll::Ready(Some(this.next - 1))
    }
}

/// Where a `Then` is.
#[moorage(project = StepProj)]
enum Step<Fut> {
    /// Waiting for the next item of the stream.
    Waiting,
    /// Running the future made from the last item.
    Running(#[pin] Fut),
    /// The stream is over.
    Finished,
}

/// The stream returned by [`StreamExt::then`].
#[moorage]
pub struct Then<S, F, Fut> {
    #[pin]
    stream: S,
    f: F,
    #[pin]
    step: Step<Fut>,
}

impl<S, F, Fut> Stream for Then<S, F, Fut>
where
    S: Stream,
    F: FnMut(S::Item) -> Fut,
    Fut: Future,
{
    type Item = Fut::Output;

    fn poll_next(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Option<Fut::Output>> {
        let mut this = self.project();
        loop {
            match this.step.as_mut().project() {
                StepProj::Waiting => match ready!(this.stream.as_mut().poll_next(cx)) {
                    // The new future is written in place; it is pinned
                    // from its first poll on.
                    Some(item) => this.step.set(Step::Running((this.f)(item))),
                    None => this.step.set(Step::Finished),
                },
                StepProj::Running(future) => {
                    let output = ready!(future.poll(cx));
                    // Drops the finished future where it stands.
                    this.step.set(Step::Waiting);
                    return Poll::Ready(Some(output));
                }
                StepProj::Finished => return Poll::Ready(None),
            }
        }
    }
}

/// The future returned by [`StreamExt::collect`].
#[moorage]
pub struct Collect<S: Stream> {
    #[pin]
    stream: S,
    items: Vec<S::Item>,
}

impl<S: Stream> Future for Collect<S> {
    type Output = Vec<S::Item>;

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Vec<S::Item>> {
        let mut this = self.project();
        while let Some(item) = ready!(this.stream.as_mut().poll_next(cx)) {
            this.items.push(item);
        }
        Poll::Ready(mem::take(this.items))
    }
}

//! Waiting for two futures at once.
//!
//! `Join` holds each future in a `MaybeDone`, an enum that is first the
//! future, then its output, then empty once the output was taken. Polling
//! goes through a named projection enum, taking the output through
//! `project_replace`, and progress reports read the state through
//! `project_ref` from a `Pin<&Self>`. `Counted`, which wraps any future,
//! counts its polls and shows the future to a report while it is pending.

use std::future::Future;
use std::pin::Pin;
use std::task::{Context, Poll};

use moorage::moorage;

/// A future, then its output, then nothing once the output was taken.
#[moorage(
    project = MaybeDoneProj,
    project_ref = MaybeDoneRef,
    project_replace = MaybeDoneOwn
)]
pub enum MaybeDone<F: Future> {
    Running(#[pin] F),
    Done(F::Output),
    Taken,
}

impl<F: Future> MaybeDone<F> {
    /// The output, once done; the value is left empty.
    fn take_output(self: Pin<&mut Self>) -> Option<F::Output> {
        if !matches!(*self, Self::Done(_)) {
            return None;
        }
        match self.project_replace(Self::Taken) {
            MaybeDoneOwn::Done(output) => Some(output),
            MaybeDoneOwn::Running(_) | MaybeDoneOwn::Taken => None,
        }
    }

    /// Where the future is, in a word.
    fn state(self: Pin<&Self>) -> &'static str {
        match self.project_ref() {
            MaybeDoneRef::Running(_) => "running",
            MaybeDoneRef::Done(_) => "done",
            MaybeDoneRef::Taken => "taken",
        }
    }
}

impl<F: Future> Future for MaybeDone<F> {
    type Output = ();

    fn poll(mut self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<()> {
        let output = match self.as_mut().project() {
            MaybeDoneProj::Running(future) => match future.poll(cx) {
                Poll::Ready(output) => output,
                Poll::Pending => return Poll::Pending,
            },
            MaybeDoneProj::Done(_) | MaybeDoneProj::Taken => return Poll::Ready(()),
        };
        // Replacing the value drops the finished future where it stands.
        self.set(Self::Done(output));
        Poll::Ready(())
    }
}

/// Both outputs, once both futures are done.
#[moorage]
pub struct Join<A: Future, B: Future> {
    #[pin]
    first: MaybeDone<A>,
    #[pin]
    second: MaybeDone<B>,
}

/// Polls `first` and `second` together; completes with both outputs.
pub const fn join<A: Future, B: Future>(first: A, second: B) -> Join<A, B> {
    Join {
        first: MaybeDone::Running(first),
        second: MaybeDone::Running(second),
    }
}

impl<A: Future, B: Future> Join<A, B> {
    /// The state of both futures, for a progress report.
    pub fn progress(self: Pin<&Self>) -> String {
        // `project_ref` gives `Pin<&MaybeDone<_>>`, which `state` needs.
        let this = self.project_ref();
        format!(
            "first {}, second {}",
            this.first.state(),
            this.second.state()
        )
    }
}

impl<A: Future, B: Future> Future for Join<A, B> {
    type Output = (A::Output, B::Output);

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Self::Output> {
        let mut this = self.project();
        let first_ready = this.first.as_mut().poll(cx).is_ready();
        let second_ready = this.second.as_mut().poll(cx).is_ready();
        if !(first_ready && second_ready) {
            return Poll::Pending;
        }
        match (this.first.take_output(), this.second.take_output()) {
            (Some(first), Some(second)) => Poll::Ready((first, second)),
            _ => panic!("`Join` polled after completion"),
        }
    }
}

/// Counts the polls of the future it wraps and reports on the pending ones.
#[moorage]
pub struct Counted<F> {
    #[pin]
    inner: F,
    polls: u32,
    report: fn(u32, Pin<&F>),
}

impl<F> Counted<F> {
    /// Wraps `inner`; `report` sees the poll count and the future after
    /// every poll that leaves it pending.
    pub const fn new(inner: F, report: fn(u32, Pin<&F>)) -> Self {
        Self {
            inner,
            polls: 0,
            report,
        }
    }
}

impl<F: Future> Future for Counted<F> {
    type Output = (F::Output, u32);

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Self::Output> {
        let mut this = self.project();
        *this.polls += 1;
        match this.inner.as_mut().poll(cx) {
            Poll::Ready(output) => Poll::Ready((output, *this.polls)),
            Poll::Pending => {
                (this.report)(*this.polls, this.inner.as_ref());
                Poll::Pending
            }
        }
    }
}

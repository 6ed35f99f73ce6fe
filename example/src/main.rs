//! A small program on moorage.
//!
//! - `Join` polls two futures to completion, each held in a `MaybeDone`
//!   whose output is taken out with `project_replace`, through a named
//!   projection enum.
//! - `Counted` counts the polls of the future it wraps.
//! - `List` links pinned entries in place, without allocating; an entry
//!   unlinks itself in its `#[pinned_drop]` hook.
//!
//! A minimal executor drives the futures.

use std::future::Future;
use std::pin::{pin, Pin};
use std::task::{Context, Poll, RawWaker, RawWakerVTable, Waker};

use moorage::moorage;

/// A future, then its output, then nothing once the output was taken.
#[moorage(project = MaybeDoneProj, project_replace = MaybeDoneOwn)]
enum MaybeDone<F: Future> {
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
struct Join<A: Future, B: Future> {
    #[pin]
    first: MaybeDone<A>,
    #[pin]
    second: MaybeDone<B>,
}

fn join<A: Future, B: Future>(first: A, second: B) -> Join<A, B> {
    Join {
        first: MaybeDone::Running(first),
        second: MaybeDone::Running(second),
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

/// Counts the polls of the future it wraps.
#[moorage]
struct Counted<F> {
    #[pin]
    inner: F,
    polls: u32,
}

impl<F: Future> Future for Counted<F> {
    type Output = (F::Output, u32);

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Self::Output> {
        let this = self.project();
        *this.polls += 1;
        match this.inner.poll(cx) {
            Poll::Ready(output) => Poll::Ready((output, *this.polls)),
            Poll::Pending => Poll::Pending,
        }
    }
}

/// Ready after `left` more polls, waking itself in between.
struct Countdown {
    left: u32,
    output: &'static str,
}

impl Future for Countdown {
    type Output = &'static str;

    fn poll(mut self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<&'static str> {
        if self.left == 0 {
            return Poll::Ready(self.output);
        }
        self.left -= 1;
        cx.waker().wake_by_ref();
        Poll::Pending
    }
}

/// Polls a future to completion on this thread.
fn block_on<F: Future>(future: F) -> F::Output {
    fn noop_raw_waker() -> RawWaker {
        const VTABLE: RawWakerVTable =
            RawWakerVTable::new(|_| noop_raw_waker(), |_| {}, |_| {}, |_| {});
        RawWaker::new(std::ptr::null(), &VTABLE)
    }
    // SAFETY: the vtable's functions do nothing and never read the data
    // pointer.
    let waker = unsafe { Waker::from_raw(noop_raw_waker()) };
    let mut cx = Context::from_waker(&waker);
    let mut future = pin!(future);
    loop {
        if let Poll::Ready(output) = future.as_mut().poll(&mut cx) {
            return output;
        }
    }
}

mod intrusive {
    //! A list that links pinned entries where they stand.

    use std::cell::Cell;
    use std::marker::PhantomPinned;
    use std::pin::Pin;
    use std::ptr::NonNull;

    use moorage::{moorage, pinned_drop};

    /// The heads of a list of entries.
    #[derive(Default)]
    pub struct List {
        head: Cell<Option<NonNull<Links>>>,
    }

    /// What the list points at: it may not move while linked.
    struct Links {
        label: &'static str,
        prev: Cell<Option<NonNull<Links>>>,
        next: Cell<Option<NonNull<Links>>>,
        _pinned: PhantomPinned,
    }

    /// An entry of a list: linked once pinned, unlinked as it drops.
    #[moorage(PinnedDrop)]
    pub struct Entry<'list> {
        #[pin]
        links: Links,
        list: &'list List,
        linked: bool,
    }

    impl<'list> Entry<'list> {
        pub const fn new(list: &'list List, label: &'static str) -> Self {
            let links = Links {
                label,
                prev: Cell::new(None),
                next: Cell::new(None),
                _pinned: PhantomPinned,
            };
            Self {
                links,
                list,
                linked: false,
            }
        }

        /// Links the entry at the front of its list.
        pub fn link(self: Pin<&mut Self>) {
            let this = self.project();
            if *this.linked {
                return;
            }
            let links: &Links = this.links.into_ref().get_ref();
            let node = NonNull::from(links);
            let head = this.list.head.replace(Some(node));
            links.next.set(head);
            if let Some(head) = head {
                // SAFETY: linked entries are pinned and unlink themselves
                // before they go, so every pointer in the list is live.
                unsafe { head.as_ref() }.prev.set(Some(node));
            }
            *this.linked = true;
        }
    }

    #[pinned_drop]
    impl PinnedDrop for Entry<'_> {
        fn drop(self: Pin<&mut Self>) {
            let this = self.project();
            if !*this.linked {
                return;
            }
            let (prev, next) = (this.links.prev.get(), this.links.next.get());
            match prev {
                // SAFETY: as in `link`, the neighbours are live entries.
                Some(prev) => unsafe { prev.as_ref() }.next.set(next),
                None => this.list.head.set(next),
            }
            if let Some(next) = next {
                // SAFETY: as above.
                unsafe { next.as_ref() }.prev.set(prev);
            }
        }
    }

    impl List {
        /// The labels of the linked entries, front first.
        pub fn labels(&self) -> Vec<&'static str> {
            let mut labels = Vec::new();
            let mut current = self.head.get();
            while let Some(node) = current {
                // SAFETY: as in `Entry::link`.
                let links = unsafe { node.as_ref() };
                labels.push(links.label);
                current = links.next.get();
            }
            labels
        }
    }
}

fn main() {
    let ((first, second), polls) = block_on(Counted {
        inner: join(
            Countdown {
                left: 2,
                output: "first",
            },
            Countdown {
                left: 5,
                output: "second",
            },
        ),
        polls: 0,
    });
    println!("joined {first:?} and {second:?} after {polls} polls");
    assert_eq!((first, second, polls), ("first", "second", 6));

    let list = intrusive::List::default();
    let mut a = pin!(intrusive::Entry::new(&list, "a"));
    a.as_mut().link();
    {
        let mut b = pin!(intrusive::Entry::new(&list, "b"));
        b.as_mut().link();
        let mut c = pin!(intrusive::Entry::new(&list, "c"));
        c.as_mut().link();
        println!("linked: {:?}", list.labels());
        assert_eq!(list.labels(), ["c", "b", "a"]);
    }
    println!("after b and c dropped: {:?}", list.labels());
    assert_eq!(list.labels(), ["a"]);
}

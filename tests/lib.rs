//! Helpers shared by the integration tests.

/// The Rust examples of the READMEs, compiled and run as doc tests.
#[cfg(doctest)]
#[doc = include_str!("../README.md")]
#[doc = include_str!("../moorage/README.md")]
pub struct ReadmeExamples;

use std::cell::RefCell;
use std::future::Future;
use std::marker::PhantomData;
use std::rc::Rc;
use std::task::{Context, Poll, RawWaker, RawWakerVTable, Waker};

/// Names of dropped values, in the order they dropped.
#[derive(Clone, Default)]
pub struct DropLog(Rc<RefCell<Vec<String>>>);

impl DropLog {
    /// Everything logged so far, and a fresh start.
    pub fn take(&self) -> Vec<String> {
        std::mem::take(&mut self.0.borrow_mut())
    }

    /// Records `event`.
    pub fn push(&self, event: impl Into<String>) {
        self.0.borrow_mut().push(event.into());
    }
}

/// Logs its name when dropped, and then panics if asked to.
pub struct Logged {
    /// The name logged on drop.
    pub name: String,
    log: DropLog,
    panics: bool,
}

impl Logged {
    /// A value that logs `name` into `log` when dropped.
    pub fn new(log: &DropLog, name: &str) -> Self {
        Self {
            name: name.to_string(),
            log: log.clone(),
            panics: false,
        }
    }

    /// The log it writes to.
    pub const fn log(&self) -> &DropLog {
        &self.log
    }

    /// The same value, whose drop panics after logging when `panics` holds.
    #[must_use]
    pub fn panicking(mut self, panics: bool) -> Self {
        self.panics = panics;
        self
    }
}

impl Drop for Logged {
    fn drop(&mut self) {
        self.log.push(self.name.clone());
        assert!(!self.panics, "dropping {} panics", self.name);
    }
}

/// Polls a future to completion on this thread; returns its output and how
/// many polls it took.
pub fn block_on<F: Future>(future: F) -> (F::Output, u32) {
    fn raw_waker() -> RawWaker {
        const VTABLE: RawWakerVTable = RawWakerVTable::new(|_| raw_waker(), |_| {}, |_| {}, |_| {});
        RawWaker::new(std::ptr::null(), &VTABLE)
    }
    // SAFETY: the vtable's functions do nothing and never read the data
    // pointer.
    let waker = unsafe { Waker::from_raw(raw_waker()) };
    let mut cx = Context::from_waker(&waker);
    let mut future = Box::pin(future);
    let mut polls = 0;
    loop {
        polls += 1;
        if let Poll::Ready(output) = future.as_mut().poll(&mut cx) {
            return (output, polls);
        }
    }
}

/// Answers whether `T` is `Unpin`: an inherent method that applies only to
/// `Unpin` types takes precedence over the trait method that applies to all.
#[doc(hidden)]
pub struct UnpinProbe<T: ?Sized>(pub PhantomData<T>);

impl<T: ?Sized + Unpin> UnpinProbe<T> {
    /// `T` is `Unpin`.
    pub const fn is_unpin(&self) -> bool {
        true
    }
}

/// The fallback for types that are not `Unpin`.
pub trait NotUnpin {
    /// `T` is not `Unpin`.
    fn is_unpin(&self) -> bool {
        false
    }
}

impl<T: ?Sized> NotUnpin for UnpinProbe<T> {}

/// Whether a type is `Unpin`, decided at compile time.
#[macro_export]
macro_rules! is_unpin {
    ($ty:ty) => {{
        #[allow(unused_imports)]
        use $crate::NotUnpin as _;
        $crate::UnpinProbe::<$ty>(::std::marker::PhantomData).is_unpin()
    }};
}

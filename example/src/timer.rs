//! A timer future, so that `Pending` means something.
//!
//! The first poll of a `Sleep` starts a thread that waits out the duration
//! and then wakes the task; until then the executor sleeps too.

use std::future::Future;
use std::pin::Pin;
use std::sync::{Arc, Mutex, PoisonError};
use std::task::{Context, Poll, Waker};
use std::thread;
use std::time::{Duration, Instant};

/// What the timer thread and the future share.
struct Shared {
    fired: bool,
    waker: Option<Waker>,
}

/// Completes once `duration` has passed since its first poll.
pub struct Sleep {
    duration: Duration,
    shared: Option<Arc<Mutex<Shared>>>,
}

/// A future that completes after `duration`.
pub const fn sleep(duration: Duration) -> Sleep {
    Sleep {
        duration,
        shared: None,
    }
}

impl Future for Sleep {
    type Output = ();

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<()> {
        // `Sleep` holds nothing that cares about its address: it is `Unpin`,
        // so it can be reached mutably without projection.
        let this = self.get_mut();
        let shared = match &this.shared {
            Some(shared) => shared,
            None => {
                let shared = Arc::new(Mutex::new(Shared {
                    fired: false,
                    waker: Some(cx.waker().clone()),
                }));
                let deadline = Instant::now() + this.duration;
                let timer = Arc::clone(&shared);
                thread::spawn(move || {
                    thread::sleep(deadline.saturating_duration_since(Instant::now()));
                    let mut state = timer.lock().unwrap_or_else(PoisonError::into_inner);
                    state.fired = true;
                    if let Some(waker) = state.waker.take() {
                        waker.wake();
                    }
                });
                this.shared = Some(shared);
                return Poll::Pending;
            }
        };
        let mut state = shared.lock().unwrap_or_else(PoisonError::into_inner);
        if state.fired {
            return Poll::Ready(());
        }
        // The task may have moved to another waker since the last poll.
        match &mut state.waker {
            Some(waker) => waker.clone_from(cx.waker()),
            None => state.waker = Some(cx.waker().clone()),
        }
        Poll::Pending
    }
}

//! Drop hooks written with #[pinned_drop].

use std::fmt::Debug;
use std::marker::PhantomPinned;
use std::pin::Pin;

use moorage::{moorage, pinned_drop};
use moorage_tests::{DropLog, Logged};

/// Needs to be pinned to be told it is going away.
struct Registration {
    log: DropLog,
    _pinned: PhantomPinned,
}

impl Registration {
    fn unregister(self: Pin<&mut Self>, who: &str) {
        self.log.push(format!("unregister {who}"));
    }
}

#[moorage(PinnedDrop)]
struct Node {
    #[pin]
    registration: Registration,
    name: Logged,
}

#[pinned_drop]
impl PinnedDrop for Node {
    fn drop(self: Pin<&mut Self>) {
        let this = self.project();
        let who = this.name.name.clone();
        this.registration.unregister(&who);
    }
}

#[test]
fn the_hook_runs_once_with_its_fields_pinned_before_they_drop() {
    let log = DropLog::default();
    let node = Box::pin(Node {
        registration: Registration {
            log: log.clone(),
            _pinned: PhantomPinned,
        },
        name: Logged::new(&log, "name"),
    });
    drop(node);
    assert_eq!(log.take(), ["unregister name", "name"]);
}

#[moorage(PinnedDrop)]
struct Generic<T, U: Clone + Into<DropLog>>
where
    T: Debug,
{
    #[pin]
    value: T,
    log: U,
}

#[pinned_drop]
impl<T, U: Clone + Into<DropLog>> PinnedDrop for Generic<T, U>
where
    T: Debug,
{
    fn drop(mut self: Pin<&mut Self>) {
        // `self` inside macros, a local macro, and `Self` in the body.
        macro_rules! record {
            ($what:expr) => {
                self.log.clone().into().push($what)
            };
        }
        let described = format!("{:?}", self.as_mut().project().value);
        record!(described);
        let _same: Option<&Self> = None;
        record!(format!("{}", Self::KIND));
    }
}

impl<T: Debug, U: Clone + Into<DropLog>> Generic<T, U> {
    const KIND: &'static str = "generic";
}

#[test]
fn hooks_of_generic_types_see_self_through_macros() {
    let log = DropLog::default();
    drop(Generic {
        value: [1, 2],
        log: log.clone(),
    });
    assert_eq!(log.take(), ["[1, 2]", "generic"]);
}

#[moorage(PinnedDrop, project = ChoiceProj)]
enum Choice {
    Logged(#[pin] Logged),
    Quiet,
}

#[pinned_drop]
impl PinnedDrop for Choice {
    fn drop(self: Pin<&mut Self>) {
        if let ChoiceProj::Logged(logged) = self.project() {
            logged.log_note("hook");
        }
    }
}

trait LogNote {
    fn log_note(&self, note: &str);
}

impl LogNote for Logged {
    fn log_note(&self, note: &str) {
        self.log().push(format!("{note} before {}", self.name));
    }
}

#[test]
fn enums_have_hooks_too() {
    let log = DropLog::default();
    drop(Choice::Logged(Logged::new(&log, "variant")));
    drop(Choice::Quiet);
    assert_eq!(log.take(), ["hook before variant", "variant"]);
}

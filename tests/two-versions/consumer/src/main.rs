//! Uses two major versions of moorage in one program: its own types through
//! one (`moorage`), a library's through the other (`helper`, built on
//! `moorage_next`). Both proc-macro crates, each with its own copy of the C++
//! core, are built in one dependency graph, and both expand code in this
//! crate's compilation.

use std::marker::PhantomPinned;
use std::pin::pin;
use std::sync::atomic::Ordering;

/// Projected by this version's macros.
#[moorage::moorage]
struct Here<T> {
    #[pin]
    pinned: T,
    seen: u32,
}

/// Expanded by the other version's macros. The generated code names its
/// runtime as `::moorage`, which here is the first version: the two agree,
/// and the point is that both macro libraries run in one compiler.
#[moorage_next::moorage]
struct There {
    #[pin]
    pinned: PhantomPinned,
    seen: u32,
}

/// The other version's runtime trait, named directly.
struct Manual;
// SAFETY: `Manual` has no pinned fields.
unsafe impl moorage_next::UnsafeUnpin for Manual {}

fn main() {
    let mut here = pin!(Here {
        pinned: PhantomPinned,
        seen: 0
    });
    *here.as_mut().project().seen += 1;
    let mut there = pin!(There {
        pinned: PhantomPinned,
        seen: 0
    });
    *there.as_mut().project().seen += 2;
    let _ = Manual;

    let mut counter = Box::pin(helper::Counter::new(here.as_mut().project().pinned));
    counter.as_mut().poll();
    let (_, polls) = counter.as_mut().poll();
    drop(counter);

    let here_seen = here.as_ref().project_ref().seen;
    let there_seen = there.as_ref().project_ref().seen;
    let dropped = helper::DROPPED.load(Ordering::SeqCst);
    println!("here {here_seen}, there {there_seen}, polls {polls}, dropped {dropped}");
}

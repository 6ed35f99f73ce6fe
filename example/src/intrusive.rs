//! A list that links pinned entries where they stand, without allocating.
//!
//! The list points at the links inside each entry, so they must not move
//! while linked: they hold a `PhantomPinned` and are a `#[pin]` field. An
//! entry unlinks itself in its `#[pinned_drop]` hook, so the list never
//! points at an entry that is gone.

use std::cell::Cell;
use std::marker::PhantomPinned;
use std::pin::Pin;
use std::ptr::NonNull;

use moorage::{moorage, pinned_drop};

/// The head of a list of entries.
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

// Every kind of macro_rules! fragment, in every place of an item that
// takes one; all of it must build.
#![deny(warnings)]
#![allow(dead_code)]

use std::pin::Pin;

use moorage::{moorage, pinned_drop};

macro_rules! with_meta {
    ($repr:meta, $attr:meta) => {
        #[moorage]
        #[repr($repr)]
        #[$attr]
        struct WithMeta {
            #[pin]
            field: u8,
        }
    };
}
with_meta!(C, derive(Clone));

macro_rules! with_parts {
    ($vis:vis, $field_vis:vis, $name:ident, $proj:ident, $lt:lifetime, $t:ident, $ty:ty,
     $bound:path, $len:literal, $expr:expr, $($tt:tt)*) => {
        #[moorage(project = $proj, project_replace)]
        $vis struct $name<$lt, $t: $bound, const N: usize = $len, U = $ty>
        where
            $t: $bound,
        {
            #[pin]
            $field_vis pinned: &$lt $t,
            array: [u8; $expr],
            other: U,
            $($tt)*
        }
    };
}
with_parts!(pub, pub(crate), WithParts, WithPartsProj, 'a, T, Option<u8>, Clone, 2, 1 + 1,
            tail: u16);
with_parts!(, , Private, PrivateProj, 'b, X, (), Copy, 3, 4, );

macro_rules! with_item {
    ($item:item) => {
        #[moorage(project = ItemProj)]
        $item
    };
}
with_item!(
    enum FromItem<T> {
        A(#[pin] T),
        B,
    }
);

#[moorage(PinnedDrop)]
struct Hooked {
    #[pin]
    field: u8,
}

macro_rules! hook {
    ($trait_path:path, $body:block) => {
        #[pinned_drop]
        impl $trait_path for Hooked {
            fn drop(self: Pin<&mut Self>) $body
        }
    };
}
// The body comes from the call site, so its own `self` could not reach
// the method's receiver, as in any macro: it leaves `self` alone.
hook!(PinnedDrop, {
    let _ = Self::touched();
});

impl Hooked {
    const fn touched() -> u8 {
        0
    }
}

#[moorage(PinnedDrop)]
struct Hooked2<T> {
    #[pin]
    field: T,
}

macro_rules! hook2 {
    ($stmt:stmt, $pat:pat, $param:pat_param, $e:expr, $t:ty) => {
        #[pinned_drop]
        impl<T> PinnedDrop for Hooked2<T> {
            fn drop(self: Pin<&mut Self>) {
                $stmt
                let $pat = $e;
                let check = |$param: u8| -> $t { Self::helper(0) };
                let _ = (check(0), self.project().field);
            }
        }
        impl<T> Hooked2<T> {
            fn helper(x: u8) -> u8 {
                x
            }
        }
    };
}
hook2!(let _unused = 1, (_, _), _, (1_u8, 2_u8), u8);

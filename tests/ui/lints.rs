// clippy
// Generated code is lint-free under the strictest settings a user may pick:
// warnings denied, rustc's allow-by-default lints and clippy's pedantic and
// nursery groups on. An empty expected output: not a word.
#![deny(warnings, clippy::pedantic, clippy::nursery)]
#![deny(
    absolute_paths_not_starting_with_crate,
    deprecated_in_future,
    elided_lifetimes_in_paths,
    explicit_outlives_requirements,
    ffi_unwind_calls,
    keyword_idents_2018,
    keyword_idents_2024,
    let_underscore_drop,
    macro_use_extern_crate,
    meta_variable_misuse,
    missing_copy_implementations,
    missing_debug_implementations,
    missing_docs,
    private_bounds,
    private_interfaces,
    redundant_imports,
    redundant_lifetimes,
    rust_2018_idioms,
    single_use_lifetimes,
    trivial_casts,
    trivial_numeric_casts,
    unit_bindings,
    unnameable_types,
    unreachable_pub,
    unsafe_op_in_unsafe_fn,
    unused_extern_crates,
    unused_import_braces,
    unused_lifetimes,
    unused_macro_rules,
    unused_qualifications,
    unused_results,
    variant_size_differences
)]
//! Lint check.

use core::marker::PhantomPinned;
use core::pin::Pin;

use moorage::{moorage, pinned_drop};

/// Every argument and shape, public and private.
#[derive(Debug)]
#[moorage(project = StructProj, project_ref = StructProjRef, project_replace = StructProjOwn)]
pub struct Struct<'a, T, const N: usize = 2>
where
    T: Copy,
{
    /// Pinned.
    #[pin]
    pub pinned: [T; N],
    /// Not pinned.
    pub unpinned: &'a u8,
}

/// A tuple struct.
#[derive(Debug)]
#[moorage(project_replace)]
pub struct Tuple<T>(#[pin] pub T, pub u8);

/// A private struct.
#[derive(Debug)]
#[moorage]
struct Private {
    #[pin]
    pinned: PhantomPinned,
    unpinned: u8,
}

/// A private type, pinned in a public struct: the `Unpin` impl's bound
/// names it.
#[derive(Debug)]
struct Hidden(PhantomPinned);

/// A public struct with a private pinned field type.
#[derive(Debug)]
#[moorage(project = PublicProj)]
pub struct Public {
    #[pin]
    hidden: Hidden,
}

/// An enum, all names given.
#[derive(Debug)]
#[moorage(project = EnumProj, project_ref = EnumProjRef, project_replace = EnumProjOwn)]
pub enum Enum<T> {
    /// Tuple.
    Tuple(#[pin] T, u8),
    /// Named.
    Named {
        /// Pinned.
        #[pin]
        pinned: T,
        /// Not pinned.
        unpinned: u8,
    },
    /// Unit.
    Unit,
}

/// An enum without names.
#[derive(Debug, Clone, Copy)]
#[moorage]
pub enum Unnamed {
    /// One.
    One(#[pin] u8),
}

/// Never `Unpin`.
#[derive(Debug, Clone, Copy)]
#[moorage(!Unpin)]
pub struct NotUnpin {
    #[pin]
    value: u8,
}

/// `Unpin` by hand.
#[derive(Debug)]
#[moorage(UnsafeUnpin)]
pub struct ByHand<T> {
    #[pin]
    value: T,
}

// SAFETY: `T: Unpin` leaves nothing pinned to mind a move.
unsafe impl<T: Unpin> moorage::UnsafeUnpin for ByHand<T> {}

/// With a drop hook.
#[derive(Debug)]
#[moorage(PinnedDrop)]
pub struct Hooked<T: Copy> {
    #[pin]
    value: T,
}

#[pinned_drop]
impl<T: Copy> PinnedDrop for Hooked<T> {
    fn drop(self: Pin<&mut Self>) {
        let _value: T = *self.project().value;
    }
}

/// Uses the projections so that nothing is dead.
#[must_use]
pub fn use_all(
    plain: Pin<&mut Struct<'_, u8>>,
    tuple: Pin<&mut Tuple<u8>>,
    choice: Pin<&mut Enum<u8>>,
    never: Pin<&mut NotUnpin>,
    by_hand: Pin<&mut ByHand<u8>>,
    hooked: Pin<&mut Hooked<u8>>,
) -> u8 {
    let mut public = core::pin::pin!(Public { hidden: Hidden(PhantomPinned) });
    let _: Pin<&mut Hidden> = public.as_mut().project().hidden;
    let mut private = core::pin::pin!(Private { pinned: PhantomPinned, unpinned: 1 });
    let projected = private.as_mut().project();
    let pinned: Pin<&mut PhantomPinned> = projected.pinned;
    let also_pinned: &PhantomPinned = &pinned;
    let sum = *projected.unpinned
        + *tuple.project().1
        + *never.project().value
        + *by_hand.project().value
        + *hooked.project().value;
    let chosen = match choice.project() {
        EnumProj::Tuple(first, second) => *first + *second,
        EnumProj::Named { pinned, unpinned } => *pinned + *unpinned,
        EnumProj::Unit => 0,
    };
    sum + chosen + plain.into_ref().project_ref().pinned[0] + u8::from(*also_pinned == PhantomPinned)
}

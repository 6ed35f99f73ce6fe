//! The procedural macros of [moorage](https://docs.rs/moorage): safe pin
//! projection.
//!
//! Use them through the `moorage` crate, which re-exports them and holds
//! the items the generated code names. All the work happens in a C++ core;
//! this crate registers the macros and carries tokens across (see `bridge`).

mod bridge;

use proc_macro::TokenStream;

/// Generates pin projections for a struct or enum. See the `moorage` crate.
#[proc_macro_attribute]
pub fn moorage(args: TokenStream, input: TokenStream) -> TokenStream {
    bridge::expand(bridge::Entry::Moorage, vec![args, input])
}

/// Turns an `impl PinnedDrop for T` block into the drop hook of a type
/// declared with `#[moorage(PinnedDrop)]`. See the `moorage` crate.
#[proc_macro_attribute]
pub fn pinned_drop(args: TokenStream, input: TokenStream) -> TokenStream {
    bridge::expand(bridge::Entry::PinnedDrop, vec![args, input])
}

/// The generator behind `#[moorage]`, which attaches it. Not for direct use.
#[doc(hidden)]
#[proc_macro_derive(__MoorageInternalDerive, attributes(pin))]
pub fn __moorage_internal_derive(input: TokenStream) -> TokenStream {
    bridge::expand(bridge::Entry::Derive, vec![input])
}

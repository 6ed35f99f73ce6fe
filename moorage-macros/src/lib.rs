//! The procedural macros of [moorage](https://docs.rs/moorage): safe pin
//! projection.
//!
//! Use them through the `moorage` crate, which re-exports them and holds
//! the items the generated code names. All the work happens in a C++ core,
//! which the build script compiles; this crate registers the macros, and
//! the `moorage-bridge` crate carries tokens across.

#![deny(unsafe_op_in_unsafe_fn)]
#![warn(missing_docs)]

use moorage_bridge::{Buffer, Core, Entry};
use proc_macro::TokenStream;

extern "C" {
    fn moorage_expand(
        entry: u32,
        request: *const u8,
        request_len: usize,
        response: *mut Buffer,
    ) -> i32;
    fn moorage_free(data: *mut u8, len: usize);
}

/// The core, as linked into this crate by the build script.
// SAFETY: these are the core's own two functions, which keep the contract
// of `core/lib/entry.h`.
const CORE: Core = unsafe { Core::new(moorage_expand, moorage_free) };

/// Generates pin projections for a struct or enum. See the `moorage` crate.
#[proc_macro_attribute]
pub fn moorage(args: TokenStream, input: TokenStream) -> TokenStream {
    moorage_bridge::expand(&CORE, Entry::Moorage, vec![args, input])
}

/// Turns an `impl PinnedDrop for T` block into the drop hook of a type
/// declared with `#[moorage(PinnedDrop)]`. See the `moorage` crate.
#[proc_macro_attribute]
pub fn pinned_drop(args: TokenStream, input: TokenStream) -> TokenStream {
    moorage_bridge::expand(&CORE, Entry::PinnedDrop, vec![args, input])
}

/// The generator behind `#[moorage]`, which attaches it. Not for direct use.
#[doc(hidden)]
#[proc_macro_derive(__MoorageInternalDerive, attributes(pin))]
pub fn __moorage_internal_derive(input: TokenStream) -> TokenStream {
    moorage_bridge::expand(&CORE, Entry::Derive, vec![input])
}

//! The token bridge between the compiler and the C++ core of
//! [moorage](https://docs.rs/moorage), for the `moorage-macros` crate; not
//! meant to be used on its own.
//!
//! The compiler's tokens are written into a byte buffer, the core answers
//! with another; the format is documented once, in the macro crate's
//! `core/token/wire.h`. This crate holds the Rust half: the request encoder
//! (`request.rs`) and the response decoder, in two parts: a pure reader that
//! checks every record ([`records`]) and a builder that makes the compiler's
//! tokens of them (`tokens.rs`).
//!
//! It is a crate of its own so that cargo compiles it while the macro
//! crate's build script compiles the C++ core: the macro crate then only
//! registers the macros and links. The core's two functions reach the
//! bridge as a [`Core`] value, so that they are resolved where the core's
//! library is linked.
//!
//! The bridge keeps every input tree, span and stream, numbered in the
//! order they were written. The core names spans by number, and hands back
//! unchanged input trees as "reuse trees #k to #k+n", which costs the
//! compiler clones of its own tokens instead of rebuilt ones, and a whole
//! input stream only its handle. New tokens that all stand at the call site
//! come as source text, which the compiler lexes in one call for the whole
//! answer: this crate runs unoptimised in users' debug builds, where every
//! token built one by one, and every call into the compiler, is what an
//! expansion costs most.
//!
//! Nothing here may panic: a malformed answer, or a core that fails to
//! answer, becomes a compile error at the call site.

#![deny(unsafe_op_in_unsafe_fn)]
#![warn(missing_docs)]

extern crate proc_macro;

mod call;
mod error;
pub mod records;
mod request;
mod tokens;
mod wire;

use proc_macro::TokenStream;

pub use call::{Answer, Buffer, Core, Entry, ExpandFn, FreeFn};

use error::internal_error;
use request::Input;

/// Runs one macro call through the core: `streams` are the macro's input
/// streams, in the order `entry` takes them.
pub fn expand(core: &Core, entry: Entry, streams: Vec<TokenStream>) -> TokenStream {
    let (input, request) = match Input::encode(streams) {
        Some(encoded) => encoded,
        None => return internal_error("a punctuation character the wire format cannot carry"),
    };
    let answer = match core.answer(entry, &request) {
        Some(answer) => answer,
        None => return internal_error("the core gave no answer"),
    };
    tokens::build(&input, answer.bytes())
        .unwrap_or_else(|what| internal_error(&format!("malformed answer from the core: {what}")))
}

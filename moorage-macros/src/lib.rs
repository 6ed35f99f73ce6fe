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

/// `#[diagnostic::on_unimplemented(..)]` on the item where the compiler
/// knows the `diagnostic` namespace (Rust 1.78 on), nothing where it does
/// not: the runtime's traits keep their messages on new toolchains and
/// still build on old ones. Not for direct use.
#[doc(hidden)]
#[proc_macro_attribute]
pub fn __on_unimplemented(args: TokenStream, item: TokenStream) -> TokenStream {
    if cfg!(moorage_diagnostic_namespace) {
        on_unimplemented(args, item)
    } else {
        item
    }
}

/// `#[diagnostic::on_unimplemented(args)] item`.
fn on_unimplemented(args: TokenStream, item: TokenStream) -> TokenStream {
    use proc_macro::{Delimiter, Group, Ident, Punct, Spacing, Span, TokenTree};
    let site = Span::call_site();
    let path: [TokenTree; 5] = [
        Ident::new("diagnostic", site).into(),
        Punct::new(':', Spacing::Joint).into(),
        Punct::new(':', Spacing::Alone).into(),
        Ident::new("on_unimplemented", site).into(),
        Group::new(Delimiter::Parenthesis, args).into(),
    ];
    let attribute: [TokenTree; 2] = [
        Punct::new('#', Spacing::Alone).into(),
        Group::new(Delimiter::Bracket, path.into_iter().collect()).into(),
    ];
    attribute.into_iter().chain(item).collect()
}

/// The core's answers to the fuzz corpus, held to the bridge's reader of
/// answers: the fuzzers check the core's side of the wire format, this the
/// bridge's, on the same requests.
#[cfg(test)]
mod fuzz_corpus {
    use std::path::Path;

    use moorage_bridge::records::{Inputs, Record, Records};
    use moorage_bridge::Entry;

    use super::CORE;

    /// Every request file of the wire fuzzer's seeds and findings, read as
    /// the fuzzer reads it: the entry's number modulo 3, then the request.
    #[test]
    fn every_answer_reads_cleanly() {
        let core = Path::new(env!("CARGO_MANIFEST_DIR")).join("core/fuzz");
        let mut inputs = 0;
        let mut failures = Vec::new();
        for dir in ["corpus/wire", "findings/wire"] {
            let entries = std::fs::read_dir(core.join(dir)).expect("the fuzz corpus");
            for file in entries {
                let path = file.expect("a corpus entry").path();
                let bytes = std::fs::read(&path).expect("a corpus file");
                inputs += 1;
                if let Err(what) = check(&bytes) {
                    failures.push(format!("{}: {what}", path.display()));
                }
            }
        }
        assert!(inputs > 0, "no fuzz corpus under {}", core.display());
        assert!(failures.is_empty(), "{}", failures.join("\n"));
    }

    fn check(input: &[u8]) -> Result<(), String> {
        let (&entry, request) = input.split_first().ok_or("an empty input")?;
        let entry = [Entry::Moorage, Entry::PinnedDrop, Entry::Derive][usize::from(entry % 3)];
        let answer = CORE.answer(entry, request).ok_or("no answer")?;
        // When the core refuses the request, its answer names nothing but
        // the call site; a request it decodes defines at most what is counted
        // here.
        let inputs = request_inputs(request).unwrap_or(Inputs { trees: 0, spans: 1 });
        let mut records = Records::new(answer.bytes(), inputs).map_err(|e| e.to_string())?;
        let mut reuse_end = None;
        while let Some(record) = records.next_record().map_err(|e| e.to_string())? {
            // What the bridge does not need but the format promises: a run
            // of input trees is one record, and so one whole input stream.
            if let Record::Reuse { first, count } = record {
                if reuse_end == Some(first) {
                    return Err(format!(
                        "REUSE of trees #{first} on not merged with the one before"
                    ));
                }
                reuse_end = Some(first + count);
            } else {
                reuse_end = None;
            }
        }
        Ok(())
    }

    /// The input trees and span ids of a request, as the bridge numbers
    /// them (`core/token/wire.h`): breadth first, one tree per record but
    /// END, one span per leaf and three per group, span 0 the call site.
    /// `None` for bytes that are no request. Leaves' contents go unchecked:
    /// the core refuses those it cannot read, and then names nothing.
    fn request_inputs(request: &[u8]) -> Option<Inputs> {
        let (version, rest) = request.split_first()?;
        let (&count, mut rest) = rest.split_first()?;
        if *version != 2 {
            return None;
        }
        let mut inputs = Inputs { trees: 0, spans: 1 };
        // Every group's content is one more stream, after those due.
        let mut due = u32::from(count);
        while due > 0 {
            let (&tag, after) = rest.split_first()?;
            rest = after;
            let skip = match tag {
                0 => {
                    due -= 1;
                    continue;
                }
                1 => {
                    due += 1;
                    inputs.spans += 2;
                    1
                }
                2 | 5 => {
                    let len = rest.get(..4)?;
                    (u32::from_le_bytes([len[0], len[1], len[2], len[3]]) as usize)
                        .checked_add(4)?
                }
                3 | 4 => 1,
                _ => return None,
            };
            rest = rest.get(skip..)?;
            inputs.trees += 1;
            inputs.spans += 1;
        }
        rest.is_empty().then_some(inputs)
    }
}

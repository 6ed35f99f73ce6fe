//! The token bridge between the compiler and the C++ core of
//! [moorage](https://docs.rs/moorage), for the `moorage-macros` crate; not
//! meant to be used on its own.
//!
//! The compiler's tokens are written into a byte buffer, the core answers
//! with another; the format is documented once, in the macro crate's
//! `core/token/wire.h`. This crate holds the Rust half: the request encoder
//! and the response decoder.
//!
//! It is a crate of its own so that cargo compiles it while the macro
//! crate's build script compiles the C++ core: the macro crate then only
//! registers the macros and links. The core's two functions reach the
//! bridge as a [`Core`] value, so that they are resolved where the core's
//! library is linked.
//!
//! The bridge keeps every input tree and every input span, numbered in the
//! order they were written. The core names spans by number, and hands back
//! unchanged input trees as "reuse trees #k to #k+n", which costs the
//! compiler clones of its own tokens instead of rebuilt ones. New tokens
//! that all stand at the call site come as source text, which the compiler
//! lexes in one call for the whole answer: this crate runs unoptimised in
//! users' debug builds, where every token built one by one, and every call
//! into the compiler, is what an expansion costs most.
//!
//! Nothing here may panic: a malformed answer, or a core that fails to
//! answer, becomes a compile error at the call site.

#![deny(unsafe_op_in_unsafe_fn)]
#![warn(missing_docs)]

extern crate proc_macro;

use std::str::FromStr;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

const VERSION: u8 = 2;
const END: u8 = 0;
const GROUP: u8 = 1;
const IDENT: u8 = 2;
const PUNCT_ALONE: u8 = 3;
const PUNCT_JOINT: u8 = 4;
const LITERAL: u8 = 5;
const REUSE: u8 = 6;
const TEXT: u8 = 7;

/// A span id with this bit asks for the span resolved at the mixed site.
const MIXED_SITE: u32 = 1 << 31;

/// The core's entries, in the numbering of `core/lib/entry.h`.
#[derive(Clone, Copy)]
pub enum Entry {
    /// `#[moorage]`: the arguments, then the item.
    Moorage = 0,
    /// `#[pinned_drop]`: the arguments, then the implementation block.
    PinnedDrop = 1,
    /// The internal derive: the item.
    Derive = 2,
}

/// A buffer the core fills with its answer (`MoorageBuffer` in
/// `core/lib/entry.h`).
#[repr(C)]
pub struct Buffer {
    data: *mut u8,
    len: usize,
}

/// The core's `moorage_expand`: runs one call on a request, fills the
/// answer, returns 0 on success.
pub type ExpandFn = unsafe extern "C" fn(
    entry: u32,
    request: *const u8,
    request_len: usize,
    response: *mut Buffer,
) -> i32;

/// The core's `moorage_free`: gives an answer's buffer back.
pub type FreeFn = unsafe extern "C" fn(data: *mut u8, len: usize);

/// The core's two entry points, as `core/lib/entry.h` declares them.
pub struct Core {
    expand: ExpandFn,
    free: FreeFn,
}

impl Core {
    /// The core made of its two functions.
    ///
    /// # Safety
    ///
    /// `expand` and `free` must be the C++ core's `moorage_expand` and
    /// `moorage_free`, or functions that keep their contract
    /// (`core/lib/entry.h`): `expand` reads the `request_len` bytes at
    /// `request` and nothing else, and returns 0 only with `response`
    /// holding null or a buffer of `len` readable bytes that stays valid
    /// and unchanged until it is handed to `free`, once; `free` takes back
    /// exactly such a buffer. Both must be safe to call from any thread, as
    /// many times as the compiler expands macros.
    pub const unsafe fn new(expand: ExpandFn, free: FreeFn) -> Self {
        Self { expand, free }
    }
}

/// The core's answer, given back to the core when dropped, on every path.
struct Response<'a> {
    buffer: Buffer,
    core: &'a Core,
}

impl<'a> Response<'a> {
    fn call(core: &'a Core, entry: Entry, request: &[u8]) -> Option<Self> {
        let mut buffer = Buffer {
            data: std::ptr::null_mut(),
            len: 0,
        };
        // SAFETY: `Core::new`'s contract: `expand` only reads the live
        // `request.len()` bytes of `request`, and writes its answer into
        // `buffer`.
        let status =
            unsafe { (core.expand)(entry as u32, request.as_ptr(), request.len(), &mut buffer) };
        let response = Self { buffer, core };
        (status == 0 && !response.buffer.data.is_null()).then_some(response)
    }

    fn bytes(&self) -> &[u8] {
        // SAFETY: by `Core::new`'s contract, a non-null answer is a buffer
        // of `len` bytes that stays valid until it is given back, which only
        // `drop` does.
        unsafe { std::slice::from_raw_parts(self.buffer.data, self.buffer.len) }
    }
}

impl Drop for Response<'_> {
    fn drop(&mut self) {
        if !self.buffer.data.is_null() {
            // SAFETY: the buffer came from the core and is given back once.
            unsafe { (self.core.free)(self.buffer.data, self.buffer.len) };
        }
    }
}

/// Runs one macro call through the core: `streams` are the macro's input
/// streams, in the order `entry` takes them.
pub fn expand(core: &Core, entry: Entry, streams: Vec<TokenStream>) -> TokenStream {
    let mut input = Input::default();
    let Some(request) = input.encode(streams) else {
        return internal_error("a punctuation character the wire format cannot carry");
    };
    let Some(response) = Response::call(core, entry, &request) else {
        return internal_error("the core gave no answer");
    };
    input
        .decode(response.bytes())
        .unwrap_or_else(|what| internal_error(&format!("malformed answer from the core: {what}")))
}

/// The input side of one call: every tree and span handed to the core, in
/// the order the wire format numbers them. Span 0 is the call site.
struct Input {
    trees: Vec<TokenTree>,
    spans: Vec<Span>,
}

impl Default for Input {
    fn default() -> Self {
        Self {
            trees: Vec::new(),
            spans: vec![Span::call_site()],
        }
    }
}

/// A stream being decoded: trees not yet made into a stream, and the
/// pieces made so far. Trees go to the compiler in one call per piece.
#[derive(Default)]
struct Pieces {
    trees: Vec<TokenTree>,
    streams: Vec<TokenStream>,
}

impl Pieces {
    fn push_stream(&mut self, stream: TokenStream) {
        if !self.trees.is_empty() {
            self.streams.push(self.trees.drain(..).collect());
        }
        self.streams.push(stream);
    }

    fn finish(mut self) -> TokenStream {
        if self.streams.is_empty() {
            return self.trees.into_iter().collect();
        }
        if !self.trees.is_empty() {
            self.streams.push(self.trees.into_iter().collect());
        }
        self.streams.into_iter().collect()
    }
}

impl Input {
    /// Writes the request, breadth first: the input streams, then the
    /// content of each group in the order the groups were written. `None`
    /// for a punctuation character that is not ASCII, which no compiler
    /// makes.
    fn encode(&mut self, streams: Vec<TokenStream>) -> Option<Vec<u8>> {
        let mut out = Vec::with_capacity(4096);
        out.push(VERSION);
        out.push(u8::try_from(streams.len()).unwrap_or(u8::MAX));
        let mut queue = streams;
        let mut next = 0;
        while next < queue.len() {
            let stream = std::mem::take(&mut queue[next]);
            next += 1;
            for tree in stream {
                match &tree {
                    TokenTree::Group(group) => {
                        out.push(GROUP);
                        out.push(delimiter_byte(group.delimiter()));
                        self.spans
                            .extend([group.span(), group.span_open(), group.span_close()]);
                        queue.push(group.stream());
                    }
                    TokenTree::Ident(ident) => {
                        out.push(IDENT);
                        push_display(&mut out, ident);
                        self.spans.push(ident.span());
                    }
                    TokenTree::Punct(punct) => {
                        out.push(if punct.spacing() == Spacing::Joint {
                            PUNCT_JOINT
                        } else {
                            PUNCT_ALONE
                        });
                        out.push(u8::try_from(punct.as_char()).ok()?);
                        self.spans.push(punct.span());
                    }
                    TokenTree::Literal(literal) => {
                        out.push(LITERAL);
                        push_display(&mut out, literal);
                        self.spans.push(literal.span());
                    }
                }
                self.trees.push(tree);
            }
            out.push(END);
        }
        Some(out)
    }

    /// Reads the response. Iterative: the depth of an answer is not bounded
    /// here.
    fn decode(&self, bytes: &[u8]) -> Result<TokenStream, &'static str> {
        let mut reader = Reader { bytes, pos: 0 };
        if reader.u8()? != VERSION {
            return Err("unknown version");
        }
        let texts = reader.u32()?;
        let mut runs = lex(reader.text()?, texts)?.into_iter();
        let mut open: Vec<(Delimiter, Span, Pieces)> = Vec::new();
        let mut top = Pieces::default();
        loop {
            let tree = match reader.u8()? {
                END => {
                    let Some((delimiter, span, pieces)) = open.pop() else {
                        break;
                    };
                    let mut group = Group::new(delimiter, pieces.finish());
                    group.set_span(span);
                    TokenTree::Group(group)
                }
                GROUP => {
                    let delimiter = delimiter_from(reader.u8()?)?;
                    let span = self.span(reader.u32()?)?;
                    open.push((delimiter, span, Pieces::default()));
                    continue;
                }
                IDENT => {
                    let span = self.span(reader.u32()?)?;
                    TokenTree::Ident(make_ident(reader.text()?, span)?)
                }
                tag @ (PUNCT_ALONE | PUNCT_JOINT) => {
                    let ch = char::from(reader.u8()?);
                    let span = self.span(reader.u32()?)?;
                    if !is_punct_char(ch) {
                        return Err("a character that is no punctuation");
                    }
                    let spacing = if tag == PUNCT_JOINT {
                        Spacing::Joint
                    } else {
                        Spacing::Alone
                    };
                    let mut punct = Punct::new(ch, spacing);
                    punct.set_span(span);
                    TokenTree::Punct(punct)
                }
                LITERAL => {
                    let span = self.span(reader.u32()?)?;
                    let mut literal =
                        Literal::from_str(reader.text()?).map_err(|_| "a malformed literal")?;
                    literal.set_span(span);
                    TokenTree::Literal(literal)
                }
                REUSE => {
                    let first = reader.u32()? as usize;
                    let count = reader.u32()? as usize;
                    let trees = first
                        .checked_add(count)
                        .and_then(|end| self.trees.get(first..end))
                        .ok_or("no such input trees")?;
                    let current = open.last_mut().map_or(&mut top, |(_, _, pieces)| pieces);
                    current.trees.extend(trees.iter().cloned());
                    continue;
                }
                TEXT => {
                    let Some(TokenTree::Group(run)) = runs.next() else {
                        return Err("fewer runs of text than records");
                    };
                    let current = open.last_mut().map_or(&mut top, |(_, _, pieces)| pieces);
                    current.push_stream(run.stream());
                    continue;
                }
                _ => return Err("an unknown record"),
            };
            let current = open.last_mut().map_or(&mut top, |(_, _, pieces)| pieces);
            current.trees.push(tree);
        }
        if reader.pos != bytes.len() {
            return Err("trailing bytes");
        }
        if runs.next().is_some() {
            return Err("more runs of text than records");
        }
        Ok(top.finish())
    }

    fn span(&self, id: u32) -> Result<Span, &'static str> {
        let span = *self
            .spans
            .get((id & !MIXED_SITE) as usize)
            .ok_or("no such span")?;
        Ok(if id & MIXED_SITE == 0 {
            span
        } else {
            span.resolved_at(Span::mixed_site())
        })
    }
}

struct Reader<'a> {
    bytes: &'a [u8],
    pos: usize,
}

impl<'a> Reader<'a> {
    fn take(&mut self, len: usize) -> Result<&'a [u8], &'static str> {
        let taken = self
            .pos
            .checked_add(len)
            .and_then(|end| self.bytes.get(self.pos..end))
            .ok_or("truncated")?;
        self.pos += len;
        Ok(taken)
    }

    fn u8(&mut self) -> Result<u8, &'static str> {
        let byte = *self.bytes.get(self.pos).ok_or("truncated")?;
        self.pos += 1;
        Ok(byte)
    }

    fn u32(&mut self) -> Result<u32, &'static str> {
        let bytes = self.take(4)?;
        Ok(u32::from_le_bytes([bytes[0], bytes[1], bytes[2], bytes[3]]))
    }

    fn text(&mut self) -> Result<&'a str, &'static str> {
        let len = self.u32()? as usize;
        std::str::from_utf8(self.take(len)?).map_err(|_| "text that is not UTF-8")
    }
}

/// Writes a token's text after its length, without a `String` in between.
fn push_display(out: &mut Vec<u8>, token: &dyn std::fmt::Display) {
    struct Sink<'a>(&'a mut Vec<u8>);
    impl std::fmt::Write for Sink<'_> {
        fn write_str(&mut self, s: &str) -> std::fmt::Result {
            self.0.extend_from_slice(s.as_bytes());
            Ok(())
        }
    }
    let at = out.len();
    out.extend_from_slice(&[0; 4]);
    let _ = std::fmt::write(&mut Sink(out), format_args!("{token}"));
    let len = u32::try_from(out.len() - at - 4).unwrap_or(u32::MAX);
    out[at..at + 4].copy_from_slice(&len.to_le_bytes());
}

fn delimiter_byte(delimiter: Delimiter) -> u8 {
    match delimiter {
        Delimiter::Parenthesis => 0,
        Delimiter::Brace => 1,
        Delimiter::Bracket => 2,
        Delimiter::None => 3,
    }
}

fn delimiter_from(byte: u8) -> Result<Delimiter, &'static str> {
    Ok(match byte {
        0 => Delimiter::Parenthesis,
        1 => Delimiter::Brace,
        2 => Delimiter::Bracket,
        3 => Delimiter::None,
        _ => return Err("a bad delimiter"),
    })
}

fn is_punct_char(ch: char) -> bool {
    "=<>!~+-*/%^&|@.,;:#$?'".contains(ch)
}

/// The text table, lexed by the compiler in one call: `count` runs, each in
/// brackets. The text comes from the core's own printer, so it always
/// lexes; should it not, the compiler's lexer may report or panic, and both
/// become errors.
fn lex(text: &str, count: u32) -> Result<TokenStream, &'static str> {
    if count == 0 {
        return if text.is_empty() {
            Ok(TokenStream::new())
        } else {
            Err("text without runs")
        };
    }
    match std::panic::catch_unwind(|| TokenStream::from_str(text)) {
        Ok(Ok(trees)) => Ok(trees),
        _ => Err("text that does not lex"),
    }
}

/// `Ident::new` panics on text that is no identifier, so the text is checked
/// first. Plain ASCII identifiers are checked here; anything else goes
/// through the compiler's own lexer, which reports instead of panicking.
fn make_ident(text: &str, span: Span) -> Result<Ident, &'static str> {
    let (raw, name) = match text.strip_prefix("r#") {
        Some(name) => (true, name),
        None => (false, text),
    };
    let plain = name
        .bytes()
        .next()
        .is_some_and(|b| b == b'_' || b.is_ascii_alphabetic())
        && name.bytes().all(|b| b == b'_' || b.is_ascii_alphanumeric());
    if plain && !raw {
        return Ok(Ident::new(name, span));
    }
    if plain && !matches!(name, "_" | "self" | "super" | "crate" | "Self") {
        return Ok(Ident::new_raw(name, span));
    }
    let mut trees = TokenStream::from_str(text)
        .map_err(|_| "a bad identifier")?
        .into_iter();
    match (trees.next(), trees.next()) {
        (Some(TokenTree::Ident(mut ident)), None) => {
            ident.set_span(span);
            Ok(ident)
        }
        _ => Err("a bad identifier"),
    }
}

/// `::core::compile_error!{"internal error in moorage: …"}` at the call site.
fn internal_error(what: &str) -> TokenStream {
    let span = Span::call_site();
    let punct = |ch, spacing| {
        let mut punct = Punct::new(ch, spacing);
        punct.set_span(span);
        TokenTree::Punct(punct)
    };
    let mut message = Literal::string(&format!("internal error in moorage: {what}"));
    message.set_span(span);
    let mut body = Group::new(Delimiter::Brace, TokenTree::Literal(message).into());
    body.set_span(span);
    [
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("core", span)),
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("compile_error", span)),
        punct('!', Spacing::Alone),
        TokenTree::Group(body),
    ]
    .into_iter()
    .collect()
}

//! The token bridge between the compiler and the C++ core.
//!
//! The compiler's tokens are written into a byte buffer, the core answers
//! with another; the format is documented once, in
//! `core/token/wire.h`. This file holds the Rust half: the request encoder
//! and the response decoder.
//!
//! The bridge keeps every input tree and every input span, numbered in the
//! order they were written. The core names spans by number, and hands back an
//! unchanged input tree as "reuse tree #k", which costs the compiler a
//! clone of its own token instead of a rebuilt one. New tokens that all
//! stand at the call site come as source text, which the compiler lexes in
//! one call: this file runs unoptimised in users' debug builds, where
//! building tokens one by one is what an expansion costs most.
//!
//! Nothing here may panic: a malformed answer, or a core that fails to
//! answer, becomes a compile error at the call site.

use std::str::FromStr;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

const VERSION: u8 = 1;
const END: u8 = 0;
const GROUP: u8 = 1;
const IDENT: u8 = 2;
const PUNCT_ALONE: u8 = 3;
const PUNCT_JOINT: u8 = 4;
const LITERAL: u8 = 5;
const REUSE: u8 = 6;
const TEXT: u8 = 7;

/// The core's entries, in the numbering of `core/lib/entry.h`.
#[derive(Clone, Copy)]
pub(crate) enum Entry {
    Moorage = 0,
    PinnedDrop = 1,
    Derive = 2,
}

#[repr(C)]
struct Buffer {
    data: *mut u8,
    len: usize,
}

extern "C" {
    fn moorage_expand(
        entry: u32,
        request: *const u8,
        request_len: usize,
        response: *mut Buffer,
    ) -> i32;
    fn moorage_free(data: *mut u8, len: usize);
}

/// Runs one macro call through the core.
pub(crate) fn expand(entry: Entry, streams: Vec<TokenStream>) -> TokenStream {
    let mut input = Input::default();
    let request = input.encode(streams);
    let mut response = Buffer {
        data: std::ptr::null_mut(),
        len: 0,
    };
    // SAFETY: `request` is a live buffer of `request.len()` bytes; the core
    // only reads it, and writes its answer into `response`.
    let status =
        unsafe { moorage_expand(entry as u32, request.as_ptr(), request.len(), &mut response) };
    if status != 0 || response.data.is_null() {
        return internal_error("the core gave no answer");
    }
    // SAFETY: on success the core hands over a buffer of `response.len`
    // bytes that stays valid until it is given back with `moorage_free`.
    let bytes = unsafe { std::slice::from_raw_parts(response.data, response.len) };
    let decoded = input.decode(bytes);
    // SAFETY: the buffer came from the core and is given back exactly once;
    // `bytes` is not used after this.
    unsafe { moorage_free(response.data, response.len) };
    decoded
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

impl Input {
    /// Writes the request. Iterative: the depth of the input is the user's.
    fn encode(&mut self, streams: Vec<TokenStream>) -> Vec<u8> {
        let mut out = Vec::with_capacity(1024);
        out.push(VERSION);
        out.push(u8::try_from(streams.len()).unwrap_or(u8::MAX));
        for stream in streams {
            let mut stack = vec![stream.into_iter()];
            while let Some(trees) = stack.last_mut() {
                let Some(tree) = trees.next() else {
                    out.push(END);
                    stack.pop();
                    continue;
                };
                let mut content = None;
                match &tree {
                    TokenTree::Group(group) => {
                        out.push(GROUP);
                        out.push(delimiter_byte(group.delimiter()));
                        self.spans
                            .extend([group.span(), group.span_open(), group.span_close()]);
                        content = Some(group.stream().into_iter());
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
                        // Punctuation characters are all ASCII.
                        out.push(u8::try_from(punct.as_char()).unwrap_or(b'?'));
                        self.spans.push(punct.span());
                    }
                    TokenTree::Literal(literal) => {
                        out.push(LITERAL);
                        push_display(&mut out, literal);
                        self.spans.push(literal.span());
                    }
                }
                self.trees.push(tree);
                if let Some(content) = content {
                    stack.push(content);
                }
            }
        }
        out
    }

    /// Reads the response. Iterative, like the encoder.
    fn decode(&self, bytes: &[u8]) -> Result<TokenStream, String> {
        let mut reader = Reader { bytes, pos: 0 };
        if reader.u8()? != VERSION {
            return Err("unknown version".into());
        }
        let mut open: Vec<(Delimiter, Span, Vec<TokenTree>)> = Vec::new();
        let mut top: Vec<TokenTree> = Vec::new();
        loop {
            let tree = match reader.u8()? {
                END => {
                    let Some((delimiter, span, trees)) = open.pop() else {
                        break;
                    };
                    let mut group = Group::new(delimiter, trees.into_iter().collect());
                    group.set_span(span);
                    TokenTree::Group(group)
                }
                GROUP => {
                    let delimiter = delimiter_from(reader.u8()?)?;
                    let span = self.span(reader.u32()?)?;
                    open.push((delimiter, span, Vec::new()));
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
                        return Err(format!("`{ch}` is not punctuation"));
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
                    let text = reader.text()?;
                    let mut literal =
                        Literal::from_str(text).map_err(|_| format!("bad literal `{text}`"))?;
                    literal.set_span(span);
                    TokenTree::Literal(literal)
                }
                REUSE => {
                    let index = reader.u32()? as usize;
                    self.trees
                        .get(index)
                        .cloned()
                        .ok_or_else(|| format!("no input tree #{index}"))?
                }
                TEXT => {
                    let trees = lex(reader.text()?)?;
                    match open.last_mut() {
                        Some((_, _, current)) => current.extend(trees),
                        None => top.extend(trees),
                    }
                    continue;
                }
                tag => return Err(format!("unknown record {tag}")),
            };
            match open.last_mut() {
                Some((_, _, trees)) => trees.push(tree),
                None => top.push(tree),
            }
        }
        if reader.pos != bytes.len() {
            return Err("trailing bytes".into());
        }
        Ok(top.into_iter().collect())
    }

    fn span(&self, id: u32) -> Result<Span, String> {
        self.spans
            .get(id as usize)
            .copied()
            .ok_or_else(|| format!("no span #{id}"))
    }
}

struct Reader<'a> {
    bytes: &'a [u8],
    pos: usize,
}

impl<'a> Reader<'a> {
    fn take(&mut self, len: usize) -> Result<&'a [u8], String> {
        let end = self
            .pos
            .checked_add(len)
            .filter(|&end| end <= self.bytes.len());
        let end = end.ok_or_else(|| "truncated".to_string())?;
        let taken = &self.bytes[self.pos..end];
        self.pos = end;
        Ok(taken)
    }

    fn u8(&mut self) -> Result<u8, String> {
        Ok(self.take(1)?[0])
    }

    fn u32(&mut self) -> Result<u32, String> {
        let bytes = self.take(4)?;
        Ok(u32::from_le_bytes([bytes[0], bytes[1], bytes[2], bytes[3]]))
    }

    fn text(&mut self) -> Result<&'a str, String> {
        let len = self.u32()? as usize;
        std::str::from_utf8(self.take(len)?).map_err(|_| "text is not UTF-8".to_string())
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

fn delimiter_from(byte: u8) -> Result<Delimiter, String> {
    Ok(match byte {
        0 => Delimiter::Parenthesis,
        1 => Delimiter::Brace,
        2 => Delimiter::Bracket,
        3 => Delimiter::None,
        _ => return Err(format!("bad delimiter {byte}")),
    })
}

fn is_punct_char(ch: char) -> bool {
    "=<>!~+-*/%^&|@.,;:#$?'".contains(ch)
}

/// Source text lexed by the compiler; its tokens stand at the call site.
/// The text comes from the core's own printer, so it always lexes; should
/// it not, the compiler's lexer may report or panic, and both become errors.
fn lex(text: &str) -> Result<TokenStream, String> {
    match std::panic::catch_unwind(|| TokenStream::from_str(text)) {
        Ok(Ok(trees)) => Ok(trees),
        _ => Err(format!("text that does not lex: `{text}`")),
    }
}

/// `Ident::new` panics on text that is no identifier, so the text is checked
/// first. Plain ASCII identifiers are checked here; anything else goes
/// through the compiler's own lexer, which reports instead of panicking.
fn make_ident(text: &str, span: Span) -> Result<Ident, String> {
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
        .map_err(|_| format!("bad identifier `{text}`"))?
        .into_iter();
    match (trees.next(), trees.next()) {
        (Some(TokenTree::Ident(mut ident)), None) => {
            ident.set_span(span);
            Ok(ident)
        }
        _ => Err(format!("bad identifier `{text}`")),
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

//! The request: the macro's input streams written for the core, and
//! everything its answer may name kept in the order the wire format numbers
//! it: the trees, the spans, and the streams themselves.

use proc_macro::{Delimiter, Spacing, Span, TokenStream, TokenTree};

use crate::records::{Inputs, SpanRef};
use crate::wire;

/// The input side of one call. Span 0 is the call site.
pub(crate) struct Input {
    trees: Vec<TokenTree>,
    spans: Vec<Span>,
    streams: Vec<Stream>,
}

/// One stream of the request: the compiler's own handle on it, and its
/// trees' numbers, `first` to `first + len - 1`. Streams are written one
/// after another, so their ranges follow each other in this order.
struct Stream {
    handle: TokenStream,
    first: usize,
    len: usize,
}

/// Input trees an answer hands back.
pub(crate) enum Reused<'a> {
    /// All the trees of one input stream: the compiler's handle on it.
    Stream(&'a TokenStream),
    /// Any other range: the trees, to be cloned one by one.
    Trees(&'a [TokenTree]),
}

impl Input {
    /// Writes the request, breadth first: the input streams, then the
    /// content of each group in the order the groups were written. `None`
    /// for a punctuation character that is not ASCII, which no compiler
    /// makes.
    pub(crate) fn encode(streams: Vec<TokenStream>) -> Option<(Self, Vec<u8>)> {
        let mut out = Vec::with_capacity(4096);
        out.push(wire::VERSION);
        out.push(u8::try_from(streams.len()).unwrap_or(u8::MAX));
        let mut input = Self {
            trees: Vec::new(),
            spans: vec![Span::call_site()],
            streams: streams.into_iter().map(Stream::new).collect(),
        };
        let mut next = 0;
        while next < input.streams.len() {
            let first = input.trees.len();
            // The handle stays for the answer; its trees are read from a
            // clone.
            for tree in input.streams[next].handle.clone() {
                input.push(tree, &mut out)?;
            }
            let stream = &mut input.streams[next];
            stream.first = first;
            stream.len = input.trees.len() - first;
            out.push(wire::END);
            next += 1;
        }
        Some((input, out))
    }

    fn push(&mut self, tree: TokenTree, out: &mut Vec<u8>) -> Option<()> {
        match &tree {
            TokenTree::Group(group) => {
                out.push(wire::GROUP);
                out.push(delimiter_byte(group.delimiter()));
                self.spans
                    .extend([group.span(), group.span_open(), group.span_close()]);
                self.streams.push(Stream::new(group.stream()));
            }
            TokenTree::Ident(ident) => {
                out.push(wire::IDENT);
                push_display(out, ident);
                self.spans.push(ident.span());
            }
            TokenTree::Punct(punct) => {
                out.push(if punct.spacing() == Spacing::Joint {
                    wire::PUNCT_JOINT
                } else {
                    wire::PUNCT_ALONE
                });
                out.push(u8::try_from(punct.as_char()).ok()?);
                self.spans.push(punct.span());
            }
            TokenTree::Literal(literal) => {
                out.push(wire::LITERAL);
                push_display(out, literal);
                self.spans.push(literal.span());
            }
        }
        self.trees.push(tree);
        Some(())
    }

    /// What the request defined, for the reader of the answer.
    pub(crate) fn inputs(&self) -> Inputs {
        Inputs {
            trees: u32::try_from(self.trees.len()).unwrap_or(u32::MAX),
            spans: u32::try_from(self.spans.len()).unwrap_or(u32::MAX),
        }
    }

    pub(crate) fn span(&self, span: SpanRef) -> Result<Span, &'static str> {
        let at = *self.spans.get(span.index as usize).ok_or("no such span")?;
        Ok(if span.mixed_site {
            at.resolved_at(Span::mixed_site())
        } else {
            at
        })
    }

    /// Input trees `first` to `first + count - 1`. A compiler keeps some of
    /// what it knows of its tokens only inside its own streams: an
    /// invisible group (a macro_rules fragment) taken out of one and put
    /// into a new stream is parsed as if it had no delimiters. So a range
    /// that is exactly one input stream comes back as that stream, which
    /// is also one call into the compiler instead of one per tree.
    pub(crate) fn reuse(&self, first: u32, count: u32) -> Result<Reused<'_>, &'static str> {
        let (first, count) = (first as usize, count as usize);
        let at = self.streams.partition_point(|stream| stream.first < first);
        let whole = self
            .streams
            .iter()
            .skip(at)
            .take_while(|stream| stream.first == first)
            .find(|stream| count != 0 && stream.len == count);
        if let Some(stream) = whole {
            return Ok(Reused::Stream(&stream.handle));
        }
        first
            .checked_add(count)
            .and_then(|end| self.trees.get(first..end))
            .map(Reused::Trees)
            .ok_or("no such input trees")
    }
}

impl Stream {
    fn new(handle: TokenStream) -> Self {
        Self {
            handle,
            first: 0,
            len: 0,
        }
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
    if let Some(slot) = out.get_mut(at..at + 4) {
        slot.copy_from_slice(&len.to_le_bytes());
    }
}

fn delimiter_byte(delimiter: Delimiter) -> u8 {
    match delimiter {
        Delimiter::Parenthesis => wire::PARENTHESIS,
        Delimiter::Brace => wire::BRACE,
        Delimiter::Bracket => wire::BRACKET,
        Delimiter::None => wire::INVISIBLE,
    }
}

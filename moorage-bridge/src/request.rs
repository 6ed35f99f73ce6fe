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
    /// For each input tree, 1 + the number of the non-empty stream it is
    /// the first tree of, or 0: every REUSE asks, and unoptimised, one
    /// look-up here costs far less than a search of the streams.
    starts: Vec<u32>,
}

/// One stream of the request: where the compiler's own handle on it is
/// to be had, and its trees' numbers, `first` to `first + len - 1`.
struct Stream {
    handle: Handle,
    first: usize,
    len: usize,
}

enum Handle {
    /// One of the macro's input streams.
    Input(TokenStream),
    /// The content of input tree `k`, a group, which hands it out when
    /// asked: asking for it only when an answer reuses it saves a call into
    /// the compiler per group.
    Content(usize),
}

/// Input trees an answer hands back.
pub(crate) enum Reused<'a> {
    /// All the trees of one input stream: the compiler's handle on it.
    Stream(TokenStream),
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
            streams: streams
                .iter()
                .map(|stream| Stream::new(Handle::Input(stream.clone())))
                .collect(),
            starts: Vec::new(),
        };
        // The streams to write, in the order of `input.streams`.
        let mut queue = streams;
        let mut next = 0;
        while next < queue.len() {
            let first = input.trees.len();
            for tree in std::mem::take(&mut queue[next]) {
                input.push(tree, &mut queue, &mut out)?;
            }
            if let Some(stream) = input.streams.get_mut(next) {
                stream.first = first;
                stream.len = input.trees.len() - first;
            }
            out.push(wire::END);
            next += 1;
        }
        input.starts = vec![0; input.trees.len()];
        for (number, stream) in input.streams.iter().enumerate() {
            if let (Some(start), true) = (input.starts.get_mut(stream.first), stream.len != 0) {
                *start = u32::try_from(number + 1).unwrap_or(0);
            }
        }
        Some((input, out))
    }

    fn push(
        &mut self,
        tree: TokenTree,
        queue: &mut Vec<TokenStream>,
        out: &mut Vec<u8>,
    ) -> Option<()> {
        match &tree {
            TokenTree::Group(group) => {
                out.push(wire::GROUP);
                out.push(delimiter_byte(group.delimiter()));
                self.spans
                    .extend([group.span(), group.span_open(), group.span_close()]);
                self.streams
                    .push(Stream::new(Handle::Content(self.trees.len())));
                queue.push(group.stream());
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
        if let Some(stream) = self.whole_stream(first, count) {
            return Ok(Reused::Stream(stream));
        }
        first
            .checked_add(count)
            .and_then(|end| self.trees.get(first..end))
            .map(Reused::Trees)
            .ok_or("no such input trees")
    }

    /// The compiler's own handle on the stream whose trees are exactly
    /// `first` to `first + count - 1`, if there is one.
    fn whole_stream(&self, first: usize, count: usize) -> Option<TokenStream> {
        let number = usize::try_from(*self.starts.get(first)?).ok()?;
        let stream = self.streams.get(number.checked_sub(1)?)?;
        if stream.len != count {
            return None;
        }
        match stream.handle {
            Handle::Input(ref stream) => Some(stream.clone()),
            Handle::Content(tree) => match self.trees.get(tree) {
                Some(TokenTree::Group(group)) => Some(group.stream()),
                _ => None,
            },
        }
    }
}

impl Stream {
    fn new(handle: Handle) -> Self {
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

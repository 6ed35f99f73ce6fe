//! The request: the macro's input streams written for the core, and
//! everything its answer may name kept in the order the wire format numbers
//! it: the trees and the spans.

use proc_macro::{Delimiter, Spacing, Span, TokenStream, TokenTree};

use crate::records::{Inputs, SpanRef};
use crate::wire;

/// The input side of one call. Span 0 is the call site.
pub(crate) struct Input {
    trees: Vec<TokenTree>,
    spans: Vec<Span>,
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
        };
        let mut queue = streams;
        let mut next = 0;
        while next < queue.len() {
            let stream = std::mem::take(&mut queue[next]);
            next += 1;
            for tree in stream {
                input.push(tree, &mut queue, &mut out)?;
            }
            out.push(wire::END);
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

    /// Input trees `first` to `first + count - 1`.
    pub(crate) fn reuse(&self, first: u32, count: u32) -> Result<&[TokenTree], &'static str> {
        let (first, count) = (first as usize, count as usize);
        first
            .checked_add(count)
            .and_then(|end| self.trees.get(first..end))
            .ok_or("no such input trees")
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

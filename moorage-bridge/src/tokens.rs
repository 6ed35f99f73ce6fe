//! The compiler's half of the response decoder: builds tokens from the
//! records the reader (`records.rs`) has checked, and judges what only the
//! compiler can: literals, identifiers beyond ASCII, the text table.
//!
//! Trees go to the compiler in as few calls as there are pieces of stream:
//! new trees are collected and made into a stream at once, between the
//! streams that text runs and whole reused input streams already are.

use std::str::FromStr;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, TokenStream, TokenTree};

use crate::records::{self, IdentText, Malformed, Record, Records};
use crate::request::{Input, Reused};

/// The output stream of the answer `bytes` to the request `input` wrote.
pub(crate) fn build(input: &Input, bytes: &[u8]) -> Result<TokenStream, &'static str> {
    let mut records = Records::new(bytes, input.inputs()).map_err(Malformed::message)?;
    let mut runs = lex_table(records.table(), records.runs())?.into_iter();
    let mut open: Vec<OpenGroup> = Vec::new();
    let mut top = Pieces::default();
    while let Some(record) = records.next_record().map_err(Malformed::message)? {
        let tree = match record {
            Record::Group { delimiter, span } => {
                open.push(OpenGroup {
                    delimiter: proc_macro_delimiter(delimiter),
                    span: input.span(span)?,
                    content: Pieces::default(),
                });
                continue;
            }
            Record::End => {
                let group = open.pop().ok_or("an END outside any group")?;
                let mut tree = Group::new(group.delimiter, group.content.finish());
                tree.set_span(group.span);
                TokenTree::Group(tree)
            }
            Record::Ident { text, span } => TokenTree::Ident(ident(text, input.span(span)?)?),
            Record::Punct { ch, joint, span } => {
                let spacing = if joint {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(input.span(span)?);
                TokenTree::Punct(punct)
            }
            Record::Literal { text, span } => {
                let mut literal = Literal::from_str(text).map_err(|_| "a malformed literal")?;
                literal.set_span(input.span(span)?);
                TokenTree::Literal(literal)
            }
            Record::Reuse { first, count } => {
                let current = open.last_mut().map_or(&mut top, |group| &mut group.content);
                match input.reuse(first, count)? {
                    Reused::Stream(stream) => current.push_stream(stream),
                    Reused::Trees(trees) => current.trees.extend(trees.iter().cloned()),
                }
                continue;
            }
            Record::Text => {
                let run = match runs.next() {
                    Some(TokenTree::Group(run)) => run,
                    _ => return Err("fewer runs of text than records"),
                };
                let current = open.last_mut().map_or(&mut top, |group| &mut group.content);
                current.push_stream(run.stream());
                continue;
            }
        };
        let current = open.last_mut().map_or(&mut top, |group| &mut group.content);
        current.trees.push(tree);
    }
    if !open.is_empty() {
        return Err("an unclosed group");
    }
    if runs.next().is_some() {
        return Err("more runs of text than records");
    }
    Ok(top.finish())
}

struct OpenGroup {
    delimiter: Delimiter,
    span: proc_macro::Span,
    content: Pieces,
}

/// A stream being built: trees not yet made into a stream, and the pieces
/// made so far.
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
        if !self.trees.is_empty() {
            if self.streams.is_empty() {
                return self.trees.into_iter().collect();
            }
            self.streams.push(self.trees.into_iter().collect());
        }
        // One piece is the stream as it is, the compiler's own when it was
        // an input stream.
        if self.streams.len() == 1 {
            if let Some(stream) = self.streams.pop() {
                return stream;
            }
        }
        self.streams.into_iter().collect()
    }
}

fn proc_macro_delimiter(delimiter: records::Delimiter) -> Delimiter {
    match delimiter {
        records::Delimiter::Parenthesis => Delimiter::Parenthesis,
        records::Delimiter::Brace => Delimiter::Brace,
        records::Delimiter::Bracket => Delimiter::Bracket,
        records::Delimiter::None => Delimiter::None,
    }
}

/// The reader has judged ASCII identifiers, which `Ident::new` and
/// `Ident::new_raw` then take without panicking; anything else goes through
/// the compiler's lexer, which reports instead.
fn ident(text: IdentText<'_>, span: proc_macro::Span) -> Result<Ident, &'static str> {
    match text {
        IdentText::Plain(name) => Ok(Ident::new(name, span)),
        IdentText::Raw(name) => Ok(Ident::new_raw(name, span)),
        IdentText::Unicode(text) => {
            let mut trees = lex(text).ok_or("a bad identifier")?.into_iter();
            match (trees.next(), trees.next()) {
                (Some(TokenTree::Ident(mut ident)), None) => {
                    ident.set_span(span);
                    Ok(ident)
                }
                _ => Err("a bad identifier"),
            }
        }
    }
}

/// The text table, lexed by the compiler in one call: `runs` runs, each in
/// brackets. The text comes from the core's own printer, so it always
/// lexes.
fn lex_table(table: &str, runs: u32) -> Result<TokenStream, &'static str> {
    if runs == 0 {
        return Ok(TokenStream::new());
    }
    lex(table).ok_or("text that does not lex")
}

/// The compiler's lexer on `text`. Should the text not lex, the lexer may
/// report or panic, and both become errors.
fn lex(text: &str) -> Option<TokenStream> {
    match std::panic::catch_unwind(|| TokenStream::from_str(text)) {
        Ok(Ok(trees)) => Some(trees),
        _ => None,
    }
}

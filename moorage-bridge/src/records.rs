//! The pure half of the response decoder: reads the core's answer record by
//! record and checks everything about it that can be known without the
//! compiler, so that building tokens from the records never panics.
//!
//! It holds no compiler type, so that it runs anywhere: in this crate's
//! tests, and in the macro crate's, which hold it to the core's answers to
//! the fuzz corpus. The builder (`tokens.rs`) is left with what only the
//! compiler can judge: literals, identifiers beyond ASCII and the text
//! table's tokens.
//!
//! It reads one record per call, without recursion: the depth of an answer
//! is not bounded here.

use std::fmt;

use crate::wire;

/// What the request defined: the input trees and spans that an answer may
/// name.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct Inputs {
    /// The number of input trees.
    pub trees: u32,
    /// The number of span ids, the call site (id 0) included.
    pub spans: u32,
}

/// A span the answer names: input span `index`, as it is or resolved at
/// the mixed site.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct SpanRef {
    /// Below [`Inputs::spans`]; 0 is the call site.
    pub index: u32,
    /// Resolved at the mixed site.
    pub mixed_site: bool,
}

/// A group's delimiter.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Delimiter {
    /// `( )`
    Parenthesis,
    /// `{ }`
    Brace,
    /// `[ ]`
    Bracket,
    /// None: how a compiler hands over a macro_rules fragment.
    None,
}

/// An identifier's text, in the form the compiler takes it in.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum IdentText<'a> {
    /// An ASCII identifier, or keyword, for `Ident::new`.
    Plain(&'a str),
    /// An ASCII raw identifier without its `r#`, for `Ident::new_raw`.
    Raw(&'a str),
    /// An identifier with characters beyond ASCII, `r#` included if it has
    /// one. Which of those may stand in an identifier only the compiler
    /// knows, so only its lexer can tell.
    Unicode(&'a str),
}

/// One record of the answer.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Record<'a> {
    /// Opens a group: the records up to the matching [`Record::End`] are
    /// its content.
    Group {
        /// The delimiter.
        delimiter: Delimiter,
        /// The span of the whole group, delimiters included.
        span: SpanRef,
    },
    /// Closes the innermost open group.
    End,
    /// An identifier.
    Ident {
        /// The text.
        text: IdentText<'a>,
        /// The span.
        span: SpanRef,
    },
    /// A punctuation character.
    Punct {
        /// One that `Punct::new` accepts.
        ch: char,
        /// Joint with the character after it.
        joint: bool,
        /// The span.
        span: SpanRef,
    },
    /// A literal, as source text.
    Literal {
        /// The text.
        text: &'a str,
        /// The span.
        span: SpanRef,
    },
    /// Input trees `first` to `first + count - 1`, as they are.
    Reuse {
        /// The first tree.
        first: u32,
        /// How many; `first + count` is at most [`Inputs::trees`].
        count: u32,
    },
    /// The next run of the text table.
    Text,
}

/// What is wrong with an answer.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Malformed {
    /// A version this bridge does not read.
    UnknownVersion,
    /// The answer ends inside a record, or before its last END.
    Truncated,
    /// Text that is not UTF-8.
    NotUtf8,
    /// A text table with text but no runs.
    TextWithoutRuns,
    /// A record tag the format does not have.
    UnknownRecord,
    /// A delimiter byte the format does not have.
    BadDelimiter,
    /// A character that `Punct::new` refuses.
    NotPunctuation,
    /// A span id the request did not define.
    NoSuchSpan,
    /// A REUSE range beyond the input trees.
    NoSuchTrees,
    /// Identifier text that is none.
    BadIdentifier,
    /// More TEXT records than the text table has runs.
    TextBeyondRuns,
    /// Fewer TEXT records than the text table has runs.
    RunsWithoutText,
    /// Bytes after the last END.
    TrailingBytes,
}

impl Malformed {
    /// What is wrong, in words.
    pub fn message(self) -> &'static str {
        match self {
            Self::UnknownVersion => "unknown version",
            Self::Truncated => "truncated",
            Self::NotUtf8 => "text that is not UTF-8",
            Self::TextWithoutRuns => "text without runs",
            Self::UnknownRecord => "an unknown record",
            Self::BadDelimiter => "a bad delimiter",
            Self::NotPunctuation => "a character that is no punctuation",
            Self::NoSuchSpan => "no such span",
            Self::NoSuchTrees => "no such input trees",
            Self::BadIdentifier => "a bad identifier",
            Self::TextBeyondRuns => "more TEXT records than runs of text",
            Self::RunsWithoutText => "fewer TEXT records than runs of text",
            Self::TrailingBytes => "trailing bytes",
        }
    }
}

impl fmt::Display for Malformed {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(self.message())
    }
}

/// An answer being read: its text table, then its records one by one.
pub struct Records<'a> {
    bytes: &'a [u8],
    pos: usize,
    inputs: Inputs,
    table: &'a str,
    runs: u32,
    texts_read: u32,
    open_groups: usize,
    done: bool,
}

impl<'a> Records<'a> {
    /// Reads the answer's header: the version and the text table. `inputs`
    /// is what the request defined.
    pub fn new(bytes: &'a [u8], inputs: Inputs) -> Result<Self, Malformed> {
        let mut records = Self {
            bytes,
            pos: 0,
            inputs,
            table: "",
            runs: 0,
            texts_read: 0,
            open_groups: 0,
            done: false,
        };
        if records.u8()? != wire::VERSION {
            return Err(Malformed::UnknownVersion);
        }
        records.runs = records.u32()?;
        records.table = records.text()?;
        if records.runs == 0 && !records.table.is_empty() {
            return Err(Malformed::TextWithoutRuns);
        }
        Ok(records)
    }

    /// The text table: [`Records::runs`] runs, each in brackets.
    pub fn table(&self) -> &'a str {
        self.table
    }

    /// The number of runs in the text table, and of TEXT records.
    pub fn runs(&self) -> u32 {
        self.runs
    }

    /// The next record; `None` after the END of the answer's stream, once
    /// the whole answer has been read and found sound. After an error or
    /// the end, there are no more records.
    pub fn next_record(&mut self) -> Result<Option<Record<'a>>, Malformed> {
        if self.done {
            return Ok(None);
        }
        let record = self.read();
        self.done = !matches!(record, Ok(Some(_)));
        record
    }

    fn read(&mut self) -> Result<Option<Record<'a>>, Malformed> {
        let record = match self.u8()? {
            wire::END => {
                if self.open_groups == 0 {
                    return self.finish().map(|()| None);
                }
                self.open_groups -= 1;
                Record::End
            }
            wire::GROUP => {
                let delimiter = delimiter(self.u8()?)?;
                let span = self.span()?;
                self.open_groups += 1;
                Record::Group { delimiter, span }
            }
            wire::IDENT => {
                let span = self.span()?;
                let text = ident_text(self.text()?).ok_or(Malformed::BadIdentifier)?;
                Record::Ident { text, span }
            }
            tag @ (wire::PUNCT_ALONE | wire::PUNCT_JOINT) => {
                let byte = self.u8()?;
                let span = self.span()?;
                if !wire::is_punct_char(byte) {
                    return Err(Malformed::NotPunctuation);
                }
                Record::Punct {
                    ch: char::from(byte),
                    joint: tag == wire::PUNCT_JOINT,
                    span,
                }
            }
            wire::LITERAL => {
                let span = self.span()?;
                Record::Literal {
                    text: self.text()?,
                    span,
                }
            }
            wire::REUSE => {
                let first = self.u32()?;
                let count = self.u32()?;
                match first.checked_add(count) {
                    Some(end) if end <= self.inputs.trees => Record::Reuse { first, count },
                    _ => return Err(Malformed::NoSuchTrees),
                }
            }
            wire::TEXT => {
                if self.texts_read == self.runs {
                    return Err(Malformed::TextBeyondRuns);
                }
                self.texts_read += 1;
                Record::Text
            }
            _ => return Err(Malformed::UnknownRecord),
        };
        Ok(Some(record))
    }

    fn finish(&self) -> Result<(), Malformed> {
        if self.pos != self.bytes.len() {
            return Err(Malformed::TrailingBytes);
        }
        if self.texts_read != self.runs {
            return Err(Malformed::RunsWithoutText);
        }
        Ok(())
    }

    fn take(&mut self, len: usize) -> Result<&'a [u8], Malformed> {
        let taken = self
            .pos
            .checked_add(len)
            .and_then(|end| self.bytes.get(self.pos..end))
            .ok_or(Malformed::Truncated)?;
        self.pos += len;
        Ok(taken)
    }

    fn u8(&mut self) -> Result<u8, Malformed> {
        let byte = *self.bytes.get(self.pos).ok_or(Malformed::Truncated)?;
        self.pos += 1;
        Ok(byte)
    }

    fn u32(&mut self) -> Result<u32, Malformed> {
        let bytes = self.take(4)?;
        Ok(u32::from_le_bytes([bytes[0], bytes[1], bytes[2], bytes[3]]))
    }

    fn text(&mut self) -> Result<&'a str, Malformed> {
        let len = self.u32()? as usize;
        std::str::from_utf8(self.take(len)?).map_err(|_| Malformed::NotUtf8)
    }

    fn span(&mut self) -> Result<SpanRef, Malformed> {
        let id = self.u32()?;
        let index = id & !wire::MIXED_SITE;
        if index >= self.inputs.spans {
            return Err(Malformed::NoSuchSpan);
        }
        Ok(SpanRef {
            index,
            mixed_site: id & wire::MIXED_SITE != 0,
        })
    }
}

fn delimiter(byte: u8) -> Result<Delimiter, Malformed> {
    Ok(match byte {
        wire::PARENTHESIS => Delimiter::Parenthesis,
        wire::BRACE => Delimiter::Brace,
        wire::BRACKET => Delimiter::Bracket,
        wire::INVISIBLE => Delimiter::None,
        _ => return Err(Malformed::BadDelimiter),
    })
}

/// `Ident::new` and `Ident::new_raw` panic on text that is no identifier
/// for them. ASCII text is judged here in full; text beyond ASCII only in
/// its ASCII characters, which must be ones an identifier may hold, and
/// the rest is left to the compiler's lexer.
fn ident_text(text: &str) -> Option<IdentText<'_>> {
    let (raw, name) = match text.strip_prefix("r#") {
        Some(name) => (true, name),
        None => (false, text),
    };
    let bytes = name.as_bytes();
    let starts_well = matches!(bytes.first(), Some(b) if !b.is_ascii_digit());
    let ascii_ok = bytes
        .iter()
        .all(|&b| !b.is_ascii() || b == b'_' || b.is_ascii_alphanumeric());
    if !starts_well || !ascii_ok {
        return None;
    }
    if !name.is_ascii() {
        return Some(IdentText::Unicode(text));
    }
    if !raw {
        return Some(IdentText::Plain(name));
    }
    // The path keywords and `_` cannot be raw.
    match name {
        "_" | "self" | "super" | "crate" | "Self" => None,
        _ => Some(IdentText::Raw(name)),
    }
}

#[cfg(test)]
mod tests;

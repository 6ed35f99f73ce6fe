//! A value that points into itself.
//!
//! A `Setting` copies a `key = value` line into a buffer of its own and
//! keeps where the key and the value are as pointers into that buffer.
//! Moving the `Setting` would leave the pointers behind, so it is declared
//! `#[moorage(!Unpin)]`: once pinned it never moves, and the pointers stay
//! valid for as long as it lives.

use std::fmt;
use std::pin::Pin;
use std::ptr::NonNull;
use std::str;

use moorage::moorage;

/// The longest line a `Setting` holds, in bytes.
pub const CAPACITY: usize = 32;

/// Why a line was not taken.
#[derive(Debug, PartialEq, Eq)]
pub enum ParseError {
    /// Longer than [`CAPACITY`].
    TooLong,
    /// No `=` between a key and a value.
    NoSeparator,
}

impl fmt::Display for ParseError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(match self {
            Self::TooLong => "line too long",
            Self::NoSeparator => "no `=` in the line",
        })
    }
}

/// One `key = value` setting, parsed in place.
#[moorage(!Unpin)]
pub struct Setting {
    /// The line as given; only `parse` writes it.
    buffer: [u8; CAPACITY],
    /// The key and the value, pointing into `buffer`; `None` until a line
    /// was parsed.
    parts: Option<(NonNull<str>, NonNull<str>)>,
}

impl Setting {
    /// A setting that holds nothing yet.
    pub const fn new() -> Self {
        Self {
            buffer: [0; CAPACITY],
            parts: None,
        }
    }

    /// Takes `line` as the new content: the key is what comes before the
    /// first `=` and the value what comes after, both trimmed.
    pub fn parse(self: Pin<&mut Self>, line: &str) -> Result<(), ParseError> {
        let this = self.project();
        // The old pointers go before the bytes they point at change.
        *this.parts = None;
        let stored = this
            .buffer
            .get_mut(..line.len())
            .ok_or(ParseError::TooLong)?;
        stored.copy_from_slice(line.as_bytes());
        let stored = str::from_utf8(stored).expect("the bytes come from a `str`");
        let (key, value) = stored.split_once('=').ok_or(ParseError::NoSeparator)?;
        *this.parts = Some((NonNull::from(key.trim()), NonNull::from(value.trim())));
        Ok(())
    }

    /// The key and the value of the last line parsed, if it was taken.
    pub fn get(self: Pin<&Self>) -> Option<(&str, &str)> {
        let this = self.project_ref();
        let (key, value) = (*this.parts)?;
        // SAFETY: the pointers point into `buffer`, which has not moved
        // since `parse` set them (the setting is pinned and not `Unpin`) and
        // has not changed (only `parse` writes it, after clearing them).
        // The borrow of `self` keeps it alive and unchanged for the result.
        Some(unsafe { (key.as_ref(), value.as_ref()) })
    }

    /// Where the value sits in the setting's own buffer, in bytes.
    pub fn value_offset(self: Pin<&Self>) -> Option<usize> {
        let (_, value) = self.get()?;
        let start = self.project_ref().buffer.as_ptr();
        Some(value.as_ptr() as usize - start as usize)
    }
}

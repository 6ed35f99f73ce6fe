//! The bytes of the wire format that both directions share; the format
//! itself is documented in the macro crate's `core/token/wire.h`.

pub(crate) const VERSION: u8 = 2;

pub(crate) const END: u8 = 0;
pub(crate) const GROUP: u8 = 1;
pub(crate) const IDENT: u8 = 2;
pub(crate) const PUNCT_ALONE: u8 = 3;
pub(crate) const PUNCT_JOINT: u8 = 4;
pub(crate) const LITERAL: u8 = 5;
/// Response only.
pub(crate) const REUSE: u8 = 6;
/// Response only.
pub(crate) const TEXT: u8 = 7;

/// Delimiter bytes, in the order of `proc_macro::Delimiter`'s variants.
pub(crate) const PARENTHESIS: u8 = 0;
pub(crate) const BRACE: u8 = 1;
pub(crate) const BRACKET: u8 = 2;
pub(crate) const INVISIBLE: u8 = 3;

/// A span id with this bit asks for the span resolved at the mixed site.
pub(crate) const MIXED_SITE: u32 = 1 << 31;

/// The punctuation characters `proc_macro::Punct::new` accepts: the only
/// ones a compiler hands over, and the only ones the core may answer with.
pub(crate) fn is_punct_char(byte: u8) -> bool {
    b"=<>!~+-*/%^&|@.,;:#$?'".contains(&byte)
}

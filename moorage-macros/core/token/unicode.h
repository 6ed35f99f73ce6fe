// What the lexer needs to know of Unicode: decoding UTF-8, and the classes
// of characters the compiler's own lexer tells apart (whitespace,
// identifier characters, and the characters it escapes when it writes a
// doc comment as a string literal).
#pragma once

#include <cstddef>

#include "base/str.h"
#include "base/string.h"

namespace moorage::token::unicode {

// "No character": what decoding past the end of the text gives, as the
// compiler's lexer has it. A NUL inside the text is no token, so the lexer
// refuses it before this could matter.
inline constexpr char32_t eof = 0;

// ---- UTF-8 --------------------------------------------------------------------

// The offset of the first byte that breaks UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included), or text.size() when the
// whole text is valid.
std::size_t first_invalid_utf8(Str text);

// The code point that starts at byte `at` of valid UTF-8 text, and in
// `length` its length in bytes; eof and a length of 0 past the end.
char32_t decode(Str text, std::size_t at, std::size_t& length);

// ---- classes of characters ----------------------------------------------------

// The compiler's whitespace (Pattern_White_Space): ASCII's, NEXT LINE, the
// two bidi marks and the line and paragraph separators.
bool is_whitespace(char32_t c);

// Identifier characters. Any non-ASCII character that is not whitespace
// counts: the compiler has judged its input against the Unicode identifier
// tables before a macro sees it, so text it accepted has nothing else
// there, and carrying the tables would buy the tools nothing.
bool is_id_start(char32_t c);
bool is_id_continue(char32_t c);

// The non-ASCII characters the compiler escapes as `\u{...}` when it
// writes a doc comment as a string literal (`char::escape_debug`): the
// grapheme extenders and everything it deems unprintable.
bool is_debug_escaped(char32_t c);

// Appends `\u{...}` with the lower-case hex digits of `c`, no leading
// zeros.
void append_escape(String& out, char32_t c);

}  // namespace moorage::token::unicode

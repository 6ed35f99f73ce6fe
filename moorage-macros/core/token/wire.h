// The wire format between the Rust bridge and the core.
//
// The bridge (the moorage-bridge crate) and this codec are the only two
// places that know it; each side has one encoder and one decoder. All
// integers are little-endian u32 ("u32"), single bytes are "u8".
//
// Request, Rust to C++: the macro's input streams (two for an attribute
// macro: arguments, then item; one for the derive).
//
//   request  := VERSION:u8 count:u8 stream*
//   stream   := record* END
//   record   := GROUP delimiter:u8             its content is a later stream
//             | IDENT len:u32 bytes            text as written, `r#` kept
//             | PUNCT_ALONE char:u8 | PUNCT_JOINT char:u8
//             | LITERAL len:u32 bytes          literal as written in source
//
// Streams come breadth first: the `count` input streams, then the content
// of every group in the order the groups were written. Siblings are thus
// numbered one after another, so that a run of input trees handed back
// unchanged is one record.
//
// Nothing in the request names a span or a tree; both are numbered by the
// order of the records:
//   - trees: the k-th record that starts a tree (any but END) is input tree
//     number k, counting from 0;
//   - spans: a leaf takes the next span id, a group the next three (the span
//     from delimiter to delimiter, the opening delimiter, the closing one).
//     Ids start at 1; id 0 is the call site.
// The bridge keeps the trees and spans in the same order, so numbers need no
// bytes.
//
// Response, C++ to Rust: the one output stream.
//
//   response := VERSION:u8 texts:u32 len:u32 bytes stream'
//   stream'  := record'* END
//   record'  := GROUP delimiter:u8 span:u32 stream'
//             | IDENT span:u32 len:u32 bytes
//             | PUNCT_ALONE char:u8 span:u32 | PUNCT_JOINT char:u8 span:u32
//             | LITERAL span:u32 len:u32 bytes
//             | REUSE first:u32 count:u32      input trees first .. first+count-1, as they are
//             | TEXT                           the next run of the text table
//
// The text table is every run of new trees at the call site, as source text,
// each run in brackets: `[run0][run1]...`, `texts` runs in all. The bridge
// has the compiler lex it once, and a TEXT record takes the next run's
// tokens. Lexing text costs the compiler far less than building the trees
// one by one costs the bridge, and one lexing call far less than one per run.
// A run never ends with a joint punctuation character, which could not join
// what follows it; and an input tree that is a joint punctuation character
// comes back alone, as a PUNCT_ALONE record at its span, wherever it is
// followed by a tree other than the one it was joint with: the compiler
// glues joint punctuation to the next, and `<` before a user's `<T as Tr>`
// would read `<<`.
//
// A span id with the top bit set (token/span.h) asks for that span resolved
// at the mixed site. A group made in the core has one span for both
// delimiters: the compiler's interface cannot set them apart. REUSE hands
// back the compiler's own tokens, which is far cheaper for the compiler
// than building the trees again.
//
// Delimiters: 0 parenthesis, 1 brace, 2 bracket, 3 none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/vec.h"
#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::token::wire {

inline constexpr std::uint8_t version = 2;

enum Tag : std::uint8_t {
  kEnd = 0,
  kGroup = 1,
  kIdent = 2,
  kPunctAlone = 3,
  kPunctJoint = 4,
  kLiteral = 5,
  kReuse = 6,
  kText = 7,
};

// Decodes a request. Every tree carries its input tree number + 1 as origin.
// The trees borrow their text from `data`, which must outlive them.
Result<Vec<TokenStream>> decode_request(const std::uint8_t* data, std::size_t size);

// Encodes a response. Trees with an origin become REUSE records.
Vec<std::uint8_t> encode_response(const TokenStream& stream);

}  // namespace moorage::token::wire

// The wire format between the Rust bridge and the core.
//
// The bridge (moorage-macros/src/bridge.rs) and this codec are the only two
// places that know it; each side has one encoder and one decoder. All
// integers are little-endian u32 ("u32"), single bytes are "u8".
//
// Request, Rust to C++: the macro's input streams (two for an attribute
// macro: arguments, then item; one for the derive).
//
//   request  := VERSION:u8 count:u8 stream{count}
//   stream   := record* END
//   record   := GROUP delimiter:u8 stream      the group's content
//             | IDENT len:u32 bytes            text as written, `r#` kept
//             | PUNCT_ALONE char:u8 | PUNCT_JOINT char:u8
//             | LITERAL len:u32 bytes          literal as written in source
//
// Nothing in the request names a span or a tree; both are numbered by the
// order of the records, over all streams, depth first:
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
//   response := VERSION:u8 stream'
//   stream'  := record'* END
//   record'  := GROUP delimiter:u8 span:u32 stream'
//             | IDENT span:u32 len:u32 bytes
//             | PUNCT_ALONE char:u8 span:u32 | PUNCT_JOINT char:u8 span:u32
//             | LITERAL span:u32 len:u32 bytes
//             | REUSE tree:u32                 input tree number `tree`, as is
//             | TEXT len:u32 bytes             new trees at the call site, as source text
//
// A group made in the core has one span for both delimiters: the compiler's
// interface cannot set them apart. REUSE hands back the compiler's own token
// for an input tree the core left unchanged, which is far cheaper for the
// compiler than building the tree again. TEXT carries a run of new trees
// that all stand at the call site (groups only when everything inside them
// does too) as source text: the compiler lexes it at once, and its tokens
// carry the call site, so nothing is lost; building the trees one by one
// costs far more on the bridge's side. A run never ends with a joint
// punctuation character, which text cannot join to what follows it.
//
// Delimiters: 0 parenthesis, 1 brace, 2 bracket, 3 none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::token::wire {

inline constexpr std::uint8_t version = 1;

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

// Groups nested deeper than this are refused, so that no later recursion
// over the trees can run out of stack.
inline constexpr std::size_t max_depth = 256;

// Decodes a request. Every tree carries its input tree number + 1 as origin.
// The trees borrow their text from `data`, which must outlive them.
Result<std::vector<TokenStream>> decode_request(const std::uint8_t* data, std::size_t size);

// Encodes a response. Trees with an origin become REUSE records.
std::vector<std::uint8_t> encode_response(const TokenStream& stream);

}  // namespace moorage::token::wire

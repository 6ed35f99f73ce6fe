// What the fuzz targets and the seed generator share: the bridge's request
// encoder rewritten in C++, the way the compiler calls the three entries,
// and the oracles every answer is held to.
//
// The answer's records are read by one decoder only, the bridge's own
// (moorage-bridge/src/records.rs), which the macro crate's tests hold to the
// core's answers to this directory's wire corpus. Here the oracles look at
// what the core made of a request, before the wire format: the answer must
// be the encoding of it, and it must hold only what the compiler accepts.
// A violated oracle stops the fuzzer.
//
// This code runs in no compiler, so it uses the standard library for its
// own work; it talks to the core in the core's types (token streams, Str,
// Vec).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/str.h"
#include "base/vec.h"
#include "token/source_map.h"
#include "token/token_tree.h"

namespace moorage::fuzz {

inline Str to_str(std::string_view text) {
  return Str(text.data(), text.size());
}
inline std::string_view to_view(Str text) {
  return std::string_view(text.data(), text.size());
}
std::string text_of(const token::TokenStream& stream);
std::string text_of(const token::TokenTree& tree);

// A request as the bridge writes it: VERSION, the stream count, then the
// input streams and the content of every group, breadth first.
std::vector<std::uint8_t> encode_request(const std::vector<token::TokenStream>& streams);

// What a request defines, read as the bridge numbers it. When the bytes are
// no request, no tree, no stream and only the call site's span, and not
// plausible.
struct RequestShape {
  std::size_t streams = 0;
  // Input trees and span ids, id 0 (the call site) counted.
  std::uint32_t trees = 0;
  std::uint32_t spans = 1;
  // Every leaf is one the compiler could have handed over: identifiers and
  // literals with valid text, punctuation from the accepted set. Only then
  // can the core's output be held to what the compiler accepts: garbage
  // text in an input tree may come back in a new one.
  bool plausible = false;
};
RequestShape scan_request(const std::uint8_t* data, std::size_t size);

// The bridge's checks on an identifier's text, before `Ident::new` would
// panic on it, and beyond ASCII the compiler's lexer's (the core's stands
// in for it).
bool valid_ident(std::string_view text);
// `Literal::from_str`: one literal and nothing around it, or a `-` written
// directly before a number.
bool valid_literal(std::string_view text);
bool valid_utf8(std::string_view text);

// The input trees of a decoded request in the wire's numbering: tree k is
// the k-th tree of the request, breadth first.
std::vector<token::TokenTree> input_trees(const Vec<token::TokenStream>& streams);

// Checks what the core made for a request the compiler could have sent,
// tree by tree, as the compiler will take it: a tree that claims to be
// input tree k (it becomes a REUSE record) is exactly that tree, or the
// core's change would be lost; every new tree names a span the request
// defined (`spans` of them, the call site included, either of them at the
// mixed site); new identifiers, literals and punctuation are text the
// compiler accepts as such (checked with the core's lexer); every text run
// is whole tokens, lexing on its own. Returns the first violation, or an
// empty string.
std::string check_output(const token::TokenStream& made,
                         const std::vector<token::TokenTree>& inputs, std::uint32_t spans);

// Checks the text table at the head of an answer, which the compiler reads
// as source text: it lexes, with the compiler's rules, to exactly as
// many bracketed runs as it counts and nothing outside them. Catches a run
// whose text runs into the next one (a comment that swallows what follows
// it). Returns the first violation, or an empty string.
std::string check_text_table(const std::uint8_t* data, std::size_t size);

// Whether the stream, outside of input trees handed back, holds the core's
// rendering of one of its own faults: `compile_error!{"internal error in
// moorage: ..."}`.
bool has_internal_error(const token::TokenStream& stream);

// Turns every `$` written directly before a parenthesized group into an
// invisible group holding the group's content, as the compiler hands a
// macro_rules fragment (`$e` of an `expr`, a `ty`, ...) to a macro. `spans`
// is the map the stream was lexed with, to tell `$(` from `$ (`.
token::TokenStream with_fragments(const token::TokenStream& stream, const token::SourceMap& spans);

// Finds a leading outer attribute `#[NAME]`, `#[NAME(args)]` or
// `#[path::NAME(args)]` (any delimiter) in `item`; on success removes it and
// stores its arguments in `args`.
bool take_attribute(token::TokenStream& item, std::string_view name, token::TokenStream& args);

// One macro call, as the bridge makes it, with every oracle checked: the
// answer's status; for a request the compiler could have sent, the answer
// as the encoding of the core's output (`lib::run` on the same request),
// check_output, check_text_table and the absence of internal errors (when
// `no_internal_errors`). A violation is reported on stderr and aborts.
// Returns what the compiler would have received, its runs realized
// (tools/compiler.h), for a request it could have sent (empty for any
// other); its reused trees borrow their text from `request`.
token::TokenStream checked_call(std::uint32_t entry, const std::vector<std::uint8_t>& request,
                                bool no_internal_errors);

// Runs the three entries on Rust source the way the compiler calls them:
// the attribute (arguments from a leading `#[moorage(...)]`) and the derive
// it attaches (tools/compiler.h), and the drop-hook attribute
// (arguments from a leading `#[pinned_drop(...)]`). `$(...)` becomes an
// invisible group first. False when the text does not lex, or lexes to a
// token the compiler would not make (and no entry is called). Every request
// made is passed to `record` when it is set (the seed generator keeps them).
using RequestSink = void (*)(void* context, std::uint32_t entry,
                             const std::vector<std::uint8_t>& request);
bool run_source(std::string_view source, RequestSink record = nullptr, void* context = nullptr);

// Stops the fuzzer with a report of a violated oracle: aborts, so that
// libFuzzer keeps the input; or, after `throw_on_violation(true)`, throws
// Violation, for the seed generator, which goes on with the next input.
[[noreturn]] void fail(const std::string& what);
struct Violation {
  std::string what;
};
void throw_on_violation(bool enabled);

}  // namespace moorage::fuzz

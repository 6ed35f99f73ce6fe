// What the fuzz targets and the seed generator share: the bridge's half of
// the wire format rewritten in C++ (its request encoder and its response
// decoder, with every check the decoder makes), the way the compiler calls
// the three entries, and the oracles every answer is held to.
//
// The bridge (moorage-bridge/src/lib.rs) turns a malformed answer into a
// compile error rather than a crash, so a core that answers badly fails
// quietly in the user's build. Here every answer goes through the same
// checks, and a failed one stops the fuzzer.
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

// What a request defines, read as the bridge numbers it. `well_formed` is
// false when the bytes are no request at all; the core can then name no
// input tree and no span but the call site.
struct RequestShape {
  bool well_formed = false;
  std::size_t streams = 0;
  // Input trees (REUSE ranges end at or below this) and span ids
  // (likewise, with id 0, the call site, counted).
  std::uint32_t trees = 0;
  std::uint32_t spans = 1;
  // Every leaf is one the compiler could have handed over: identifiers and
  // literals with valid text, punctuation from the accepted set. Only then
  // can the answer be held to what the compiler accepts of the core's own
  // tokens: garbage text in an input tree may come back in a new one.
  bool plausible = false;
};
RequestShape scan_request(const std::uint8_t* data, std::size_t size);

// The bridge's checks on an identifier's text, before `Ident::new` would
// panic on it.
bool valid_ident(std::string_view text);
// `Literal::from_str`: one literal and nothing around it, or a `-` written
// directly before a number.
bool valid_literal(std::string_view text);
bool valid_utf8(std::string_view text);

// Checks a response the way the bridge decodes it, and against what the
// format promises beyond that (the text table's count, merged REUSE
// ranges). With `check_text`, also what the compiler does with the texts:
// identifiers, literals, and the text table, which must lex to exactly one
// bracketed run per TEXT record. Returns the first violation, or an empty
// string.
std::string validate_response(const std::uint8_t* data, std::size_t size,
                              const RequestShape& request, bool check_text);

// The input trees of a decoded request in the wire's numbering: tree k is
// the k-th tree of the request, breadth first.
std::vector<token::TokenTree> input_trees(const Vec<token::TokenStream>& streams);

// The stream the compiler ends up with: REUSE records become the input
// trees they name, the text table is lexed once and each TEXT record takes
// the next run's trees, at the call site; a group's delimiters both take
// its one span. Only for responses that passed the validator with
// `check_text`.
token::TokenStream decode_response(const std::uint8_t* data, std::size_t size,
                                   const std::vector<token::TokenTree>& inputs);

// Whether `received` (what the bridge builds from the answer) holds what the
// core meant to say with `made`, up to what the wire cannot carry: the
// delimiter spans of a group made in the core, and the spacing of a
// punctuation character that no punctuation character follows. A text run
// in `made` stands for the trees its text lexes to on its own, at the call
// site; one that does not lex alone is a difference. A tree that claims to
// be input tree k must also be exactly that tree: otherwise REUSE hands back
// the old tree and the core's change is lost. Returns the first difference,
// or an empty string.
std::string compare_output(const token::TokenStream& made, const token::TokenStream& received,
                           const std::vector<token::TokenTree>& inputs);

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

// When the attribute's output is an item that carries the internal derive,
// the input the compiler hands that derive: the item without the derive
// attribute. False when the compiler would not call the derive.
bool derive_input(const token::TokenStream& attached, token::TokenStream& out);

// One macro call, as the bridge makes it, with every oracle checked: the
// answer's status, the validator, and for a request the compiler could have
// sent, the exact comparison with the core's own output and the absence of
// internal errors (when `no_internal_errors`). A violation is reported on
// stderr and aborts. Returns what the compiler would have received; its
// reused trees borrow their text from `request`.
token::TokenStream checked_call(std::uint32_t entry, const std::vector<std::uint8_t>& request,
                                bool no_internal_errors);

// Runs the three entries on Rust source the way the compiler calls them:
// the attribute (arguments from a leading `#[moorage(...)]`), the derive on
// its output when it carries the derive, and the drop-hook attribute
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

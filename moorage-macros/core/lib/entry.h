// The core's entries: the one C function the Rust bridge calls, and the
// three macro entries it dispatches to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "token/token_tree.h"

extern "C" {

struct MoorageBuffer {
  std::uint8_t* data;
  std::size_t len;
};

// The entries, in the bridge's numbering.
enum MoorageEntry : std::uint32_t {
  kMoorageEntryMoorage = 0,
  kMoorageEntryPinnedDrop = 1,
  kMoorageEntryDerive = 2,
#ifdef MOORAGE_TEST_ENTRIES
  // Raises an internal fault: how the tests reach the path that turns one
  // into a compile error, which no input should reach.
  kMoorageEntryFaultForTests = 0xfau,
#endif
};

// Runs one macro call. `request` holds the input streams in the wire format
// (token/wire.h); on success returns 0 and fills `response` with the output
// stream, which the caller gives back with `moorage_free`. Every failure of
// the core, a bug included, is answered with compile errors at the call site;
// only when not even those can be built (memory is exhausted) does it return
// a non-zero status, with `response` left empty.
std::int32_t moorage_expand(std::uint32_t entry, const std::uint8_t* request,
                            std::size_t request_len, MoorageBuffer* response) noexcept;

void moorage_free(std::uint8_t* data, std::size_t len) noexcept;

}  // extern "C"

namespace moorage::lib {

// `#[moorage(args)]` on `input`: the stream that replaces the item.
token::TokenStream moorage(token::TokenStream args, token::TokenStream input);
// `#[pinned_drop(args)]` on `input`: the stream that replaces the block.
token::TokenStream pinned_drop(token::TokenStream args, token::TokenStream input);
// The internal derive on `input`: the stream placed after the item.
token::TokenStream moorage_internal_derive(token::TokenStream input);

// Decodes a request, runs `entry` and returns the output stream, in the
// current arena (base/arena.h). Internal faults, and memory exhaustion,
// become "internal error in moorage: ..." compile errors at the call site.
token::TokenStream run(std::uint32_t entry, const std::uint8_t* request, std::size_t request_len);

}  // namespace moorage::lib

// Rust source text through the three entries, the way the compiler calls
// them: lexed as the compiler would lex it, with `$(...)` standing for a
// macro_rules fragment (an invisible group); the attribute with the
// arguments of a leading `#[moorage(...)]`, then the derive on its output
// when that carries the derive; the drop-hook attribute with the arguments
// of a leading `#[pinned_drop(...)]`. Every call goes through the wire
// format both ways, and every answer is held to the oracles of
// fuzz/support.h, internal errors included.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/arena.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const moorage::ArenaScope arena;
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  // Text that does not lex never reaches a macro; keep it out of the corpus.
  return moorage::fuzz::run_source(source) ? 0 : -1;
}

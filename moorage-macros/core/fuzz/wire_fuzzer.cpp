// Raw requests into the C entry the bridge calls. The first byte picks the
// entry (its value modulo 3: the attribute, the drop-hook attribute, the
// derive); the rest is the request buffer as it is, well-formed or not.
//
// The core must answer every buffer with status 0, never with a crash, a
// sanitizer report or a hang. When the buffer is a request the compiler
// could have sent (see RequestShape::plausible), the answer must also be the
// encoding of output the compiler accepts, free of internal errors (see
// fuzz/support.h). The bridge's own reader checks the answers to this
// target's corpus, in the macro crate's tests.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/arena.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const moorage::ArenaScope arena;
  // A copy of exactly the request's size, so that a read past its end is
  // one AddressSanitizer sees.
  const std::vector<std::uint8_t> request(data + 1, data + size);
  moorage::fuzz::checked_call(data[0] % 3u, request, true);
  return 0;
}

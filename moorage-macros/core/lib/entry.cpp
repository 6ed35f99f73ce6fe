#include "lib/entry.h"

#include <cstdlib>
#include <cstring>

#include "base/arena.h"
#include "base/fault.h"
#include "pinned_drop/mod.h"
#include "projection/mod.h"
#include "token/error.h"
#include "token/wire.h"

namespace moorage::lib {

using token::Error;
using token::TokenStream;

TokenStream moorage(TokenStream args, TokenStream input) {
  return projection::attribute(moorage::move(args), moorage::move(input));
}

TokenStream pinned_drop(TokenStream args, TokenStream input) {
  return pinned_drop::entry(moorage::move(args), moorage::move(input));
}

TokenStream moorage_internal_derive(TokenStream input) {
  return projection::derive(moorage::move(input));
}

namespace {

TokenStream internal_error(Str what) {
  String text("internal error in moorage: ");
  text += what;
  // The input is not known to be an item that only a module holds.
  return Error::at(token::call_site, moorage::move(text)).to_compile_error_anywhere();
}

TokenStream dispatch(std::uint32_t entry, Vec<TokenStream> streams) {
#ifdef MOORAGE_TEST_ENTRIES
  if (entry == kMoorageEntryFaultForTests) fault("a fault the tests asked for");
#endif
  // An unknown entry is tested before the count, so entry 7 with one stream is answered with
  // "unknown entry" although wanted is 2 for it. The count has to match before the switch, which
  // indexes streams[0] and streams[1] without a test of its own.
  const std::size_t wanted = entry == kMoorageEntryDerive ? 1 : 2;
  if (entry > kMoorageEntryDerive) return internal_error("unknown entry");
  if (streams.size() != wanted) return internal_error("wrong number of token streams");
  switch (entry) {
    case kMoorageEntryMoorage:
      return moorage(moorage::move(streams[0]), moorage::move(streams[1]));
    case kMoorageEntryPinnedDrop:
      return pinned_drop(moorage::move(streams[0]), moorage::move(streams[1]));
    default:
      return moorage_internal_derive(moorage::move(streams[0]));
  }
}

}  // namespace

TokenStream run(std::uint32_t entry, const std::uint8_t* request, std::size_t request_len) {
  TokenStream output;
  const char* fault = catch_fault([&] {
    auto streams = token::wire::decode_request(request, request_len);
    output = streams ? dispatch(entry, *moorage::move(streams))
                     : streams.error().to_compile_error_anywhere();
  });
  // What the fault left in the arena stays there, unreachable, until the
  // call ends.
  if (fault != nullptr) return internal_error(fault);
  return output;
}

}  // namespace moorage::lib

extern "C" std::int32_t moorage_expand(std::uint32_t entry, const std::uint8_t* request,
                                       std::size_t request_len, MoorageBuffer* response) noexcept {
  if (response == nullptr) return 1;
  response->data = nullptr;
  response->len = 0;
  const moorage::ArenaScope arena;
  moorage::Vec<std::uint8_t> bytes;
  // A fault here, outside run(), is one in building the internal error
  // itself or in encoding: memory is exhausted. There is no answer then.
  const char* fault = moorage::catch_fault([&] {
    bytes = moorage::token::wire::encode_response(moorage::lib::run(entry, request, request_len));
  });
  if (fault != nullptr) return 1;
  // malloc: the buffer outlives the call's arena, and crosses to Rust and
  // back through C.
  auto* data = static_cast<std::uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (data == nullptr) return 1;
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  response->data = data;
  response->len = bytes.size();
  return 0;
}

extern "C" void moorage_free(std::uint8_t* data, std::size_t /*len*/) noexcept {
  std::free(data);
}

#include "lib/entry.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "moorage/mod.h"
#include "pinned_drop/mod.h"
#include "token/error.h"
#include "token/wire.h"

namespace moorage::lib {

using token::Error;
using token::TokenStream;

TokenStream moorage(TokenStream args, TokenStream input) {
  return projection::attribute(std::move(args), std::move(input));
}

TokenStream pinned_drop(TokenStream args, TokenStream input) {
  return pinned_drop::entry(std::move(args), std::move(input));
}

TokenStream moorage_internal_derive(TokenStream input) {
  return projection::derive(std::move(input));
}

namespace {

TokenStream internal_error(std::string_view what) {
  return Error::at(token::call_site, "internal error in moorage: " + std::string(what))
      .to_compile_error();
}

TokenStream dispatch(std::uint32_t entry, std::vector<TokenStream> streams) {
  const std::size_t wanted = entry == kMoorageEntryDerive ? 1 : 2;
  if (streams.size() != wanted) return internal_error("wrong number of token streams");
  switch (entry) {
    case kMoorageEntryMoorage:
      return moorage(std::move(streams[0]), std::move(streams[1]));
    case kMoorageEntryPinnedDrop:
      return pinned_drop(std::move(streams[0]), std::move(streams[1]));
    case kMoorageEntryDerive:
      return moorage_internal_derive(std::move(streams[0]));
    default:
      return internal_error("unknown entry");
  }
}

}  // namespace

TokenStream run(std::uint32_t entry, const std::uint8_t* request, std::size_t request_len) {
  try {
    auto streams = token::wire::decode_request(request, request_len);
    if (!streams) return streams.error().to_compile_error();
    return dispatch(entry, std::move(*streams));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    return internal_error(e.what());
  } catch (...) {
    return internal_error("unknown exception");
  }
}

}  // namespace moorage::lib

extern "C" std::int32_t moorage_expand(std::uint32_t entry, const std::uint8_t* request,
                                       std::size_t request_len, MoorageBuffer* response) noexcept {
  if (response == nullptr) return 1;
  response->data = nullptr;
  response->len = 0;
  try {
    const std::vector<std::uint8_t> bytes =
        moorage::token::wire::encode_response(moorage::lib::run(entry, request, request_len));
    // malloc rather than new[]: the buffer crosses to Rust and back through C.
    auto* data = static_cast<std::uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (data == nullptr) return 1;
    std::memcpy(data, bytes.data(), bytes.size());
    response->data = data;
    response->len = bytes.size();
    return 0;
  } catch (...) {
    return 1;
  }
}

extern "C" void moorage_free(std::uint8_t* data, std::size_t /*len*/) noexcept {
  std::free(data);
}

// Spans as small ids.
//
// The core never sees the compiler's spans. The bridge numbers every span it
// hands over and keeps the real ones on its side; generated tokens name a span
// by its number and the bridge maps it back. Id 0 is always the call site of
// the macro, which is also what tokens made from nothing carry.
#pragma once

#include <cstdint>

namespace moorage::token {

using SpanId = std::uint32_t;

inline constexpr SpanId call_site = 0;

}  // namespace moorage::token

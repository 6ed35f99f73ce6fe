// Spans as small ids.
//
// The core never sees the compiler's spans. The bridge numbers every span it
// hands over and keeps the real ones on its side; generated tokens name a span
// by its number and the bridge maps it back. Id 0 is always the call site of
// the macro, which is also what tokens made from nothing carry.
//
// A span can also be asked for as resolved at the mixed site: located where
// the span is, but resolved as the macro's own code is (macro_rules!
// hygiene, and the macro crate's edition). A leading `::` made at a user's
// token needs it: in a 2015 crate, `::core` at the user's span names an item
// of the crate root, not the `core` crate.
#pragma once

#include <cstdint>

namespace moorage::token {

using SpanId = std::uint32_t;

inline constexpr SpanId call_site = 0;

// The flag that asks for mixed-site resolution of a span id.
inline constexpr SpanId mixed_site_flag = SpanId{1} << 31;

constexpr SpanId resolved_at_mixed_site(SpanId span) {
  return span | mixed_site_flag;
}

}  // namespace moorage::token

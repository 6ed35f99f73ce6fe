// Source positions of spans, for tools and tests that lex Rust text
// themselves. Inside the compiler the bridge keeps the real spans instead.
#pragma once

#include <cstdint>

#include "base/string.h"
#include "base/vec.h"
#include "token/span.h"

namespace moorage::token {

// Lines and columns count from 1; columns count Unicode code points, as the
// compiler's own diagnostics do.
struct SourcePosition {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

// From the first character of a token to the position just after its last.
struct SourceRange {
  SourcePosition start;
  SourcePosition end;
};

class SourceMap {
 public:
  SpanId add(SourceRange range) {
    ranges_.push_back(range);
    return static_cast<SpanId>(ranges_.size());
  }

  // The range of a span, or nullptr for the call site and unknown ids. A
  // span asked for at the mixed site is located where the span itself is.
  const SourceRange* find(SpanId span) const {
    span &= ~mixed_site_flag;
    if (span == call_site || span > ranges_.size()) return nullptr;
    return &ranges_[span - 1];
  }

  // "line:column" of the start of a span, or "call site".
  String describe(SpanId span) const {
    const SourceRange* range = find(span);
    if (range == nullptr) return "call site";
    String text;
    text.append_number(range->start.line);
    text += ':';
    text.append_number(range->start.column);
    return text;
  }

 private:
  Vec<SourceRange> ranges_;
};

}  // namespace moorage::token

#include "token/compare.h"

#include <algorithm>

namespace moorage::token {

TreeDifference first_difference(const TokenStream& expected, const TokenStream& actual,
                                SpanId end) {
  const std::size_t n = std::min(expected.size(), actual.size());
  for (std::size_t i = 0; i < n; ++i) {
    const TokenTree& e = expected[i];
    const TokenTree& a = actual[i];
    bool same = e.kind() == a.kind() && e.span() == a.span() && e.text() == a.text() &&
                e.punct_char() == a.punct_char() && e.spacing() == a.spacing();
    if (same && e.is_group()) {
      same = e.delimiter() == a.delimiter() && e.span_open() == a.span_open() &&
             e.span_close() == a.span_close();
      if (same) {
        TreeDifference inner = first_difference(e.stream(), a.stream(), e.span_close());
        if (inner.kind != TreeDifference::None) return inner;
      }
    }
    if (!same) return TreeDifference{TreeDifference::Differ, &e, &a, end};
  }
  if (expected.size() > actual.size()) {
    return TreeDifference{TreeDifference::Missing, &expected[n], nullptr, end};
  }
  if (actual.size() > expected.size()) {
    return TreeDifference{TreeDifference::Extra, nullptr, &actual[n], end};
  }
  return TreeDifference{};
}

}  // namespace moorage::token

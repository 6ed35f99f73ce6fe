// Exact comparison of token streams, for the tools and tests that hold the
// parser and printer to the input: kinds, text, spacing, delimiters and
// spans, at every depth. Text runs compare by their text.
#pragma once

#include "token/span.h"
#include "token/token_tree.h"

namespace moorage::token {

struct TreeDifference {
  enum Kind { None, Differ, Missing, Extra };
  Kind kind = None;
  // Differ and Missing: the expected tree; Differ and Extra: the actual one.
  const TokenTree* expected = nullptr;
  const TokenTree* actual = nullptr;
  // Missing and Extra: where the stream that lacks a tree or has one too
  // many ends (its group's closing delimiter, or `end` at the top).
  SpanId end = call_site;
};

// The first difference in source order, a group before its content. The
// trees it points to belong to `expected` and `actual`.
TreeDifference first_difference(const TokenStream& expected, const TokenStream& actual,
                                SpanId end = call_site);

}  // namespace moorage::token

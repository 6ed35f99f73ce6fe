/*
 * Walks two token streams in step, comparing each pair of trees by itself before the streams
 * inside them, and stops at the first mismatch.
 */
#include "token/compare.h"

#include "base/vec.h"

namespace moorage::token {
namespace {

// The two trees alike, their contents aside.
bool compare_same_tree(const TokenTree& e, const TokenTree& a) {
  if (e.kind() != a.kind() || e.span() != a.span() || e.text() != a.text() ||
      e.punct_char() != a.punct_char() || e.spacing() != a.spacing()) {
    return false;
  }
  // The kinds already match here, so `a` is a group whenever `e` is.
  return !e.is_group() || (e.delimiter() == a.delimiter() && e.span_open() == a.span_open() &&
                           e.span_close() == a.span_close());
}

}  // namespace

TreeDifference first_difference(const TokenStream& expected, const TokenStream& actual,
                                SpanId end) {
  // An explicit stack of the pairs of streams being walked: the depth of a
  // stream is its author's to choose.
  struct Frame {
    const TokenStream* expected;
    const TokenStream* actual;
    std::size_t index;
    SpanId end;
  };
  Vec<Frame> stack;
  stack.push_back(Frame{&expected, &actual, 0, end});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const TokenStream& e = *frame.expected;
    const TokenStream& a = *frame.actual;
    // Advanced before any push, so the frame resumes at the next sibling once a group's content is
    // done.
    const std::size_t i = frame.index++;
    // Lengths count only after the shared prefix has matched: with three expected trees and two
    // actual, `i` reaches 2 and `e[2]` is Missing.
    if (i == e.size() || i == a.size()) {
      if (e.size() > a.size())
        return TreeDifference{TreeDifference::Missing, &e[i], nullptr, frame.end};
      if (a.size() > e.size())
        return TreeDifference{TreeDifference::Extra, nullptr, &a[i], frame.end};
      stack.pop_back();
      continue;
    }
    if (!compare_same_tree(e[i], a[i])) {
      return TreeDifference{TreeDifference::Differ, &e[i], &a[i], frame.end};
    }
    if (e[i].is_group()) {
      const TokenTree& group = e[i];
      // Growing the stack can move its frames, so `frame` must not be used after this.
      stack.push_back(Frame{&group.stream(), &a[i].stream(), 0, group.span_close()});
    }
  }
  return TreeDifference{};
}

}  // namespace moorage::token

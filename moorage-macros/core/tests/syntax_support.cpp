/*
 * Turns source text into tokens and trees for syntax tests, and turns trees and errors back into
 * strings a test can compare. `parse` goes through `lex` and keeps the span map beside the tokens
 * and the result, because the error helpers look an error's spans up in the map that the same
 * lexing filled. A source that does not lex is recorded as a test failure without stopping the
 * caller, which goes on with an empty stream. `dump` and `same_tokens` recurse once for each level
 * of nesting.
 */
#include "tests/syntax_support.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "token/lexer.h"
#include "token/text.h"

namespace moorage::test {

using syntax::Node;
using syntax::NodeKind;
using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

TokenStream lex(std::string_view source, token::SourceMap& spans) {
  auto tokens = token::lex(source, spans);
  if (!tokens) {
    ADD_FAILURE() << "does not lex: " << source << "\n" << tokens.error().text();
    return {};
  }
  return *tokens;
}

Parsed parse(std::string_view source, syntax::ParseFn parse) {
  Parsed parsed;
  // Unqualified, the SourceMap argument would also bring token::lex into the lookup.
  parsed.tokens = test::lex(source, parsed.spans);
  parsed.result = syntax::parse_all(parsed.tokens, parse);
  return parsed;
}

namespace {

void dump_into(const Node& node, std::string& out) {
  if (node.is_leaf()) {
    out += token::to_text(node.token());
    return;
  }
  if (node.is_group()) {
    // The delimiter's numeric value indexes both tables, so their order must match the Delimiter
    // enum's.
    static constexpr const char* open[] = {"(", "{", "[", "<<"};
    static constexpr const char* close[] = {")", "}", "]", ">>"};
    const auto d = static_cast<std::size_t>(node.token().delimiter());
    out += open[d];
    for (std::size_t i = 0; i < node.children().size(); ++i) {
      if (i > 0) out += ' ';
      dump_into(node.children()[i], out);
    }
    out += close[d];
    return;
  }
  out += '(';
  out += syntax::kind_name(node.kind());
  for (const Node& child : node.children()) {
    out += ' ';
    dump_into(child, out);
  }
  out += ')';
}

std::string describe_tree(const TokenTree& tree) {
  std::string text = token::to_text(tree);
  if (text.size() > 40) text = text.substr(0, 40) + "...";
  return "`" + text + "` (span " + std::to_string(tree.span()) + ")";
}

}  // namespace

std::string dump(const Node& node) {
  std::string out;
  dump_into(node, out);
  return out;
}

std::string describe(const token::Error& error, const token::SourceMap& spans) {
  return error.text() + " @ " + spans.describe(error.messages()[0].start);
}

namespace {

// The byte offset of a line and column (both from 1, columns in code points).
std::size_t offset_of(std::string_view source, token::SourcePosition at) {
  // For 2:2 in "a\nbc", the first loop stops just past the line break at offset 2, and the second
  // moves one column on to offset 3, the `c`. Both stop at the end of the source.
  std::size_t offset = 0;
  for (std::uint32_t line = 1; line < at.line && offset < source.size(); ++offset) {
    if (source[offset] == '\n') ++line;
  }
  for (std::uint32_t column = 1; column < at.column && offset < source.size(); ++column) {
    ++offset;
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them makes a character of several
    // bytes count as one column.
    while (offset < source.size() && (static_cast<unsigned char>(source[offset]) & 0xC0) == 0x80) {
      ++offset;
    }
  }
  return offset;
}

}  // namespace

std::string located_text(std::string_view source, const token::SourceMap& spans,
                         const token::Error& error) {
  const token::Message& message = error.messages()[0];
  const token::SourceRange* start = spans.find(message.start);
  const token::SourceRange* end = spans.find(message.end);
  if (start == nullptr || end == nullptr) return "<call site>";
  const std::size_t from = offset_of(source, start->start);
  const std::size_t to = offset_of(source, end->end);
  // The test also keeps the unsigned `to - from` from wrapping around when the end lies before the
  // start.
  return to > from ? std::string(source.substr(from, to - from)) : std::string();
}

std::string describe_located(std::string_view source, const token::SourceMap& spans,
                             const token::Error& error) {
  return error.text() + " @ `" + located_text(source, spans, error) + "`";
}

bool same_tokens(const TokenStream& expected, const TokenStream& actual, std::string* why) {
  const std::size_t n = std::min(expected.size(), actual.size());
  for (std::size_t i = 0; i < n; ++i) {
    const TokenTree& e = expected[i];
    const TokenTree& a = actual[i];
    bool same = e.kind() == a.kind() && e.span() == a.span() && e.text() == a.text() &&
                e.punct_char() == a.punct_char() && e.spacing() == a.spacing();
    if (same && e.is_group()) {
      same = e.delimiter() == a.delimiter() && e.span_open() == a.span_open() &&
             e.span_close() == a.span_close();
      // The inner call has already described the exact tree that differs, so `why` must not be
      // overwritten with the whole group.
      if (same && !same_tokens(e.stream(), a.stream(), why)) return false;
    }
    if (!same) {
      if (why != nullptr) *why = "expected " + describe_tree(e) + ", got " + describe_tree(a);
      return false;
    }
  }
  // Here the common part is equal and n is the shorter size: with 3 expected and 2 actual trees,
  // expected[2] is reported missing.
  if (expected.size() != actual.size()) {
    if (why != nullptr) {
      *why = expected.size() > actual.size() ? "missing " + describe_tree(expected[n])
                                             : "extra " + describe_tree(actual[n]);
    }
    return false;
  }
  return true;
}

}  // namespace moorage::test

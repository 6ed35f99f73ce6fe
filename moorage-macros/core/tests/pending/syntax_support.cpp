/*
 * Turns source text into tokens and syntax trees for parser tests and compares the outcome with
 * expected text. Text is lexed, `$` fragments are rewritten into real trees, and the parser runs
 * over the result. The span map, the tokens and the result travel together in one Parsed, because
 * an error's spans mean nothing without the map they were recorded in. A successful parse is
 * judged twice, by its dump and by printing it back to tokens. Failures here are non-fatal, so a
 * table goes on to its next row after a bad one.
 */
#include "tests/syntax_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "token/compare.h"
#include "token/lexer.h"
#include "token/text.h"

namespace moorage::test {

using syntax::Node;
using syntax::NodeKind;
using syntax::ParseFn;
using syntax::ParseStream;
using token::Delimiter;
using token::Result;
using token::TokenStream;
using token::TokenTree;

TokenStream lex(std::string_view source, token::SourceMap& spans) {
  auto tokens = token::lex(source, spans);
  if (!tokens) {
    // ADD_FAILURE records the failure without leaving the function, so callers carry on with an
    // empty stream.
    ADD_FAILURE() << "does not lex: " << source << "\n" << tokens.error().text();
    return {};
  }
  return *tokens;
}

Parsed parse(std::string_view source, syntax::ParseFn parse) {
  Parsed parsed;
  // The qualifier turns off argument-dependent lookup, which would otherwise bring in token::lex
  // as well, since SourceMap lives in that namespace.
  parsed.tokens = test::lex(source, parsed.spans);
  parsed.result = syntax::parse_all(parsed.tokens, parse);
  return parsed;
}

namespace {

// Appends to one shared string while it walks down. Leaves are tested first, then groups; what
// remains is a construct with a kind name.
void dump_into(const Node& node, std::string& out) {
  if (node.is_leaf()) {
    out += token::to_text(node.token());
    return;
  }
  if (node.is_group()) {
    // Indexed by the numeric value of the delimiter, so the order must follow the enum:
    // parenthesis, brace, bracket, none. The invisible group prints as `<<` and `>>` so that a
    // dump can show it.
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
  // Keeps failure messages short: a text of 50 bytes comes out as its first 40 and three dots.
  if (text.size() > 40) text = text.substr(0, 40) + "...";
  return "`" + text + "` (span " + std::to_string(tree.span()) + ")";
}

}  // namespace

std::string dump(const Node& node) {
  std::string out;
  dump_into(node, out);
  return out;
}

std::string compact(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Spaces inside string literals go too, so both sides of a comparison have to pass through
    // here.
    if (c != ' ' && c != '\n') out += c;
  }
  return out;
}

std::string compact(const TokenStream& tokens) {
  return compact(token::to_text(tokens));
}

std::string describe(const token::Error& error, const token::SourceMap& spans) {
  return error.text() + " @ " + spans.describe(error.messages()[0].start);
}

namespace {

// The byte offset of a line and column (both from 1, columns in code points).
std::size_t offset_of(std::string_view source, token::SourcePosition at) {
  std::size_t offset = 0;
  for (std::uint32_t line = 1; line < at.line && offset < source.size(); ++offset) {
    if (source[offset] == '\n') ++line;
  }
  for (std::uint32_t column = 1; column < at.column && offset < source.size(); ++column) {
    ++offset;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and count for no column. After a
    // two-byte character at the start of a line, column 2 is therefore byte 2. A position past the
    // end stops at the size of the source.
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
  // The sizes are unsigned, so the length is computed only when `to` lies beyond `from`; otherwise
  // the text is empty.
  return to > from ? std::string(source.substr(from, to - from)) : std::string();
}

std::string describe_located(std::string_view source, const token::SourceMap& spans,
                             const token::Error& error) {
  return error.text() + " @ `" + located_text(source, spans, error) + "`";
}

bool same_tokens(const TokenStream& expected, const TokenStream& actual, std::string* why) {
  const token::TreeDifference difference = token::first_difference(expected, actual);
  // `why` may be null, and a string passed in keeps its old content when the streams match.
  if (why != nullptr) {
    switch (difference.kind) {
      case token::TreeDifference::None:
        break;
      case token::TreeDifference::Differ:
        *why = "expected " + describe_tree(*difference.expected) + ", got " +
               describe_tree(*difference.actual);
        break;
      case token::TreeDifference::Missing:
        *why = "missing " + describe_tree(*difference.expected);
        break;
      case token::TreeDifference::Extra:
        *why = "extra " + describe_tree(*difference.actual);
        break;
    }
  }
  return difference.kind == token::TreeDifference::None;
}

// Works on pairs of neighbouring trees: `$(a) + $crate` is lexed as five trees and comes back as
// three. A `$` before anything else is copied unchanged.
TokenStream with_fragments(const TokenStream& tokens) {
  TokenStream out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TokenTree& tree = tokens[i];
    const TokenTree* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
    if (tree.is_punct('$') && next != nullptr && next->is_group(Delimiter::Parenthesis)) {
      // The invisible group takes over the three spans of the parentheses it replaces, and its
      // content is converted in turn, so fragments can nest.
      out.push_back(TokenTree::group(Delimiter::None, with_fragments(next->stream()), next->span(),
                                     next->span_open(), next->span_close()));
      ++i;
    } else if (tree.is_punct('$') && next != nullptr && next->is_ident("crate")) {
      out.push_back(TokenTree::ident("$crate", tree.span()));
      ++i;
    } else if (tree.is_group()) {
      // Ordinary groups are rebuilt with their own delimiter and spans, only so that fragments
      // inside them are found.
      out.push_back(TokenTree::group(tree.delimiter(), with_fragments(tree.stream()), tree.span(),
                                     tree.span_open(), tree.span_close()));
    } else {
      out.push_back(tree);
    }
  }
  return out;
}

Parsed parse_with_fragments(std::string_view source, ParseFn parse, bool in_group) {
  Parsed parsed;
  // The rewritten stream is what is stored, so the later round trip is checked against the
  // fragments and not against the `$` spelling.
  parsed.tokens = with_fragments(test::lex(source, parsed.spans));
  if (!in_group) {
    parsed.result = syntax::parse_all(parsed.tokens, parse);
  } else if (parsed.tokens.size() != 1) {
    // The result stays "not parsed", which no table expects.
    ADD_FAILURE() << source << ": " << parsed.tokens.size() << " trees, not one group";
  } else {
    const TokenTree& group = parsed.tokens[0];
    parsed.result = syntax::parse_all(group.stream(), parse, group.span_close());
  }
  return parsed;
}

std::string brief(std::string dump) {
  static constexpr std::string_view wrappers[] = {"(ExprPath (Path (PathSegment ",
                                                  "(TypePath (Path (PathSegment "};
  for (std::string_view wrapper : wrappers) {
    std::size_t pos = 0;
    while ((pos = dump.find(wrapper, pos)) != std::string::npos) {
      const std::size_t name = pos + wrapper.size();
      const std::size_t end = dump.find_first_of(" ()", name);
      // The name must be followed at once by the three closing parentheses of segment, path and
      // wrapper. A segment with generic arguments has a space there and stays written out in full.
      if (end != std::string::npos && dump.compare(end, 3, ")))") == 0) {
        dump.replace(pos, end + 3 - pos, dump.substr(name, end - name));
      } else {
        // Moving on to the name guarantees progress and still finds wrappers nested in the
        // arguments.
        pos = name;
      }
    }
  }
  return dump;
}

namespace {

// expect_dump, comparing the brief dump when `brief_dump` is set.
void support_expect_dump(std::string_view source, ParseFn parse, std::string_view expected,
                         bool brief_dump) {
  Parsed parsed = parse_with_fragments(source, parse);
  if (!parsed.result.ok()) {
    ADD_FAILURE() << source << ": " << describe(parsed.result.error(), parsed.spans);
    return;
  }
  const std::string full = dump(*parsed.result);
  EXPECT_EQ(brief_dump ? brief(full) : full, std::string(expected)) << source;
  std::string why;
  // The comparison includes spans, so a parser that drops, reorders or respans a token fails here
  // even when its dump is right.
  EXPECT_TRUE(same_tokens(parsed.tokens, syntax::to_tokens(*parsed.result), &why))
      << source << ": " << why;
}

}  // namespace

void expect_dump(std::string_view source, ParseFn parse, std::string_view dump) {
  support_expect_dump(source, parse, dump, false);
}

void expect_error(std::string_view source, ParseFn parse, std::string_view error, bool in_group) {
  Parsed parsed = parse_with_fragments(source, parse, in_group);
  if (parsed.result.ok()) {
    ADD_FAILURE() << source << ": parsed as " << dump(*parsed.result);
    return;
  }
  EXPECT_EQ(describe(parsed.result.error(), parsed.spans), std::string(error)) << source;
}

void check_dumps(ParseFn parse, std::span<const DumpCase> cases) {
  for (const DumpCase& c : cases)
    support_expect_dump(c.source, parse, c.dump, false);
}

void check_dumps(ParseFn parse, std::initializer_list<DumpCase> cases) {
  // The list's array lives until the end of the calling expression, which is long enough for the
  // span.
  check_dumps(parse, std::span<const DumpCase>(cases.begin(), cases.size()));
}

void check_brief_dumps(ParseFn parse, std::span<const DumpCase> cases) {
  for (const DumpCase& c : cases)
    support_expect_dump(c.source, parse, c.dump, true);
}

void check_brief_dumps(ParseFn parse, std::initializer_list<DumpCase> cases) {
  check_brief_dumps(parse, std::span<const DumpCase>(cases.begin(), cases.size()));
}

void check_errors(ParseFn parse, std::span<const ErrorCase> cases) {
  for (const ErrorCase& c : cases)
    expect_error(c.source, parse, c.error, c.in_group);
}

void check_errors(ParseFn parse, std::initializer_list<ErrorCase> cases) {
  check_errors(parse, std::span<const ErrorCase>(cases.begin(), cases.size()));
}

Result<Node> then_rest(ParseStream& input, ParseFn parse) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY_ASSIGN(Node node, parse(input));
  out.children().push_back(std::move(node));
  // Taking the rest also uses up the input, which parse_all demands, so a parser that stops early
  // can still be run through the tables.
  input.rest(out.children());
  return out;
}

Result<Node> collect(ParseStream& input, ListParseFn parse) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY(parse(input, out.children()));
  return out;
}

Result<Node> collect_then_rest(ParseStream& input, ListParseFn parse) {
  MOORAGE_TRY_ASSIGN(Node out, collect(input, parse));
  input.rest(out.children());
  return out;
}

}  // namespace moorage::test

/*
 * Lexes source text into token streams, runs parsers over them, and renders tokens, syntax nodes
 * and errors as short strings that tests can compare. Text passes through a lexing helper, with or
 * without fragment spelling, into a parse helper, whose result keeps the tokens, the source map
 * and the outcome together because describing an error needs the spans recorded while lexing. The
 * table checkers near the end run that path case by case and report non-fatal GoogleTest failures,
 * so a bad case doesn't hide later ones. A listener registered during static initialization also
 * brackets each test with an arena.
 */
#include "tests/support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "base/arena.h"
#include "token/compare.h"
#include "token/keywords.h"
#include "token/lexer.h"
#include "token/text.h"

namespace moorage {

namespace {

// Every test gets an arena of its own (base/arena.h), open from its start
// to its end, so that what a test builds with the core's containers lives
// as long as the test.
class ArenaPerTest : public testing::EmptyTestEventListener {
 public:
  // The scope is held by pointer because it has to outlive this callback and close only when
  // OnTestEnd runs.
  void OnTestStart(const testing::TestInfo& /*test*/) override { arena_ = new ArenaScope; }
  void OnTestEnd(const testing::TestInfo& /*test*/) override {
    delete arena_;
    arena_ = nullptr;
  }

 private:
  // Owned by the listener, and null whenever no test is running.
  ArenaScope* arena_ = nullptr;
};

// Registered before GoogleTest's main runs the tests.
const bool support_arena_per_test = [] {
  // Append hands the listener over to GoogleTest, which deletes it. The constant exists only so
  // that this lambda runs before main.
  testing::UnitTest::GetInstance()->listeners().Append(new ArenaPerTest);
  return true;
}();

}  // namespace

// GoogleTest finds this by argument-dependent lookup when an assertion prints a value. The quotes
// make an empty text or a trailing space visible in the failure message.
void PrintTo(Str text, std::ostream* out) {
  *out << '"';
  out->write(text.data(), static_cast<std::streamsize>(text.size()));
  *out << '"';
}

void PrintTo(const String& text, std::ostream* out) {
  PrintTo(text.view(), out);
}

// Unlike PrintTo, this adds no quotes, so sources and error texts streamed into a failure message
// read as plain text.
std::ostream& operator<<(std::ostream& out, Str text) {
  return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::ostream& operator<<(std::ostream& out, const String& text) {
  return out << text.view();
}

}  // namespace moorage

namespace moorage::test {

using syntax::Grammar;
using syntax::Node;
using syntax::NodeKind;
using syntax::ParseFn;
using syntax::ParseStream;
using token::Delimiter;
using token::Result;
using token::SourceMap;
using token::TokenStream;
using token::TokenTree;

// ---- lexing -------------------------------------------------------------------

TokenStream lex(Str source, SourceMap& spans) {
  auto tokens = token::lex(source, spans);
  if (!tokens) {
    // The failure is non-fatal: the test is marked failed, but the caller goes on with an empty
    // stream.
    ADD_FAILURE() << "does not lex: " << source << "\n"
                  << tokens.error().text() << " @ "
                  << spans.describe(tokens.error().messages().front().start);
    return {};
  }
  return *tokens;
}

// Lets a test spell what a macro_rules expansion hands over: `$(...)` becomes an invisible group
// and `$crate` a single identifier. For example, `$(a + b) * 2` becomes a None group holding `a +
// b`, then `*` and `2`. The function recurses, so fragments inside ordinary groups and inside
// other fragments are converted too.
TokenStream with_fragments(const TokenStream& tokens) {
  TokenStream out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TokenTree& tree = tokens[i];
    // Null at the last tree, so a trailing `$` falls through to the final branch and is copied
    // unchanged.
    const TokenTree* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
    if (tree.is_punct('$') && next != nullptr && next->is_group(Delimiter::Parenthesis)) {
      // The invisible group takes over the spans of the parentheses it replaces, so an error at
      // its edges still points into the source.
      out.push_back(TokenTree::group(Delimiter::None, with_fragments(next->stream()), next->span(),
                                     next->span_open(), next->span_close()));
      // The tree after the `$` went into the output with it, so step over it.
      ++i;
    } else if (tree.is_punct('$') && next != nullptr && next->is_ident(kw::crate)) {
      out.push_back(TokenTree::ident("$crate", tree.span()));
      ++i;
    } else if (tree.is_group()) {
      out.push_back(TokenTree::group(tree.delimiter(), with_fragments(tree.stream()), tree.span(),
                                     tree.span_open(), tree.span_close()));
    } else {
      out.push_back(tree);
    }
  }
  return out;
}

TokenStream lex_with_fragments(Str source, SourceMap& spans) {
  // The qualified name is needed: an unqualified call would also find token::lex through the
  // SourceMap argument and be ambiguous.
  return with_fragments(test::lex(source, spans));
}

// Numbers the trees in source order, a group before its content. Starting from 0, `a (b) c` gives
// a 0, the group 1, b 2 and c 3. `next` is left one past the last number used, so a further call
// can carry on from there.
TokenStream as_input(const TokenStream& tokens, std::uint32_t& next) {
  TokenStream out;
  for (const TokenTree& tree : tokens) {
    // Taken before the recursion below, which advances `next` for the group's content.
    const std::uint32_t origin = next++;
    const TokenTree copy = tree.is_group()
                               ? TokenTree::group(tree.delimiter(), as_input(tree.stream(), next),
                                                  tree.span(), tree.span_open(), tree.span_close())
                               : tree;
    out.push_back(copy.with_origin(origin));
  }
  return out;
}

// The path is relative to the test data directory. Binary mode keeps the bytes as they are on
// disk, so line endings aren't translated.
String read_test_data(Str path) {
  std::string full(MOORAGE_TEST_DATA);
  full += '/';
  full.append(path.data(), path.size());
  std::ifstream in(full, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  // An empty file counts as unreadable, so a test can't pass by checking nothing.
  if (!in || bytes.empty()) ADD_FAILURE() << "cannot read " << full;
  return String(str(bytes));
}

// ---- looking at tokens ----------------------------------------------------------

namespace {

// Writes identifiers as `i:`, literals as `l:`, text runs as `t:` and punctuation as `p:`, with a
// trailing `J` when it is joint. So `a::b` reads `i:a p::J p:: i:b`: only the first colon joins
// the next.
void support_shape_into(const TokenStream& stream, String& out) {
  for (const TokenTree& tree : stream) {
    if (!out.empty()) out += ' ';
    switch (tree.kind()) {
      case TokenTree::Kind::Ident:
        out += "i:";
        out += tree.text();
        break;
      case TokenTree::Kind::Literal:
        out += "l:";
        out += tree.text();
        break;
      case TokenTree::Kind::TextRun:
        out += "t:";
        out += tree.text();
        break;
      case TokenTree::Kind::Punct:
        out += "p:";
        out += tree.punct_char();
        if (tree.spacing() == token::Spacing::Joint) out += 'J';
        break;
      case TokenTree::Kind::Group: {
        // Indexed by the numeric value of the delimiter, so the order must match the enum's. The
        // last pair, `<` and `>`, stands for an invisible group.
        static constexpr char open[] = "({[<";
        static constexpr char close[] = ")}]>";
        const auto d = static_cast<std::size_t>(tree.delimiter());
        out += open[d];
        // The content is collected apart because the separator test above looks at whether `out`
        // is empty, and because an empty group prints as `()` while a filled one gets inner
        // spaces, as in `( i:a )`.
        String inner;
        support_shape_into(tree.stream(), inner);
        if (!inner.empty()) {
          out += ' ';
          out += inner;
          out += ' ';
        }
        out += close[d];
        break;
      }
    }
  }
}

// Names one tree in a mismatch message. The text is cut at 40 characters, since a differing group
// may hold a whole item; the span number tells apart trees with the same text.
String support_describe_tree(const TokenTree& tree) {
  const String text = token::to_text(tree);
  String out("`");
  out += text.view().substr(0, 40);
  if (text.size() > 40) out += "...";
  out += "` (span ";
  out.append_number(tree.span());
  out += ')';
  return out;
}

}  // namespace

String shape(const TokenStream& stream) {
  String out;
  support_shape_into(stream, out);
  return out;
}

// Drops spaces and newlines wherever they stand, including inside string literals, so expected
// texts don't depend on how to_text spaces tokens. Token boundaries are lost as well: `a b` and
// `ab` compare equal.
String compact(Str text) {
  String out;
  for (const char c : text) {
    if (c != ' ' && c != '\n') out += c;
  }
  return out;
}

String compact(const TokenStream& tokens) {
  return compact(token::to_text(tokens));
}

namespace {

// `tokens` with each invisible group replaced by `$` and a parenthesized
// group around its content.
TokenStream support_spell_fragments(const TokenStream& tokens) {
  // The way back from with_fragments for groups. Invisible groups have no delimiters in the text
  // form, so without this a comparison by text couldn't tell whether one was kept or lost.
  TokenStream out;
  for (const TokenTree& tree : tokens) {
    if (tree.is_group(Delimiter::None)) {
      out.push_back(TokenTree::punct('$', token::Spacing::Alone, tree.span()));
      out.push_back(TokenTree::group(Delimiter::Parenthesis, support_spell_fragments(tree.stream()),
                                     tree.span()));
    } else if (tree.is_group()) {
      out.push_back(
          TokenTree::group(tree.delimiter(), support_spell_fragments(tree.stream()), tree.span()));
    } else {
      out.push_back(tree);
    }
  }
  return out;
}

}  // namespace

String compact_fragments(const TokenStream& tokens) {
  return compact(support_spell_fragments(tokens));
}

// `why` may be null when only the answer matters. It is written only when the streams differ, so
// on success it keeps what it held.
bool same_tokens(const TokenStream& expected, const TokenStream& actual, String* why) {
  const token::TreeDifference difference = token::first_difference(expected, actual);
  if (why != nullptr) {
    switch (difference.kind) {
      case token::TreeDifference::None:
        break;
      case token::TreeDifference::Differ:
        *why = String("expected ") + support_describe_tree(*difference.expected) + ", got " +
               support_describe_tree(*difference.actual);
        break;
      // With a tree missing, only the expected side is there to describe; with an extra one, only
      // the actual side.
      case token::TreeDifference::Missing:
        *why = String("missing ") + support_describe_tree(*difference.expected);
        break;
      case token::TreeDifference::Extra:
        *why = String("extra ") + support_describe_tree(*difference.actual);
        break;
    }
  }
  return difference.kind == token::TreeDifference::None;
}

// ---- errors ----------------------------------------------------------------------

String describe(const token::Error& error, const SourceMap& spans) {
  // An error may hold several messages; the position shown is where the first one starts.
  return String(error.text()) + " @ " + spans.describe(error.messages().front().start);
}

namespace {

// The byte offset of a line and column (both from 1, columns in code points).
std::size_t support_offset_of(Str source, token::SourcePosition at) {
  std::size_t offset = 0;
  for (std::uint32_t line = 1; line < at.line && offset < source.size(); ++offset) {
    if (source[offset] == '\n') ++line;
  }
  for (std::uint32_t column = 1; column < at.column && offset < source.size(); ++column) {
    ++offset;
    // Bytes of the form 10xxxxxx continue a UTF-8 code point, so a two-byte letter moves the
    // offset by two but the column by one.
    while (offset < source.size() && (static_cast<unsigned char>(source[offset]) & 0xC0) == 0x80) {
      ++offset;
    }
  }
  return offset;
}

}  // namespace

String located_text(Str source, const SourceMap& spans, const token::Error& error) {
  const token::Message& message = error.messages().front();
  const token::SourceRange* start = spans.find(message.start);
  const token::SourceRange* end = spans.find(message.end);
  // A span the map has no range for can't be cut out of the source, so a fixed marker takes the
  // place of its text.
  if (start == nullptr || end == nullptr) return "<call site>";
  const std::size_t from = support_offset_of(source, start->start);
  const std::size_t to = support_offset_of(source, end->end);
  // Runs from where the first span starts to where the last one ends, and gives an empty text when
  // that range is empty or reversed.
  return to > from ? String(source.substr(from, to - from)) : String();
}

String describe_located(Str source, const SourceMap& spans, const token::Error& error) {
  return String(error.text()) + " @ `" + located_text(source, spans, error) + "`";
}

// ---- parsing ------------------------------------------------------------------------

Parsed parse(Str source, ParseFn parse, const Grammar& grammar) {
  Parsed parsed;
  parsed.tokens = test::lex(source, parsed.spans);
  parsed.result = syntax::parse_all(parsed.tokens, parse, grammar);
  return parsed;
}

// With `in_group`, the source must lex to exactly one group, and `parse` sees only its content.
// The span of the closing delimiter goes along to parse_all, which the plain form calls without
// one.
Parsed parse_with_fragments(Str source, ParseFn parse, bool in_group, const Grammar& grammar) {
  Parsed parsed;
  parsed.tokens = lex_with_fragments(source, parsed.spans);
  if (!in_group) {
    parsed.result = syntax::parse_all(parsed.tokens, parse, grammar);
  } else if (parsed.tokens.size() != 1 || !parsed.tokens[0].is_group()) {
    // The result stays "not parsed", which no table expects.
    ADD_FAILURE() << source << ": " << parsed.tokens.size() << " trees, not one group";
  } else {
    const TokenTree& group = parsed.tokens[0];
    parsed.result = syntax::parse_all(group.stream(), parse, grammar, group.span_close());
  }
  return parsed;
}

namespace {

// Leaves print as their token text, groups as their delimiters around the children, and other
// nodes as `(Kind child child)`. A node without children prints as its kind alone in parentheses.
void support_dump_into(const Node& node, String& out) {
  if (node.is_leaf()) {
    out += token::to_text(node.token());
    return;
  }
  if (node.is_group()) {
    // In the order of the delimiter's values, as in support_shape_into; here an invisible group
    // shows as `<<` and `>>`.
    static constexpr const char* open[] = {"(", "{", "[", "<<"};
    static constexpr const char* close[] = {")", "}", "]", ">>"};
    const auto d = static_cast<std::size_t>(node.token().delimiter());
    out += open[d];
    for (std::size_t i = 0; i < node.children().size(); ++i) {
      if (i > 0) out += ' ';
      support_dump_into(node.children()[i], out);
    }
    out += close[d];
    return;
  }
  out += '(';
  out += syntax::kind_name(node.kind());
  for (const Node& child : node.children()) {
    out += ' ';
    support_dump_into(child, out);
  }
  out += ')';
}

}  // namespace

String dump(const Node& node) {
  String out;
  support_dump_into(node, out);
  return out;
}

// Shortens a dump by working on its text: `(X (ExprPath (Path (PathSegment a))) b)` becomes `(X a
// b)`. A path with more segments, or with arguments on its segment, stays written out, because its
// name isn't followed by `)))`.
String brief(Str dump) {
  // (ExprPath (Path (PathSegment a))) and the same for types, by the name
  // alone: the wrapper, a name without spaces or parentheses, and `)))`.
  static constexpr Str wrappers[] = {"(ExprPath (Path (PathSegment ",
                                     "(TypePath (Path (PathSegment "};
  String out;
  std::size_t at = 0;
  while (at < dump.size()) {
    bool replaced = false;
    for (const Str wrapper : wrappers) {
      if (!dump.substr(at).starts_with(wrapper)) continue;
      const std::size_t name = at + wrapper.size();
      std::size_t end = name;
      while (end < dump.size() && dump[end] != ' ' && dump[end] != '(' && dump[end] != ')')
        ++end;
      if (end < dump.size() && dump.substr(end).starts_with(")))")) {
        out += dump.substr(name, end - name);
        // Continue after the three parentheses that closed the segment, the path and the wrapper.
        at = end + 3;
        replaced = true;
      }
      // The wrappers begin differently, so no other can match at this place, whether or not the
      // replacement was made.
      break;
    }
    if (!replaced) {
      // Only one character is copied even after a wrapper matched without being replaced, so the
      // scan goes on inside it and still shortens simple paths nested there.
      out += dump[at];
      ++at;
    }
  }
  return out;
}

// ---- parser tables --------------------------------------------------------------------

namespace {

// expect_dump, comparing the brief dump when `brief_dump` is set.
void support_expect_dump(Str source, ParseFn parse, Str expected, bool brief_dump,
                         const Grammar& grammar) {
  Parsed parsed = parse_with_fragments(source, parse, false, grammar);
  if (!parsed.result.ok()) {
    ADD_FAILURE() << source << ": " << describe(parsed.result.error(), parsed.spans);
    return;
  }
  const String full = dump(*parsed.result);
  EXPECT_EQ(brief_dump ? brief(full) : full, expected) << source;
  String why;
  // Beyond the dump, the tree must turn back into the tokens it was parsed from. The input is the
  // expected side, so a "missing" tree is one the parser dropped.
  EXPECT_TRUE(same_tokens(parsed.tokens, syntax::to_tokens(*parsed.result), &why))
      << source << ": " << why;
}

}  // namespace

void expect_dump(Str source, ParseFn parse, Str dump, const Grammar& grammar) {
  support_expect_dump(source, parse, dump, false, grammar);
}

// `error` is compared in the form describe gives it, the text followed by ` @ ` and a position. If
// the source parses after all, the failure shows the dump of what came out.
void expect_error(Str source, ParseFn parse, Str error, bool in_group, const Grammar& grammar) {
  Parsed parsed = parse_with_fragments(source, parse, in_group, grammar);
  if (parsed.result.ok()) {
    ADD_FAILURE() << source << ": parsed as " << dump(*parsed.result);
    return;
  }
  EXPECT_EQ(describe(parsed.result.error(), parsed.spans), error) << source;
}

void check_dumps(ParseFn parse, std::span<const DumpCase> cases, const Grammar& grammar) {
  for (const DumpCase& c : cases)
    support_expect_dump(c.source, parse, c.dump, false, grammar);
}

void check_dumps(ParseFn parse, std::initializer_list<DumpCase> cases, const Grammar& grammar) {
  // Naming the span type selects the overload above; passing the list itself would call this one
  // again. The list's array lives until the caller's full expression ends, so the span stays valid
  // throughout.
  check_dumps(parse, std::span<const DumpCase>(cases.begin(), cases.size()), grammar);
}

// The expected dumps in these cases must be in the form brief produces; a simple path written out
// in full would not match.
void check_brief_dumps(ParseFn parse, std::span<const DumpCase> cases, const Grammar& grammar) {
  for (const DumpCase& c : cases)
    support_expect_dump(c.source, parse, c.dump, true, grammar);
}

void check_brief_dumps(ParseFn parse, std::initializer_list<DumpCase> cases,
                       const Grammar& grammar) {
  check_brief_dumps(parse, std::span<const DumpCase>(cases.begin(), cases.size()), grammar);
}

void check_errors(ParseFn parse, std::span<const ErrorCase> cases, const Grammar& grammar) {
  for (const ErrorCase& c : cases)
    expect_error(c.source, parse, c.error, c.in_group, grammar);
}

void check_errors(ParseFn parse, std::initializer_list<ErrorCase> cases, const Grammar& grammar) {
  check_errors(parse, std::span<const ErrorCase>(cases.begin(), cases.size()), grammar);
}

// Wraps a parser that may stop before the end: its node comes first and the unread tokens follow
// as further children, so a dump shows exactly where it stopped.
Result<Node> then_rest(ParseStream& input, ParseFn parse) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY_ASSIGN(Node node, parse(input));
  out.children().push_back(moorage::move(node));
  input.rest(out.children());
  return out;
}

// A list parser appends to a vector instead of returning a node, so its results are put under one
// Verbatim node that dump can print.
Result<Node> collect(ParseStream& input, ListParseFn parse) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY(parse(input, out.children()));
  return out;
}

Result<Node> collect_then_rest(ParseStream& input, ListParseFn parse) {
  MOORAGE_TRY_ASSIGN(Node out, collect(input, parse));
  // The leftover tokens join the same child list as the parsed nodes, with no marker between the
  // two.
  input.rest(out.children());
  return out;
}

}  // namespace moorage::test

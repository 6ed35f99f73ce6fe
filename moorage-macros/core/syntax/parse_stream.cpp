/*
 * Walks a cursor over a token stream and turns tokens into leaf nodes, or into errors located at
 * the token that does not fit. The peek functions only look, the eat and expect functions consume
 * after a successful peek, and advance() is where single tokens move the position. Since each test
 * comes before any consumption, a failed eat or expect leaves the cursor where it was and appends
 * nothing. Forks and nested streams have positions of their own but share one ParseState.
 * parse_all ties it together: it builds the state and stream, runs the given parse function, then
 * demands that nothing is left over.
 */
#include "syntax/parse_stream.h"

#include <stdexcept>
#include <utility>

namespace moorage::syntax {

using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

// The match is exact and case-sensitive, so `Self` and `self` are separate entries. The text alone
// cannot tell a raw identifier from a keyword, so callers test is_raw() first.
bool is_keyword(std::string_view text) {
  // `gen` (reserved in 2024) is left out: older editions use it as a name,
  // and the compiler has already judged the input by its own edition.
  static constexpr std::string_view keywords[] = {
      "Self",  "abstract", "as",     "async",  "await",  "become",  "box",      "break",
      "const", "continue", "crate",  "do",     "dyn",    "else",    "enum",     "extern",
      "false", "final",    "fn",     "for",    "if",     "impl",    "in",       "let",
      "loop",  "macro",    "match",  "mod",    "move",   "mut",     "override", "priv",
      "pub",   "ref",      "return", "self",   "static", "struct",  "super",    "trait",
      "true",  "try",      "type",   "typeof", "unsafe", "unsized", "use",      "virtual",
      "where", "while",    "yield",
  };
  for (std::string_view keyword : keywords) {
    if (keyword == text) return true;
  }
  return false;
}

bool ParseStream::peek_ident(std::string_view text, std::size_t n) const {
  const TokenTree* tree = peek(n);
  return tree != nullptr && tree->is_ident(text);
}

// Spacing is checked between the characters but not after the last one. So "=" also matches the
// start of `=>`, and ":" the first half of `::`; a caller that cares must rule out the longer
// operator itself, as skim_run does with "::".
bool ParseStream::peek_punct(std::string_view chars, std::size_t n) const {
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const TokenTree* tree = peek(n + i);
    if (tree == nullptr || !tree->is_punct(chars[i])) return false;
    if (i + 1 < chars.size() && tree->spacing() != Spacing::Joint) return false;
  }
  // An empty sequence matches nothing, so eat_punct cannot report success without having consumed
  // a token.
  return !chars.empty();
}

bool ParseStream::peek_group(Delimiter delimiter, std::size_t n) const {
  const TokenTree* tree = peek(n);
  return tree != nullptr && tree->is_group(delimiter);
}

// Rawness is tested before the keyword list, so `r#type` passes where `type` does not.
bool ParseStream::peek_plain_ident(std::size_t n) const {
  const TokenTree* tree = peek(n);
  return tree != nullptr && tree->is_ident() && (tree->is_raw() || !is_keyword(tree->text()));
}

bool ParseStream::peek_lifetime(std::size_t n) const {
  const TokenTree* tree = peek(n);
  if (tree == nullptr) return false;
  // A lifetime may arrive wrapped in an invisible group, which counts as a single tree. The group
  // must hold exactly the quote and the identifier; with anything more it is some other construct.
  if (tree->is_group(Delimiter::None)) {
    const TokenStream& inner = tree->stream();
    return inner.size() == 2 && inner[0].is_punct('\'') && inner[1].is_ident();
  }
  const TokenTree* next = peek(n + 1);
  return tree->is_punct('\'') && tree->spacing() == Spacing::Joint && next != nullptr &&
         next->is_ident();
}

// There is no bounds check, so callers must have peeked or tested empty() first. The reference
// points into the borrowed token stream, not into the cursor, so it stays good when the cursor
// moves on.
const TokenTree& ParseStream::advance() {
  return (*tokens_)[pos_++];
}

Status ParseStream::expect_punct(std::string_view chars, std::vector<Node>& into) {
  if (!eat_punct(chars, into)) return error_expected("`" + std::string(chars) + "`");
  return token::Ok{};
}

bool ParseStream::eat_punct(std::string_view chars, std::vector<Node>& into) {
  if (!peek_punct(chars)) return false;
  // Each character is a token tree of its own, so `::` is appended as two leaves. Code that reads
  // the nodes later has to look for two children, not one.
  for (std::size_t i = 0; i < chars.size(); ++i)
    into.push_back(leaf());
  return true;
}

Status ParseStream::expect_keyword(std::string_view keyword, std::vector<Node>& into) {
  if (!eat_keyword(keyword, into)) return error_expected("`" + std::string(keyword) + "`");
  return token::Ok{};
}

bool ParseStream::eat_keyword(std::string_view keyword, std::vector<Node>& into) {
  if (!peek_ident(keyword)) return false;
  into.push_back(leaf());
  return true;
}

// Only a non-raw keyword gets the special message. The end of input, punctuation, groups and raw
// identifiers all fall through to parse_any_ident, which accepts or reports them.
Result<Node> ParseStream::parse_ident() {
  const TokenTree* tree = peek();
  if (tree != nullptr && tree->is_ident() && !tree->is_raw() && is_keyword(tree->text())) {
    return Error::at(tree->span(),
                     "expected identifier, found keyword `" + std::string(tree->text()) + "`");
  }
  return parse_any_ident();
}

Result<Node> ParseStream::parse_any_ident() {
  const TokenTree* tree = peek();
  if (tree == nullptr || !tree->is_ident()) return error_expected("identifier");
  return leaf();
}

Error ParseStream::error_expected(std::string_view what) const {
  if (empty())
    return Error::at(end_span_, "unexpected end of input, expected " + std::string(what));
  return Error::at(span(), "expected " + std::string(what));
}

Error ParseStream::error(std::string message) const {
  return Error::at(span(), std::move(message));
}

SpanId ParseStream::span() const {
  const TokenTree* tree = peek();
  if (tree == nullptr) return end_span_;
  // For a group, the opening delimiter alone is reported, so an error does not underline the
  // group's whole content.
  return tree->is_group() ? tree->span_open() : tree->span();
}

void ParseStream::rest(std::vector<Node>& into) {
  while (!empty())
    into.push_back(leaf());
}

TokenStream ParseStream::rest_tokens() {
  // The slice must be taken before the position moves to the end, or it would be empty.
  TokenStream out = tokens_->slice(pos_, tokens_->size());
  pos_ = tokens_->size();
  return out;
}

Status ParseStream::expect_end() const {
  if (!empty()) return Error::at(span(), "unexpected token");
  return token::Ok{};
}

// The limit itself is allowed: too_deep() is true from the 129th live guard on, with
// max_parse_depth at 128.
Error DepthGuard::error(const ParseStream& input) {
  return input.error("moorage cannot parse code nested more than " +
                     std::to_string(max_parse_depth) + " levels deep");
}

// The expectation is recorded whether or not the test succeeds, so after a row of failed tests
// error() can name every alternative in the order tried.
bool Lookahead::peek_ident(std::string_view keyword) {
  expected_.push_back("`" + std::string(keyword) + "`");
  return input_.peek_ident(keyword);
}

bool Lookahead::peek_punct(std::string_view chars) {
  expected_.push_back("`" + std::string(chars) + "`");
  return input_.peek_punct(chars);
}

bool Lookahead::peek_group(Delimiter delimiter, std::string_view name) {
  expected_.emplace_back(name);
  return input_.peek_group(delimiter);
}

// Two entries give "`struct` or `enum`", three give "one of: a, b, c". The location is read from
// the referenced stream at this moment, so ask for the error before consuming anything past the
// tested token.
Error Lookahead::error() const {
  std::string what;
  if (expected_.size() == 1) {
    what = expected_[0];
  } else if (expected_.size() == 2) {
    what = expected_[0] + " or " + expected_[1];
  } else {
    what = "one of: ";
    for (std::size_t i = 0; i < expected_.size(); ++i) {
      if (i > 0) what += ", ";
      what += expected_[i];
    }
  }
  return input_.error_expected(what);
}

// The state is local, so every top-level parse starts at depth zero. It must outlive the stream
// and all forks and nested streams, which hold a pointer to it.
Result<Node> parse_all(const TokenStream& tokens, ParseFn parse, SpanId end_span) {
  ParseState state;
  ParseStream input(tokens, state, end_span);
  MOORAGE_TRY_ASSIGN(Node node, parse(input));
  MOORAGE_TRY(input.expect_end());
  return node;
}

// No end span is passed, so an unexpected end is located at the call site.
Node parse_generated(const TokenStream& tokens, ParseFn parse) {
  auto node = parse_all(tokens, parse);
  if (!node) throw std::logic_error("generated code does not parse: " + node.error().text());
  return std::move(*node);
}

Error error_at(const Node& node, std::string message) {
  return Error::spanning(to_tokens(node), std::move(message));
}

}  // namespace moorage::syntax

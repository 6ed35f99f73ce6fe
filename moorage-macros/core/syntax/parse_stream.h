// The parse cursor: a position in a token stream, with look-ahead, forks,
// and errors located at the token that does not fit.
//
// A ParseStream is cheap to copy: `fork()` is a copy that can be advanced
// on its own and then either dropped or adopted with `advance_to`. Streams
// over the content of a group end at the group's closing delimiter, which is
// where "unexpected end of input" errors point; the outermost stream ends at
// the call site.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/node.h"
#include "token/error.h"
#include "token/token_tree.h"

namespace moorage::syntax {

using token::Error;
using token::Result;
using token::Status;

// What a parse and all its forks and nested streams share: the depth of
// recursion, so that no input can exhaust the stack.
struct ParseState {
  std::size_t depth = 0;
};

// Recursion past this many nested constructs is refused with an error.
inline constexpr std::size_t max_parse_depth = 128;

class ParseStream {
 public:
  ParseStream(const token::TokenStream& tokens, ParseState& state,
              token::SpanId end_span = token::call_site)
      : tokens_(&tokens), state_(&state), end_span_(end_span) {}

  bool empty() const { return pos_ == tokens_->size(); }
  // The n-th tree from here, or nullptr past the end.
  const token::TokenTree* peek(std::size_t n = 0) const {
    return pos_ + n < tokens_->size() ? &(*tokens_)[pos_ + n] : nullptr;
  }
  // The n-th tree is this identifier (a keyword test: exact text).
  bool peek_ident(std::string_view text, std::size_t n = 0) const;
  // The trees from the n-th on are these punctuation characters, joint
  // within the sequence: `peek_punct("::")` is true for `::` but not `: :`.
  bool peek_punct(std::string_view chars, std::size_t n = 0) const;
  bool peek_group(token::Delimiter delimiter, std::size_t n = 0) const;
  // An identifier that may name something: not a keyword (raw ones are fine).
  bool peek_plain_ident(std::size_t n = 0) const;
  // A lifetime: `'` joint with an identifier, or an invisible group holding one.
  bool peek_lifetime(std::size_t n = 0) const;

  // Consumes the next tree; the stream must not be empty.
  const token::TokenTree& advance();
  // Consumes the next tree as a leaf.
  Node leaf() { return Node::leaf(advance()); }

  // Consumes `chars` (as for peek_punct) as leaves appended to `into`, or
  // fails with "expected `chars`".
  Status expect_punct(std::string_view chars, std::vector<Node>& into);
  // Consumes `chars` if they are next; returns whether it did.
  bool eat_punct(std::string_view chars, std::vector<Node>& into);
  // The same for a keyword.
  Status expect_keyword(std::string_view keyword, std::vector<Node>& into);
  bool eat_keyword(std::string_view keyword, std::vector<Node>& into);

  // An identifier that is not a keyword: "expected identifier", or
  // "expected identifier, found keyword `match`".
  Result<Node> parse_ident();
  // Any identifier, keywords included (path segments such as `self`).
  Result<Node> parse_any_ident();

  ParseStream fork() const { return *this; }
  void advance_to(const ParseStream& fork) { pos_ = fork.pos_; }
  std::size_t position() const { return pos_; }

  // A stream over the content of `group` (a tree of this stream), ending at
  // its closing delimiter.
  ParseStream enter(const token::TokenTree& group) const {
    return ParseStream(group.stream(), *state_, group.span_close());
  }

  // "expected {what}" at the next token; at the end of the input,
  // "unexpected end of input, expected {what}" where the input ends.
  Error error_expected(std::string_view what) const;
  // `message` at the next token, or at the end of the input.
  Error error(std::string message) const;
  // The span errors point at: the next token (a group's opening delimiter),
  // or the end of the input.
  token::SpanId span() const;
  token::SpanId end_span() const { return end_span_; }

  // Consumes everything left, as leaves.
  void rest(std::vector<Node>& into);
  token::TokenStream rest_tokens();
  // "unexpected token" at the first token left over.
  Status expect_end() const;

  ParseState& state() const { return *state_; }

 private:
  const token::TokenStream* tokens_;
  ParseState* state_;
  token::SpanId end_span_;
  std::size_t pos_ = 0;
};

// Counts one level of recursion for as long as it lives.
class DepthGuard {
 public:
  explicit DepthGuard(const ParseStream& input) : state_(input.state()) { ++state_.depth; }
  ~DepthGuard() { --state_.depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

  bool too_deep() const { return state_.depth > max_parse_depth; }
  // The error for input nested past the limit, at the current token.
  static Error error(const ParseStream& input);

 private:
  ParseState& state_;
};

// Collects what the next token could have been, for one error that names
// them all: "expected `struct` or `enum`", "expected one of: ...".
class Lookahead {
 public:
  explicit Lookahead(const ParseStream& input) : input_(input) {}
  bool peek_ident(std::string_view keyword);
  bool peek_punct(std::string_view chars);
  bool peek_group(token::Delimiter delimiter, std::string_view name);
  // Records an expectation tested by other means ("identifier", "type").
  void expect(std::string_view what) { expected_.emplace_back(what); }
  Error error() const;

 private:
  const ParseStream& input_;
  std::vector<std::string> expected_;
};

// Parses all of `tokens` with `parse`, which must use them up: a token left
// over is "unexpected token" at that token.
using ParseFn = Result<Node> (*)(ParseStream&);
Result<Node> parse_all(const token::TokenStream& tokens, ParseFn parse,
                       token::SpanId end_span = token::call_site);

// Parses tokens the core built itself, which parse by construction: a
// failure is a bug, thrown as std::logic_error for the entry to report.
Node parse_generated(const token::TokenStream& tokens, ParseFn parse);

// An error located from the first to the last top-level token of `node`.
Error error_at(const Node& node, std::string message);

// Strict and reserved keywords of Rust 2015 to 2024: identifiers that
// cannot name a thing unless written raw.
bool is_keyword(std::string_view text);

}  // namespace moorage::syntax

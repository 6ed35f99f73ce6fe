// The parse cursor: a position in a token stream, with look-ahead, forks,
// and errors located at the token that does not fit.
//
// The stream is first laid out flat (TokenBuffer): every tree an entry, a
// group an entry that opens it and one that closes it. A cursor is then an
// index into that buffer, so copying one (a fork) costs nothing.
//
// Invisible groups, which is how macro_rules! hands a `$x` fragment to a
// macro, are looked through here, once for the whole grammar: peeking and
// advancing step into them and out of them as if their tokens stood in the
// stream directly. A construct that must keep the group asks for it
// (`peek_invisible`), and a run of tokens taken as it is keeps every group
// it covers whole (`leaves_between`).
//
// Streams over the content of a group end at the group's closing delimiter,
// which is where "unexpected end of input" errors point; the outermost
// stream ends at the span it is given, the call site by default.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/str.h"
#include "base/string.h"
#include "base/vec.h"
#include "syntax/node.h"
#include "token/error.h"
#include "token/keywords.h"
#include "token/token_tree.h"

namespace moorage::syntax {

using token::Error;
using token::Result;
using token::Status;

class ParseStream;
using ParseFn = Result<Node> (*)(ParseStream&);

// What the grammar parses where it meets a type, an expression, a pattern
// or a block. The macro takes most of them as runs of tokens (skim.cpp);
// the tools' full grammar (syntax/full/) parses them into nodes. One item
// grammar serves both.
struct Grammar {
  ParseFn type;
  ParseFn type_no_bounds;
  // Bounds after a `:`, up to what ends them.
  ParseFn bounds;
  ParseFn expr;
  // An expression where a struct literal cannot stand (`if`, `match`, ...).
  ParseFn expr_no_struct;
  ParseFn pat;
  ParseFn block;
  // The trait path after `impl`, which `for` ends.
  ParseFn trait_path;
  // A `for<'a>` binder before a where predicate; the macro's grammar has
  // none and takes the binder as part of the predicate's type.
  ParseFn binder;
  // The default of a const parameter: a literal, a block or a name.
  ParseFn const_arg;
  // A whole parse with `parse` (parse_all), for a grammar that keeps
  // something over one parse: the full grammar keeps the invisible groups
  // that failed as a construct, so that none is tried twice. The macro's
  // grammar keeps nothing and has none: parse_all calls `parse` itself.
  Result<Node> (*whole)(ParseStream& input, ParseFn parse);
};

// The grammar the macro parses with.
const Grammar& macro_grammar();

// What a parse and all its forks and nested streams share.
struct ParseState {
  explicit ParseState(const Grammar& g) : grammar(&g) {}
  const Grammar* grammar;
  std::size_t depth = 0;
};

// Nesting past this many constructs (types, expressions, patterns, blocks)
// is refused with an error (token/error.h).
inline constexpr std::size_t max_parse_depth = token::max_nesting;

// The flat layout of a stream: entries of trees, and of the ends of groups.
class TokenBuffer {
 public:
  struct Entry {
    enum Kind : std::uint8_t { Leaf, Open, Close };
    // The tree; for Open and Close, the group.
    const token::TokenTree* tree;
    // Open: the index of its Close; Close: the index of its Open.
    std::uint32_t link;
    Kind kind;
  };

  // `tokens` must outlive the buffer. Its trees are laid out at any depth.
  explicit TokenBuffer(const token::TokenStream& tokens);
  const Entry& operator[](std::uint32_t index) const { return entries_[index]; }
  // The index of the entry that ends the whole stream.
  std::uint32_t end() const { return static_cast<std::uint32_t>(entries_.size() - 1); }

 private:
  void lay_out(const token::TokenStream& tokens);

  Vec<Entry> entries_;
};

class ParseStream {
 public:
  ParseStream(const TokenBuffer& buffer, ParseState& state,
              token::SpanId end_span = token::call_site);

  bool empty() const { return look(pos_) == scope_end_; }
  // The n-th tree from here (a leaf or a delimited group), or nullptr past
  // the end.
  const token::TokenTree* peek(std::size_t n = 0) const;
  // The n-th tree is this keyword (exact text: a raw identifier is never one).
  bool peek_ident(Str text, std::size_t n = 0) const;
  // The trees from the n-th on are these punctuation characters, joint
  // within the sequence: `peek_punct("::")` is true for `::` but not `: :`.
  bool peek_punct(Str chars, std::size_t n = 0) const;
  bool peek_group(token::Delimiter delimiter, std::size_t n = 0) const;
  // An identifier that may name something: not a keyword (raw ones, and the
  // words only later editions reserve, are fine).
  bool peek_plain_ident(std::size_t n = 0) const;
  // A lifetime: `'` joint with an identifier.
  bool peek_lifetime(std::size_t n = 0) const;
  // The invisible group that starts here, before the cursor would look
  // through it, or nullptr.
  const token::TokenTree* peek_invisible() const;

  // Consumes the next tree; the stream must not be empty.
  const token::TokenTree& advance();
  // Consumes the next tree as a leaf.
  Node leaf() { return Node::leaf(advance()); }
  // A stream over the content of the next tree, a delimited group, ending
  // at its closing delimiter; consumes the group.
  ParseStream enter();
  // The same for the invisible group at peek_invisible().
  ParseStream enter_invisible();

  // Consumes `chars` (as for peek_punct) as leaves appended to `into`, or
  // fails with "expected `chars`".
  Status expect_punct(Str chars, Vec<Node>& into);
  // Consumes `chars` if they are next; returns whether it did.
  bool eat_punct(Str chars, Vec<Node>& into);
  // The same for a keyword.
  Status expect_keyword(Str keyword, Vec<Node>& into);
  bool eat_keyword(Str keyword, Vec<Node>& into);

  // An identifier that is not a keyword: "expected identifier", or
  // "expected identifier, found keyword `match`".
  Result<Node> parse_ident();
  // Any identifier, keywords included (path segments such as `self`).
  Result<Node> parse_any_ident();

  ParseStream fork() const { return *this; }
  void advance_to(const ParseStream& fork) { pos_ = fork.pos_; }
  // Where the cursor stands, for leaves_between.
  std::uint32_t position() const { return pos_; }
  // The trees from `from` to `to` (positions of this stream) as leaves:
  // invisible groups that lie wholly between them stay whole.
  Vec<Node> leaves_between(std::uint32_t from, std::uint32_t to) const;

  // "expected {what}" at the next token; at the end of the input,
  // "unexpected end of input, expected {what}" where the input ends.
  Error error_expected(Str what) const;
  // `message` at the next token, or at the end of the input.
  Error error(String message) const;
  // The span errors point at: the next token (a group's opening delimiter),
  // or the end of the input.
  token::SpanId span() const;
  token::SpanId end_span() const { return end_span_; }

  // Consumes everything left, as leaves (invisible groups stay whole).
  void rest(Vec<Node>& into);
  // "unexpected token" at the first token left over.
  Status expect_end() const;

  ParseState& state() const { return *state_; }
  const Grammar& grammar() const { return *state_->grammar; }

 private:
  ParseStream(const TokenBuffer& buffer, ParseState& state, std::uint32_t pos,
              std::uint32_t scope_end, token::SpanId end_span)
      : buffer_(&buffer), state_(&state), pos_(pos), scope_end_(scope_end), end_span_(end_span) {}

  // `at` moved onto the next tree, through the edges of invisible groups.
  std::uint32_t look(std::uint32_t at) const;
  // The position after the tree at `at` (which look() returned).
  std::uint32_t after(std::uint32_t at) const;
  // `at` moved past the closing edges of invisible groups only.
  std::uint32_t leave(std::uint32_t at) const;

  const TokenBuffer* buffer_;
  ParseState* state_;
  std::uint32_t pos_;
  std::uint32_t scope_end_;
  token::SpanId end_span_;
};

// A parse over a whole token stream, for the code that drives a ParseStream
// itself. Not copyable: the stream points into it.
class Parser {
 public:
  explicit Parser(const token::TokenStream& tokens, token::SpanId end_span = token::call_site,
                  const Grammar& grammar = macro_grammar())
      : buffer_(tokens), state_(grammar), input_(buffer_, state_, end_span) {}
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  ParseStream& input() { return input_; }

 private:
  TokenBuffer buffer_;
  ParseState state_;
  ParseStream input_;
};

// Counts one level of nesting for as long as it lives.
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

#define MOORAGE_DEPTH_GUARD(input)                  \
  ::moorage::syntax::DepthGuard depth_guard(input); \
  if (depth_guard.too_deep()) return ::moorage::syntax::DepthGuard::error(input)

// Collects what the next token could have been, for one error that names
// them all: "expected `struct` or `enum`", "expected one of: ...".
class Lookahead {
 public:
  explicit Lookahead(const ParseStream& input) : input_(input) {}
  bool peek_ident(Str keyword);
  bool peek_punct(Str chars);
  bool peek_group(token::Delimiter delimiter, Str name);
  // Records an expectation tested by other means ("identifier", "type").
  void expect(Str what) { expected_.push_back(String(what)); }
  Error error() const;

 private:
  const ParseStream& input_;
  Vec<String> expected_;
};

// Parses all of `tokens` with `parse` under `grammar` (the macro's by
// default), which must use them up: a token left over is "unexpected
// token" at that token.
Result<Node> parse_all(const token::TokenStream& tokens, ParseFn parse,
                       token::SpanId end_span = token::call_site);
Result<Node> parse_all(const token::TokenStream& tokens, ParseFn parse, const Grammar& grammar,
                       token::SpanId end_span = token::call_site);

// An error located from the first to the last top-level token of `node`.
Error error_at(const Node& node, String message);

// The keyword checks of token/keywords.h, which the grammar makes on every
// identifier it reads.
using token::is_keyword;
using token::is_path_keyword;

}  // namespace moorage::syntax

/*
 * Flattens a token stream into an indexed array and gives the grammar cursors to walk it with. A
 * whole parse lays the stream out, runs the parse function on a cursor, then requires that nothing
 * is left. Peeking and consuming rest on the same two steps: look finds the next tree, and after
 * finds the position behind it. Entering a group yields a second cursor bounded by that group's
 * Close entry, while the first moves past the group at once. Cursors over one buffer share its
 * entries and a ParseState, but each keeps its own position.
 */
#include "syntax/cursor.h"

namespace moorage::syntax {

using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

// ---- TokenBuffer -------------------------------------------------------------

TokenBuffer::TokenBuffer(const TokenStream& tokens) {
  lay_out(tokens);
  // This last entry gives end() an index even for an empty stream. Its tree is null, so the cursor
  // compares a position with scope_end_ before it reads the entry there.
  entries_.push_back(Entry{nullptr, 0, Entry::Close});
}

// For `a (b) c` the entries are 0 Leaf a, 1 Open, 2 Leaf b, 3 Close, 4 Leaf c; the Open links to 3
// and the Close back to 1. The constructor then adds entry 5, the end.
void TokenBuffer::lay_out(const TokenStream& tokens) {
  // An explicit stack: the depth of a stream is its author's to choose.
  struct Frame {
    const TokenStream* stream;
    std::size_t index;
    // Index of the group's Open entry, kept so that its link can be filled in once the Close has
    // an index. The outermost frame's 0 is never used.
    std::uint32_t open;
  };
  Vec<Frame> stack;
  stack.push_back(Frame{&tokens, 0, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.index == frame.stream->size()) {
      // Copied out first, because pop_back ends the life of the frame that the reference names.
      const std::uint32_t open = frame.open;
      stack.pop_back();
      if (stack.empty()) break;
      const auto close = static_cast<std::uint32_t>(entries_.size());
      entries_[open].link = close;
      entries_.push_back(Entry{entries_[open].tree, open, Entry::Close});
      continue;
    }
    // The index moves on before a nested frame is pushed: the push may reallocate the stack and
    // leave `frame` dangling, and the outer stream must resume after this group.
    const TokenTree& tree = (*frame.stream)[frame.index++];
    if (tree.is_group()) {
      const auto open = static_cast<std::uint32_t>(entries_.size());
      entries_.push_back(Entry{&tree, 0, Entry::Open});
      stack.push_back(Frame{&tree.stream(), 0, open});
    } else {
      entries_.push_back(Entry{&tree, 0, Entry::Leaf});
    }
  }
}

// ---- ParseStream -------------------------------------------------------------

ParseStream::ParseStream(const TokenBuffer& buffer, ParseState& state, SpanId end_span)
    : buffer_(&buffer), state_(&state), pos_(0), scope_end_(buffer.end()), end_span_(end_span) {}

// Testing the kind alone is enough. A visible group is either jumped over whole or entered with
// its Close as scope_end_, so a Close met before the scope's end belongs to an invisible group.
std::uint32_t ParseStream::leave(std::uint32_t at) const {
  while (at != scope_end_ && (*buffer_)[at].kind == TokenBuffer::Entry::Close)
    ++at;
  return at;
}

// Loops because invisible groups can nest, stand side by side or be empty. With an invisible group
// around `x` at entries 0 to 2, look(0) gives 1, and after(1) steps over the Close to 3.
std::uint32_t ParseStream::look(std::uint32_t at) const {
  for (;;) {
    at = leave(at);
    if (at == scope_end_) return at;
    const TokenBuffer::Entry& entry = (*buffer_)[at];
    if (entry.kind != TokenBuffer::Entry::Open || !entry.tree->is_group(Delimiter::None)) return at;
    ++at;
  }
}

std::uint32_t ParseStream::after(std::uint32_t at) const {
  const TokenBuffer::Entry& entry = (*buffer_)[at];
  // Leaving closed invisible groups right away keeps pos_ off their Close entries. peek_invisible
  // reads the entry at pos_ directly and would otherwise miss a group that follows another.
  return leave(entry.kind == TokenBuffer::Entry::Open ? entry.link + 1 : at + 1);
}

// A delimited group counts as one tree: at the start of `a (b) c`, peek(1) is the group and
// peek(2) is `c`. The walk starts from pos_ at each call, so its cost grows with n.
const TokenTree* ParseStream::peek(std::size_t n) const {
  std::uint32_t at = look(pos_);
  for (std::size_t i = 0; i < n; ++i) {
    if (at == scope_end_) return nullptr;
    at = look(after(at));
  }
  return at == scope_end_ ? nullptr : (*buffer_)[at].tree;
}

const TokenTree* ParseStream::peek_invisible() const {
  if (pos_ == scope_end_) return nullptr;
  const TokenBuffer::Entry& entry = (*buffer_)[pos_];
  if (entry.kind == TokenBuffer::Entry::Open && entry.tree->is_group(Delimiter::None)) {
    return entry.tree;
  }
  return nullptr;
}

bool ParseStream::peek_ident(Str text, std::size_t n) const {
  const TokenTree* tree = peek(n);
  return tree != nullptr && tree->is_ident(text);
}

bool ParseStream::peek_punct(Str chars, std::size_t n) const {
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const TokenTree* tree = peek(n + i);
    if (tree == nullptr || !tree->is_punct(chars[i])) return false;
    // The last character's spacing is not tested, so a shorter operator matches the start of a
    // longer one: ":" matches at `::`. Callers that tell the two apart must test the longer one
    // first.
    if (i + 1 < chars.size() && tree->spacing() != Spacing::Joint) return false;
  }
  return !chars.empty();
}

bool ParseStream::peek_group(Delimiter delimiter, std::size_t n) const {
  const TokenTree* tree = peek(n);
  return tree != nullptr && tree->is_group(delimiter);
}

bool ParseStream::peek_plain_ident(std::size_t n) const {
  const TokenTree* tree = peek(n);
  return tree != nullptr && tree->is_ident() && !tree->is_ident(kw::underscore) &&
         (tree->is_raw() || !is_keyword(tree->text()));
}

bool ParseStream::peek_lifetime(std::size_t n) const {
  const TokenTree* tree = peek(n);
  const TokenTree* next = peek(n + 1);
  return tree != nullptr && tree->is_punct('\'') && tree->spacing() == Spacing::Joint &&
         next != nullptr && next->is_ident();
}

const TokenTree& ParseStream::advance() {
  const std::uint32_t at = look(pos_);
  check(at != scope_end_, "advance past the end of a parse stream");
  pos_ = after(at);
  return *(*buffer_)[at].tree;
}

ParseStream ParseStream::enter() {
  const std::uint32_t at = look(pos_);
  // look has already stepped through invisible groups, so an Open found here has visible
  // delimiters.
  check(at != scope_end_ && (*buffer_)[at].kind == TokenBuffer::Entry::Open,
        "enter on something that is no group");
  const TokenBuffer::Entry& entry = (*buffer_)[at];
  // This cursor passes the group before its content is parsed, so it won't notice tokens left
  // unread inside. The caller has to check the returned stream for its end.
  pos_ = leave(entry.link + 1);
  return ParseStream(*buffer_, *state_, at + 1, entry.link, entry.tree->span_close());
}

ParseStream ParseStream::enter_invisible() {
  const TokenTree* group = peek_invisible();
  check(group != nullptr, "enter_invisible on something that is no invisible group");
  // Reads at pos_ and not at look(pos_), which would step inside the very group that is wanted.
  const TokenBuffer::Entry& entry = (*buffer_)[pos_];
  const std::uint32_t at = pos_;
  pos_ = leave(entry.link + 1);
  return ParseStream(*buffer_, *state_, at + 1, entry.link, group->span_close());
}

Vec<Node> ParseStream::leaves_between(std::uint32_t from, std::uint32_t to) const {
  Vec<Node> out;
  std::uint32_t at = from;
  while (at < to) {
    const TokenBuffer::Entry& entry = (*buffer_)[at];
    switch (entry.kind) {
      case TokenBuffer::Entry::Leaf:
        out.push_back(Node::leaf(*entry.tree));
        ++at;
        break;
      case TokenBuffer::Entry::Open:
        // With an invisible group at entries 0 to 3 holding `a` and `b`, a run from 0 to 4 yields
        // the group as one leaf. A run from 0 to 2 ends inside it, so the group is opened and only
        // `a` is taken.
        if (!entry.tree->is_group(Delimiter::None) || entry.link < to) {
          out.push_back(Node::leaf(*entry.tree));
          at = entry.link + 1;
        } else {
          ++at;  // an invisible group that the run ends inside of
        }
        break;
      case TokenBuffer::Entry::Close:
        ++at;  // an invisible group that the run began inside of
        break;
    }
  }
  return out;
}

namespace {

// "`text`", as expected-messages quote a token.
String cursor_quoted(Str text) {
  String what("`");
  what += text;
  what += "`";
  return what;
}

}  // namespace

Status ParseStream::expect_punct(Str chars, Vec<Node>& into) {
  if (!eat_punct(chars, into)) return error_expected(cursor_quoted(chars));
  return token::Ok{};
}

bool ParseStream::eat_punct(Str chars, Vec<Node>& into) {
  // The whole sequence is checked before anything is consumed, so a failed match leaves both the
  // cursor and `into` untouched. On success each character becomes its own leaf: `->` adds two.
  if (!peek_punct(chars)) return false;
  for (std::size_t i = 0; i < chars.size(); ++i)
    into.push_back(leaf());
  return true;
}

Status ParseStream::expect_keyword(Str keyword, Vec<Node>& into) {
  if (!eat_keyword(keyword, into)) return error_expected(cursor_quoted(keyword));
  return token::Ok{};
}

bool ParseStream::eat_keyword(Str keyword, Vec<Node>& into) {
  if (!peek_ident(keyword)) return false;
  into.push_back(leaf());
  return true;
}

Result<Node> ParseStream::parse_ident() {
  const TokenTree* tree = peek();
  // A raw identifier such as `r#match` passes, since the prefix makes a keyword usable as a name.
  if (tree != nullptr && tree->is_ident() && !tree->is_raw() && is_keyword(tree->text())) {
    String text("expected identifier, found keyword `");
    text += tree->text();
    text += "`";
    return Error::at(tree->span(), moorage::move(text));
  }
  // `_` is an identifier to the compiler's token model but names nothing.
  if (tree != nullptr && tree->is_ident(kw::underscore)) {
    return Error::at(tree->span(), "expected identifier, found reserved identifier `_`");
  }
  return parse_any_ident();
}

Result<Node> ParseStream::parse_any_ident() {
  const TokenTree* tree = peek();
  if (tree == nullptr || !tree->is_ident()) return error_expected("identifier");
  return leaf();
}

Error ParseStream::error_expected(Str what) const {
  if (empty()) {
    String text("unexpected end of input, expected ");
    text += what;
    return Error::at(end_span_, moorage::move(text));
  }
  String text("expected ");
  text += what;
  return Error::at(span(), moorage::move(text));
}

Error ParseStream::error(String message) const {
  return Error::at(span(), moorage::move(message));
}

SpanId ParseStream::span() const {
  const TokenTree* tree = peek();
  if (tree == nullptr) return end_span_;
  // A group is reported at its opening delimiter, so the error doesn't underline its whole
  // content.
  return tree->is_group() ? tree->span_open() : tree->span();
}

void ParseStream::rest(Vec<Node>& into) {
  // Taken before advancing, which looks through invisible groups. Collecting the leaves afterwards
  // from the raw start position is what keeps those groups whole.
  const std::uint32_t from = pos_;
  while (!empty())
    advance();
  for (Node& node : leaves_between(from, pos_))
    into.push_back(moorage::move(node));
}

Status ParseStream::expect_end() const {
  // An invisible group with nothing in it doesn't count as a token left over, since empty() looks
  // through it.
  if (!empty()) return Error::at(span(), "unexpected token");
  return token::Ok{};
}

// ---- DepthGuard, Lookahead -----------------------------------------------

Error DepthGuard::error(const ParseStream& input) {
  return Error::too_deep(input.span());
}

// The expectation is recorded whether or not the test succeeds, so error() lists the alternatives
// in the order they were tried.
bool Lookahead::peek_ident(Str keyword) {
  String what("`");
  what += keyword;
  what += "`";
  expected_.push_back(moorage::move(what));
  return input_.peek_ident(keyword);
}

bool Lookahead::peek_punct(Str chars) {
  String what("`");
  what += chars;
  what += "`";
  expected_.push_back(moorage::move(what));
  return input_.peek_punct(chars);
}

bool Lookahead::peek_group(Delimiter delimiter, Str name) {
  expected_.push_back(String(name));
  return input_.peek_group(delimiter);
}

Error Lookahead::error() const {
  String what;
  if (expected_.size() == 1) {
    what = expected_[0];
  } else if (expected_.size() == 2) {
    what = expected_[0];
    what += " or ";
    what += expected_[1];
  } else {
    what = "one of: ";
    for (std::size_t i = 0; i < expected_.size(); ++i) {
      if (i > 0) what += ", ";
      what += expected_[i];
    }
  }
  // Located at the stream's current position, so call this before consuming anything after the
  // failed tests.
  return input_.error_expected(what);
}

// ---- whole streams -------------------------------------------------------

Result<Node> parse_all(const TokenStream& tokens, ParseFn parse, const Grammar& grammar,
                       SpanId end_span) {
  const TokenBuffer buffer(tokens);
  ParseState state(grammar);
  ParseStream input(buffer, state, end_span);
  MOORAGE_TRY_ASSIGN(Node node,
                     grammar.whole != nullptr ? grammar.whole(input, parse) : parse(input));
  // Runs only after a successful parse, so an error from the grammar itself takes precedence over
  // a leftover token.
  MOORAGE_TRY(input.expect_end());
#ifdef MOORAGE_CHECK_LAYOUT
  check_layout(node);
#endif
  return node;
}

Result<Node> parse_all(const TokenStream& tokens, ParseFn parse, SpanId end_span) {
  return parse_all(tokens, parse, macro_grammar(), end_span);
}

Error error_at(const Node& node, String message) {
  return Error::spanning(to_tokens(node), moorage::move(message));
}

}  // namespace moorage::syntax

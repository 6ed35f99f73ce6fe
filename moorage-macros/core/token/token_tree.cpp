/*
 * Holds the data behind token streams and trees, and the escaping of string literals. Copying a
 * stream shares one heap block of trees and marks it; the editing methods go through
 * `mutable_trees`, which swaps a marked or missing block for a new one before anything is written.
 * Trees are built by static factories that set the fields their kind uses, and the `with_` methods
 * return changed copies.
 */
#include "token/token_tree.h"

#include <cstring>
#include <new>

namespace moorage::token {

// ---- Text -------------------------------------------------------------------

Text Text::owned(Str text) {
  // Empty text takes no allocation and keeps a null source pointer away from `memcpy`.
  if (text.empty()) return Text();
  char* data = allocate_array<char>(text.size());
  std::memcpy(data, text.data(), text.size());
  return Text(data, text.size());
}

// ---- TokenStream ----------------------------------------------------------

struct TokenStream::Shared {
  // A mark, not a count: once set it stays set, so even the last stream left on a block copies it
  // at its next edit.
  bool shared = false;
  Vec<TokenTree> trees;
};

TokenStream::Shared* TokenStream::new_shared(Vec<TokenTree> trees) {
  auto* shared = new (allocate(sizeof(Shared), alignof(Shared))) Shared;
  shared->trees = moorage::move(trees);
  return shared;
}

TokenStream::TokenStream(std::initializer_list<TokenTree> trees)
    : shared_(new_shared(Vec<TokenTree>(trees))) {}

TokenStream::TokenStream(Vec<TokenTree> trees) : shared_(new_shared(moorage::move(trees))) {}

TokenStream::TokenStream(const TokenStream& other) : shared_(other.shared_) {
  // The mark lives in the block, so `other` sees it too and neither stream edits in place any
  // more.
  if (shared_ != nullptr) shared_->shared = true;
}

TokenStream::TokenStream(TokenStream&& other) noexcept : shared_(other.shared_) {
  // A move leaves the mark alone, so a sole holder can still edit in place. The source becomes a
  // valid empty stream.
  other.shared_ = nullptr;
}

TokenStream& TokenStream::operator=(const TokenStream& other) {
  if (this != &other) {
    if (other.shared_ != nullptr) other.shared_->shared = true;
    // The old block is left untouched, since other streams may still point to it.
    shared_ = other.shared_;
  }
  return *this;
}

TokenStream& TokenStream::operator=(TokenStream&& other) noexcept {
  if (this != &other) {
    shared_ = other.shared_;
    other.shared_ = nullptr;
  }
  return *this;
}

std::size_t TokenStream::size() const {
  return shared_ != nullptr ? shared_->trees.size() : 0;
}

const TokenTree& TokenStream::operator[](std::size_t index) const {
  check(shared_ != nullptr, "TokenStream index out of range");
  return shared_->trees[index];
}

const TokenTree* TokenStream::begin() const {
  // Null here and in `end()` makes a loop over a stream without a block run zero times.
  return shared_ != nullptr ? shared_->trees.begin() : nullptr;
}

const TokenTree* TokenStream::end() const {
  return shared_ != nullptr ? shared_->trees.end() : nullptr;
}

// Call this for every edit. Don't keep the reference across a copy of the stream: the copy shares
// the block, and a write through the old reference would show in both. Unsharing copies one level
// only; the contents of groups stay shared until they are edited themselves.
Vec<TokenTree>& TokenStream::mutable_trees() {
  if (shared_ == nullptr) {
    shared_ = new_shared({});
  } else if (shared_->shared) {
    // Someone else may hold these trees (a copy of this stream, or a
    // group): they must not see the edit.
    shared_ = new_shared(shared_->trees);
  }
  return shared_->trees;
}

void TokenStream::push_back(TokenTree tree) {
  mutable_trees().push_back(moorage::move(tree));
}

void TokenStream::append(const TokenStream& other) {
  if (other.empty()) return;
  // An empty stream takes over the other's block, which puts off copying the trees until one of
  // the two is edited.
  if (empty()) {
    *this = other;
    return;
  }
  mutable_trees().append(other.shared_->trees);
}

void TokenStream::reserve(std::size_t count) {
  mutable_trees().reserve(count);
}

TokenStream TokenStream::slice(std::size_t first, std::size_t last) const {
  // The whole range shares the block instead of copying. With five trees, `slice(1, 3)` copies
  // trees 1 and 2, while `slice(7, 7)` is empty, because the empty case is decided before the
  // bounds check.
  if (first == 0 && last == size()) return *this;
  if (first >= last) return {};
  check(last <= size(), "TokenStream slice out of range");
  Vec<TokenTree> trees;
  trees.reserve(last - first);
  for (std::size_t i = first; i < last; ++i)
    trees.push_back((*this)[i]);
  return TokenStream(moorage::move(trees));
}

// Compares origins, not contents. In separate blocks, origins 4, 5 match 4, 5, but 4, 0 does not
// match 4, 0, since 0 means no known origin. So false does not prove that the trees differ.
bool TokenStream::same_input_trees(const TokenStream& other) const {
  if (shared_ == other.shared_) return true;
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i) {
    const std::uint32_t origin = (*this)[i].origin();
    if (origin == 0 || origin != other[i].origin()) return false;
  }
  return true;
}

// ---- TokenTree ------------------------------------------------------------

TokenTree::TokenTree(const TokenTree& other) = default;
TokenTree::TokenTree(TokenTree&& other) noexcept = default;
TokenTree& TokenTree::operator=(const TokenTree& other) = default;
TokenTree& TokenTree::operator=(TokenTree&& other) noexcept = default;

TokenTree TokenTree::group(Delimiter delimiter, TokenStream stream, SpanId span) {
  return group(delimiter, moorage::move(stream), span, span, span);
}

TokenTree TokenTree::group(Delimiter delimiter, TokenStream stream, SpanId span, SpanId open,
                           SpanId close) {
  TokenTree tree;
  tree.kind_ = Kind::Group;
  tree.delimiter_ = delimiter;
  tree.stream_ = moorage::move(stream);
  tree.span_ = span;
  tree.open_ = open;
  tree.close_ = close;
  return tree;
}

TokenTree TokenTree::ident(Text text, SpanId span) {
  TokenTree tree;
  tree.kind_ = Kind::Ident;
  tree.text_ = moorage::move(text);
  tree.span_ = span;
  return tree;
}

TokenTree TokenTree::punct(char ch, Spacing spacing, SpanId span) {
  TokenTree tree;
  tree.kind_ = Kind::Punct;
  tree.ch_ = ch;
  tree.spacing_ = spacing;
  tree.span_ = span;
  return tree;
}

TokenTree TokenTree::literal(Text text, SpanId span) {
  TokenTree tree;
  tree.kind_ = Kind::Literal;
  tree.text_ = moorage::move(text);
  tree.span_ = span;
  return tree;
}

TokenTree TokenTree::string_literal(Str value, SpanId span) {
  String text;
  text += '"';
  text += escape_string_literal(value);
  text += '"';
  return literal(text.view(), span);
}

TokenTree TokenTree::text_run(Text text) {
  TokenTree tree;
  tree.kind_ = Kind::TextRun;
  tree.text_ = moorage::move(text);
  return tree;
}

TokenTree TokenTree::with_span(SpanId span) const {
  check(!is_text_run(), "a text run has no span of its own");
  TokenTree copy = *this;
  copy.span_ = span;
  if (copy.is_group()) {
    copy.open_ = span;
    copy.close_ = span;
  }
  // The copy no longer equals the input tree it came from, so it must not match that tree in
  // `same_input_trees`. Trees inside a group keep their own spans and origins.
  copy.origin_ = 0;
  return copy;
}

TokenTree TokenTree::with_origin(std::uint32_t origin) const {
  TokenTree copy = *this;
  copy.origin_ = origin;
  return copy;
}

bool TokenTree::is_raw() const {
  const Str text = text_.view();
  // The kind is tested because a raw string such as `r#"a"#` starts with the same two characters.
  return is_ident() && text.size() > 2 && text[0] == 'r' && text[1] == '#';
}

Str TokenTree::unraw() const {
  const Str text = text_.view();
  return is_raw() ? text.substr(2) : text;
}

// ---- helpers --------------------------------------------------------------

bool is_punct_char(char ch) {
  switch (ch) {
    case '=':
    case '<':
    case '>':
    case '!':
    case '~':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '^':
    case '&':
    case '|':
    case '@':
    case '.':
    case ',':
    case ';':
    case ':':
    case '#':
    case '$':
    case '?':
    case '\'':
      return true;
    default:
      return false;
  }
}

String escape_string_literal(Str value) {
  static constexpr char hex[] = "0123456789abcdef";
  String out;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        // Compared as unsigned: where `char` is signed, UTF-8 bytes from 0x80 up would be negative
        // and be escaped one by one.
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\u{";
          if (byte >= 0x10) out += hex[byte >> 4];
          out += hex[byte & 0xf];
          out += '}';
        } else {
          // Printable ASCII and UTF-8 sequences stand as they are.
          out += c;
        }
    }
  }
  return out;
}

}  // namespace moorage::token

// Token trees and token streams: the data the compiler hands a macro and
// takes back.
//
// A stream is a sequence of trees; a tree is a group (a delimited stream),
// an identifier, a punctuation character or a literal. Group contents are
// shared and never changed in place, so copying a tree or a stream costs a
// reference count, not a deep copy. A stream that is edited while shared is
// copied first (copy on write).
//
// Trees decoded from the compiler's input remember where they came from
// (`origin`). Nothing can change a tree in place, so a tree that still has an
// origin is exactly the input tree, and the bridge hands the compiler its own
// token back instead of building a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "token/span.h"

namespace moorage::token {

enum class Delimiter : std::uint8_t { Parenthesis, Brace, Bracket, None };

// Joint: the next tree is a punctuation character written directly after this
// one, as the two characters of `::` or `->`.
enum class Spacing : std::uint8_t { Alone, Joint };

class TokenTree;

// The text of an identifier or literal. Copies share it: either it is
// borrowed from storage that outlives every tree of the macro call (the
// compiler's request buffer, a template written in this code), or it is
// owned, counted like a stream's trees. A tree is copied far more often than
// it is made, and a std::string per tree made copying the core's main cost.
class Text {
 public:
  Text() = default;
  // A view of `text`, which must outlive every tree that holds it.
  static Text borrowed(std::string_view text) { return Text(text.data(), text.size(), nullptr); }
  // A copy of `text`.
  static Text owned(std::string_view text);

  Text(const Text& other) : data_(other.data_), size_(other.size_), owner_(other.owner_) {
    if (owner_ != nullptr) ++*owner_;
  }
  Text(Text&& other) noexcept : data_(other.data_), size_(other.size_), owner_(other.owner_) {
    other.owner_ = nullptr;
  }
  Text& operator=(const Text& other);
  Text& operator=(Text&& other) noexcept;
  ~Text() { release(); }

  std::string_view view() const { return std::string_view(data_, size_); }

 private:
  Text(const char* data, std::size_t size, std::size_t* owner)
      : data_(data), size_(size), owner_(owner) {}
  void release();

  const char* data_ = "";
  std::size_t size_ = 0;
  // The count of the copies sharing owned text; the text follows it.
  std::size_t* owner_ = nullptr;
};

class TokenStream {
 public:
  using const_iterator = std::vector<TokenTree>::const_iterator;

  TokenStream() = default;
  TokenStream(std::initializer_list<TokenTree> trees);
  explicit TokenStream(std::vector<TokenTree> trees);
  TokenStream(const TokenStream& other);
  TokenStream(TokenStream&& other) noexcept;
  TokenStream& operator=(const TokenStream& other);
  TokenStream& operator=(TokenStream&& other) noexcept;
  ~TokenStream();

  bool empty() const { return size() == 0; }
  std::size_t size() const;
  const TokenTree& operator[](std::size_t index) const;
  const TokenTree& front() const { return (*this)[0]; }
  const TokenTree& back() const { return (*this)[size() - 1]; }
  const_iterator begin() const;
  const_iterator end() const;

  void push_back(TokenTree tree);
  void append(const TokenStream& other);
  void reserve(std::size_t count);

  // The trees from `first` up to (not including) `last`, as a new stream.
  TokenStream slice(std::size_t first, std::size_t last) const;

  // True when both streams hold the same input trees in the same order, so a
  // group rebuilt around `other` would be the very group that held `this`.
  // Trees made in the core never count as the same.
  bool same_input_trees(const TokenStream& other) const;

 private:
  // The trees with a count of the streams that share them. The count is not
  // atomic: a stream lives and dies within one macro call, on one thread.
  struct Shared;

  std::vector<TokenTree>& mutable_trees();
  void release();

  Shared* shared_ = nullptr;
};

class TokenTree {
 public:
  enum class Kind : std::uint8_t { Group, Ident, Punct, Literal };

  // A placeholder: a punctuation tree with no character. Only ever
  // overwritten, never printed.
  TokenTree() = default;
  // Out of line: trees are copied and moved everywhere, and inlining these
  // at every site costs more build time than the calls cost at run time.
  TokenTree(const TokenTree& other);
  TokenTree(TokenTree&& other) noexcept;
  TokenTree& operator=(const TokenTree& other);
  TokenTree& operator=(TokenTree&& other) noexcept;
  ~TokenTree();

  // A group whose delimiters both carry `span`.
  static TokenTree group(Delimiter delimiter, TokenStream stream, SpanId span);
  static TokenTree group(Delimiter delimiter, TokenStream stream, SpanId span, SpanId open,
                         SpanId close);
  // `text` is the identifier as written; a raw identifier keeps its `r#`.
  static TokenTree ident(std::string_view text, SpanId span) {
    return ident(Text::owned(text), span);
  }
  static TokenTree ident(Text text, SpanId span);
  static TokenTree punct(char ch, Spacing spacing, SpanId span);
  // `text` is the literal as written in source, quotes and suffix included.
  static TokenTree literal(std::string_view text, SpanId span) {
    return literal(Text::owned(text), span);
  }
  static TokenTree literal(Text text, SpanId span);
  // A string literal whose value is `value`, escaped as the compiler escapes
  // the string literals it makes.
  static TokenTree string_literal(std::string_view value, SpanId span);

  Kind kind() const { return kind_; }
  bool is_group() const { return kind_ == Kind::Group; }
  bool is_ident() const { return kind_ == Kind::Ident; }
  bool is_punct() const { return kind_ == Kind::Punct; }
  bool is_literal() const { return kind_ == Kind::Literal; }
  bool is_group(Delimiter delimiter) const { return is_group() && delimiter_ == delimiter; }
  // An identifier with exactly this text (`r#` included for raw ones).
  bool is_ident(std::string_view text) const { return is_ident() && text_.view() == text; }
  bool is_punct(char ch) const { return is_punct() && ch_ == ch; }

  // For a group: the span that runs from its opening to its closing delimiter.
  SpanId span() const { return span_; }
  // A copy carrying `span`; a group's delimiters take it too. The copy is a
  // new tree: it no longer counts as an input tree.
  TokenTree with_span(SpanId span) const;

  // Group members; an empty stream and no delimiter spans for other kinds.
  Delimiter delimiter() const { return delimiter_; }
  const TokenStream& stream() const { return stream_; }
  SpanId span_open() const { return open_; }
  SpanId span_close() const { return close_; }

  // Identifier or literal text as written.
  std::string_view text() const { return text_.view(); }
  bool is_raw() const;
  // Identifier text without a raw prefix: `r#type` gives `type`.
  std::string_view unraw() const;

  char punct_char() const { return ch_; }
  Spacing spacing() const { return spacing_; }

  // 0 for a tree made in the core; k + 1 for input tree number k.
  std::uint32_t origin() const { return origin_; }
  TokenTree with_origin(std::uint32_t origin) const;

 private:
  Kind kind_ = Kind::Punct;
  Delimiter delimiter_ = Delimiter::None;
  Spacing spacing_ = Spacing::Alone;
  char ch_ = 0;
  SpanId span_ = call_site;
  SpanId open_ = call_site;
  SpanId close_ = call_site;
  std::uint32_t origin_ = 0;
  Text text_;
  TokenStream stream_;
};

// The characters the compiler accepts as punctuation tokens.
bool is_punct_char(char ch);

// The body of a string literal with value `value`, without the quotes:
// `"`, `\`, and control characters escaped as the compiler does.
std::string escape_string_literal(std::string_view value);

}  // namespace moorage::token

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

  // A group whose delimiters both carry `span`.
  static TokenTree group(Delimiter delimiter, TokenStream stream, SpanId span);
  static TokenTree group(Delimiter delimiter, TokenStream stream, SpanId span, SpanId open,
                         SpanId close);
  // `text` is the identifier as written; a raw identifier keeps its `r#`.
  static TokenTree ident(std::string_view text, SpanId span);
  static TokenTree punct(char ch, Spacing spacing, SpanId span);
  // `text` is the literal as written in source, quotes and suffix included.
  static TokenTree literal(std::string_view text, SpanId span);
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
  bool is_ident(std::string_view text) const { return is_ident() && text_ == text; }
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
  std::string_view text() const { return text_; }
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
  std::string text_;
  TokenStream stream_;
};

// The characters the compiler accepts as punctuation tokens.
bool is_punct_char(char ch);

// The body of a string literal with value `value`, without the quotes:
// `"`, `\`, and control characters escaped as the compiler does.
std::string escape_string_literal(std::string_view value);

}  // namespace moorage::token

// Token trees and token streams: the data the compiler hands a macro and
// takes back.
//
// A stream is a sequence of trees; a tree is a group (a delimited stream),
// an identifier, a punctuation character, a literal, or a run of source
// text. Group contents are shared and never changed in place, so copying a
// tree or a stream costs a pointer, not a deep copy. A stream that is
// edited after it was copied is copied first (copy on write). Like every
// container of the core, trees and streams live in the call's arena
// (base/arena.h) and have no destructors.
//
// A text run is generated code written as Rust source, the fixed part of a
// template: it stands at the call site and goes to the compiler as text,
// which the compiler lexes itself. The core never looks inside one; it only
// passes it on.
//
// Trees decoded from the compiler's input remember where they came from
// (`origin`). Nothing can change a tree in place, so a tree that still has an
// origin is exactly the input tree, and the bridge hands the compiler its own
// token back instead of building a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "base/str.h"
#include "base/string.h"
#include "base/vec.h"
#include "token/span.h"

namespace moorage::token {

enum class Delimiter : std::uint8_t { Parenthesis, Brace, Bracket, None };

// Joint: the next tree is a punctuation character written directly after this
// one, as the two characters of `::` or `->`.
enum class Spacing : std::uint8_t { Alone, Joint };

class TokenTree;

// The text of an identifier, literal or text run. Copies share it: it is
// either borrowed from storage that outlives every tree of the macro call
// (the compiler's request buffer, a template written in this code) or
// copied into the call's arena.
class Text {
 public:
  Text() = default;
  // A view of `text`, which must outlive every tree that holds it.
  static Text borrowed(Str text) { return Text(text.data(), text.size()); }
  // A copy of `text`.
  static Text owned(Str text);

  Str view() const { return Str(data_, size_); }

 private:
  Text(const char* data, std::size_t size) : data_(data), size_(size) {}

  const char* data_ = "";
  std::size_t size_ = 0;
};

class TokenStream {
 public:
  TokenStream() = default;
  TokenStream(std::initializer_list<TokenTree> trees);
  explicit TokenStream(Vec<TokenTree> trees);
  TokenStream(const TokenStream& other);
  TokenStream(TokenStream&& other) noexcept;
  TokenStream& operator=(const TokenStream& other);
  TokenStream& operator=(TokenStream&& other) noexcept;

  bool empty() const { return size() == 0; }
  std::size_t size() const;
  // Checked: a position past the end is an internal fault.
  const TokenTree& operator[](std::size_t index) const;
  const TokenTree& front() const { return (*this)[0]; }
  const TokenTree& back() const { return (*this)[size() - 1]; }
  const TokenTree* begin() const;
  const TokenTree* end() const;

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
  // The trees, and whether another stream or a group may hold them too:
  // set by every copy and never cleared, so an edit after a copy copies
  // the trees even when the other holder is gone, which is rare.
  struct Shared;
  static Shared* new_shared(Vec<TokenTree> trees);

  Vec<TokenTree>& mutable_trees();

  Shared* shared_ = nullptr;
};

class TokenTree {
 public:
  enum class Kind : std::uint8_t { Group, Ident, Punct, Literal, TextRun };

  // A placeholder: a punctuation tree with no character. Only ever
  // overwritten, never printed.
  TokenTree() = default;
  // Out of line: trees are copied and moved everywhere, and inlining these
  // at every site costs more build time than the calls cost at run time.
  TokenTree(const TokenTree& other);
  TokenTree(TokenTree&& other) noexcept;
  TokenTree& operator=(const TokenTree& other);
  TokenTree& operator=(TokenTree&& other) noexcept;

  // A group whose delimiters both carry `span`.
  static TokenTree group(Delimiter delimiter, TokenStream stream, SpanId span);
  static TokenTree group(Delimiter delimiter, TokenStream stream, SpanId span, SpanId open,
                         SpanId close);
  // `text` is the identifier as written; a raw identifier keeps its `r#`.
  static TokenTree ident(Str text, SpanId span) { return ident(Text::owned(text), span); }
  static TokenTree ident(Text text, SpanId span);
  static TokenTree punct(char ch, Spacing spacing, SpanId span);
  // `text` is the literal as written in source, quotes and suffix included.
  static TokenTree literal(Str text, SpanId span) { return literal(Text::owned(text), span); }
  static TokenTree literal(Text text, SpanId span);
  // A string literal whose value is `value`, escaped as the compiler escapes
  // the string literals it makes.
  static TokenTree string_literal(Str value, SpanId span);
  // Rust source text at the call site: whole tokens, balanced delimiters.
  static TokenTree text_run(Text text);

  Kind kind() const { return kind_; }
  bool is_group() const { return kind_ == Kind::Group; }
  bool is_ident() const { return kind_ == Kind::Ident; }
  bool is_punct() const { return kind_ == Kind::Punct; }
  bool is_literal() const { return kind_ == Kind::Literal; }
  bool is_text_run() const { return kind_ == Kind::TextRun; }
  bool is_group(Delimiter delimiter) const { return is_group() && delimiter_ == delimiter; }
  // An identifier with exactly this text (`r#` included for raw ones): for
  // keywords, which a raw identifier never is.
  bool is_ident(Str text) const { return is_ident() && text_.view() == text; }
  // An identifier that names `text` when its raw prefix is dropped: the
  // compiler reads `r#pin` as `pin` wherever a name is looked up.
  bool is_name(Str text) const { return is_ident() && unraw() == text; }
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

  // Identifier, literal or text-run text as written.
  Str text() const { return text_.view(); }
  bool is_raw() const;
  // Identifier text without a raw prefix: `r#type` gives `type`.
  Str unraw() const;

  char punct_char() const { return ch_; }
  Spacing spacing() const { return spacing_; }

  // 0 for a tree made in the core; k + 1 for input tree number k.
  std::uint32_t origin() const { return origin_; }
  TokenTree with_origin(std::uint32_t origin) const;

 private:
  friend class GroupFiller;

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

// Sets the content of a group after the group itself was made: what a
// decoder that reads parents before their children needs. Only for groups
// that no one has copied yet.
class GroupFiller {
 public:
  static void fill(TokenTree& group, TokenStream content) {
    group.stream_ = moorage::move(content);
  }
};

// The characters the compiler accepts as punctuation tokens.
bool is_punct_char(char ch);

// The body of a string literal with value `value`, without the quotes:
// `"`, `\`, and control characters escaped as the compiler does.
String escape_string_literal(Str value);

}  // namespace moorage::token

#include "token/lexer.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "token/keywords.h"
#include "token/unicode.h"
#include "token/wire.h"

namespace moorage::token {
namespace {

// ---- characters -----------------------------------------------------------

bool lexer_is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}

bool lexer_is_hex_digit(char32_t c) {
  return lexer_is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::uint32_t lexer_hex_value(char32_t c) {
  if (lexer_is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The pieces one after another: the lexer's messages quote the text they
// are about.
String lexer_message(std::initializer_list<Str> pieces) {
  String out;
  for (const Str piece : pieces)
    out += piece;
  return out;
}

String lexer_number(std::size_t number) {
  String digits;
  digits.append_number(number);
  return digits;
}

// A character as the compiler quotes it in its messages: printable ASCII
// as it is, `\t` `\r` `\n` escaped, anything else as `\u{...}`.
String lexer_quote_char(char32_t c) {
  switch (c) {
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    default:
      break;
  }
  String out;
  if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
  } else {
    unicode::append_escape(out, c);
  }
  return out;
}

// The string literal the compiler makes of a doc comment's text: every
// character escaped as `char::escape_debug` does, which unlike the escaping
// of other string literals also escapes `'` and the unprintable and
// combining characters.
String lexer_doc_literal(Str body) {
  String out = "\"";
  std::size_t i = 0;
  while (i < body.size()) {
    std::size_t len = 1;
    const char32_t c = unicode::decode(body, i, len);
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      default:
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && unicode::is_debug_escaped(c))) {
          unicode::append_escape(out, c);
        } else {
          out.append(body.substr(i, len));
        }
    }
    i += len;
  }
  out += '"';
  return out;
}

// ---- the lexer ------------------------------------------------------------

enum class LexerQuoted : std::uint8_t { Char, Byte, Str, ByteStr, CStr };

struct LexerOpenGroup {
  Delimiter delimiter;
  char open_char;
  SourcePosition start;
  SpanId open_span;
  Vec<TokenTree> trees;
};

class Lexer {
 public:
  Lexer(Str text, SourceMap& spans) : text_(text), spans_(spans) {}

  // True when the text starts with a shebang line rather than an inner
  // attribute: the compiler looks past whitespace and plain comments after
  // the `#!` for a `[`.
  bool starts_with_shebang() {
    if (text_.substr(0, 2) != "#!") return false;
    pos_ = 2;
    const bool closed = skip_trivia();
    const bool shebang = !closed || byte(pos_) != '[' || pos_ >= text_.size();
    pos_ = 0;
    return shebang;
  }

  Result<TokenStream> run() {
    pos_ = 0;
    if (starts_with_shebang()) pos_ = text_.find('\n');
    for (;;) {
      if (!skip_trivia()) return error_at(pos_, "unterminated block comment");
      if (pos_ >= text_.size()) break;
      MOORAGE_TRY(next_token());
    }
    if (!open_.empty()) {
      const LexerOpenGroup& group = open_.back();
      return Error::at(group.open_span, "unclosed delimiter");
    }
    return TokenStream(moorage::move(top_));
  }

 private:
  // ---- positions ----

  char32_t at(std::size_t i) const {
    std::size_t len = 0;
    return unicode::decode(text_, i, len);
  }
  std::size_t width(std::size_t i) const {
    std::size_t len = 0;
    unicode::decode(text_, i, len);
    return len;
  }
  char byte(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  // Tokens are asked for in source order, so positions come from a cursor
  // that only moves forward; an earlier offset (only error messages need
  // one) restarts it from the start of its line.
  SourcePosition position(std::size_t offset) {
    if (offset < cursor_) {
      // The last line that starts at or before `offset`.
      std::size_t low = 0;
      std::size_t high = line_starts_.size();
      while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (line_starts_[mid] <= offset) {
          low = mid + 1;
        } else {
          high = mid;
        }
      }
      cursor_line_ = low - 1;
      cursor_ = line_starts_[cursor_line_];
      cursor_column_ = 0;
    }
    for (; cursor_ < offset; ++cursor_) {
      const auto b = static_cast<unsigned char>(text_[cursor_]);
      if (b == '\n') {
        ++cursor_line_;
        cursor_column_ = 0;
        if (cursor_line_ == line_starts_.size()) line_starts_.push_back(cursor_ + 1);
      } else if ((b & 0xC0) != 0x80) {
        ++cursor_column_;
      }
    }
    return SourcePosition{static_cast<std::uint32_t>(cursor_line_ + 1),
                          static_cast<std::uint32_t>(cursor_column_ + 1)};
  }

  SpanId span(std::size_t first, std::size_t last) {
    const SourcePosition start = position(first);
    return spans_.add(SourceRange{start, position(last)});
  }

  // An error at the character that starts at `offset`.
  Error error_at(std::size_t offset, String message) {
    const std::size_t length = width(offset);
    std::size_t end = offset + (length == 0 ? 1 : length);
    if (end > text_.size()) end = text_.size();
    return Error::at(span(offset, end), moorage::move(message));
  }

  Vec<TokenTree>& trees() { return open_.empty() ? top_ : open_.back().trees; }

  // ---- trivia ----

  // Skips whitespace and plain comments, stopping at a doc comment, which is
  // a token. False, with the position left at the comment, when a block
  // comment is not closed.
  bool skip_trivia() {
    for (;;) {
      const char32_t c = at(pos_);
      if (pos_ < text_.size() && unicode::is_whitespace(c)) {
        pos_ += width(pos_);
      } else if (c == '/' && byte(pos_ + 1) == '/') {
        if (line_doc_style(pos_) != 0) return true;
        while (pos_ < text_.size() && text_[pos_] != '\n')
          ++pos_;
      } else if (c == '/' && byte(pos_ + 1) == '*') {
        if (block_doc_style(pos_) != 0) return true;
        std::size_t end = 0;
        if (!block_comment_end(pos_, end)) return false;
        pos_ = end;
      } else {
        return true;
      }
    }
  }

  // '!' for an inner doc comment, '/' or '*' for an outer one, 0 for a plain
  // comment: `////` and `/***` are plain, and so are `/**/` and `/***/`.
  char line_doc_style(std::size_t i) const {
    if (byte(i + 2) == '!') return '!';
    if (byte(i + 2) == '/' && byte(i + 3) != '/') return '/';
    return 0;
  }
  char block_doc_style(std::size_t i) const {
    if (byte(i + 2) == '!') return '!';
    if (byte(i + 2) == '*' && byte(i + 3) != '*' && byte(i + 3) != '/') return '*';
    return 0;
  }

  // Block comments nest; `end` is just past the matching `*/`.
  bool block_comment_end(std::size_t i, std::size_t& end) const {
    std::size_t depth = 1;
    i += 2;
    while (i < text_.size()) {
      if (text_[i] == '/' && byte(i + 1) == '*') {
        ++depth;
        i += 2;
      } else if (text_[i] == '*' && byte(i + 1) == '/') {
        i += 2;
        if (--depth == 0) {
          end = i;
          return true;
        }
      } else {
        ++i;
      }
    }
    return false;
  }

  // ---- tokens ----

  Status next_token() {
    const std::size_t start = pos_;
    const char c = text_[start];
    switch (c) {
      case '/':
        if (byte(start + 1) == '/') return line_doc_comment();
        if (byte(start + 1) == '*') return block_doc_comment();
        break;
      case '(':
        return open_group(Delimiter::Parenthesis);
      case '[':
        return open_group(Delimiter::Bracket);
      case '{':
        return open_group(Delimiter::Brace);
      case ')':
      case ']':
      case '}':
        return close_group();
      case '\'':
        return quote();
      case '"':
        return quoted(start, start + 1, LexerQuoted::Str);
      case 'r':
        if (byte(start + 1) == '#' && unicode::is_id_start(at(start + 2))) return raw_ident();
        if (byte(start + 1) == '#' || byte(start + 1) == '"') return raw_string(start, start);
        return ident();
      case 'b':
      case 'c': {
        const char next = byte(start + 1);
        if (c == 'b' && next == '\'') return quoted(start, start + 2, LexerQuoted::Byte);
        if (next == '"')
          return quoted(start, start + 2, c == 'b' ? LexerQuoted::ByteStr : LexerQuoted::CStr);
        if (next == 'r' && (byte(start + 2) == '"' || byte(start + 2) == '#')) {
          return raw_string(start, start + 1);
        }
        return ident();
      }
      default:
        break;
    }
    if (lexer_is_ascii_digit(static_cast<unsigned char>(c))) return number();
    const char32_t cp = at(start);
    if (unicode::is_id_start(cp)) return ident();
    if (is_punct_char(c)) return punct();
    return error_at(start, lexer_message({"unknown start of token: ", lexer_quote_char(cp)}));
  }

  // Joint exactly when the next character starts another punctuation token:
  // not a comment, and not the quote of a lifetime or character literal.
  Status punct() {
    const std::size_t i = pos_;
    const char next = byte(i + 1);
    const bool comment = next == '/' && (byte(i + 2) == '/' || byte(i + 2) == '*');
    const bool joint = is_punct_char(next) && next != '\'' && !comment;
    trees().push_back(
        TokenTree::punct(text_[i], joint ? Spacing::Joint : Spacing::Alone, span(i, i + 1)));
    pos_ = i + 1;
    return Ok{};
  }

  void eat_id_continue() {
    while (pos_ < text_.size() && unicode::is_id_continue(at(pos_)))
      pos_ += width(pos_);
  }

  Status ident() {
    const std::size_t start = pos_;
    pos_ += width(pos_);
    eat_id_continue();
    const char next = byte(pos_);
    if (next == '#' || next == '"' || next == '\'') {
      // Since edition 2021 an identifier written directly before one of
      // these is a reserved prefix, not an identifier.
      return error_at(
          start, lexer_message({"prefix `", text_.substr(start, pos_ - start), "` is unknown"}));
    }
    trees().push_back(TokenTree::ident(text_.substr(start, pos_ - start), span(start, pos_)));
    return Ok{};
  }

  Status raw_ident() {
    const std::size_t start = pos_;
    pos_ += 2;
    pos_ += width(pos_);
    eat_id_continue();
    const Str name = text_.substr(start + 2, pos_ - start - 2);
    if (!can_be_raw(name)) {
      return error_at(start, lexer_message({"`", name, "` cannot be a raw identifier"}));
    }
    trees().push_back(TokenTree::ident(text_.substr(start, pos_ - start), span(start, pos_)));
    return Ok{};
  }

  // A literal's suffix, which is an identifier written directly after it.
  Status suffix(std::size_t& end) {
    const std::size_t start = pos_;
    if (unicode::is_id_start(at(pos_))) {
      pos_ += width(pos_);
      eat_id_continue();
    }
    end = pos_;
    if (pos_ - start == 1 && text_[start] == '_') {
      return error_at(start, "underscore literal suffix is not allowed");
    }
    return Ok{};
  }

  void push_literal(std::size_t start) {
    trees().push_back(TokenTree::literal(text_.substr(start, pos_ - start), span(start, pos_)));
  }

  // ---- groups ----

  Status open_group(Delimiter delimiter) {
    const std::size_t i = pos_;
    const SourcePosition start = position(i);
    const SpanId open_span = spans_.add(SourceRange{start, position(i + 1)});
    if (open_.size() == max_nesting) return Error::too_deep(open_span);
    open_.push_back(LexerOpenGroup{delimiter, text_[i], start, open_span, {}});
    pos_ = i + 1;
    return Ok{};
  }

  Status close_group() {
    const std::size_t i = pos_;
    const char close = text_[i];
    const SpanId close_span = span(i, i + 1);
    const Str shown(&close, 1);
    if (open_.empty()) {
      return Error::at(close_span, lexer_message({"unexpected closing delimiter: `", shown, "`"}));
    }
    const char expected = open_.back().open_char == '('   ? ')'
                          : open_.back().open_char == '[' ? ']'
                                                          : '}';
    if (close != expected) {
      // Located from the unclosed opening delimiter to the closing one, as
      // the compiler points at both.
      return Error::spanning(open_.back().open_span, close_span,
                             lexer_message({"mismatched closing delimiter: `", shown, "`"}));
    }
    LexerOpenGroup group = moorage::move(open_.back());
    open_.pop_back();
    const SpanId whole = spans_.add(SourceRange{group.start, position(i + 1)});
    trees().push_back(TokenTree::group(group.delimiter, TokenStream(moorage::move(group.trees)),
                                       whole, group.open_span, close_span));
    pos_ = i + 1;
    return Ok{};
  }

  // ---- doc comments ----

  // `#`, for an inner comment `!`, and `[doc = "..."]`, all with the span of
  // the whole comment.
  void push_doc(char style, Str body, SpanId whole) {
    Vec<TokenTree>& out = trees();
    out.push_back(TokenTree::punct('#', Spacing::Alone, whole));
    if (style == '!') out.push_back(TokenTree::punct('!', Spacing::Alone, whole));
    TokenStream attribute{TokenTree::ident("doc", whole),
                          TokenTree::punct('=', Spacing::Alone, whole),
                          TokenTree::literal(lexer_doc_literal(body), whole)};
    out.push_back(TokenTree::group(Delimiter::Bracket, moorage::move(attribute), whole));
  }

  Status line_doc_comment() {
    const std::size_t start = pos_;
    std::size_t end = start;
    while (end < text_.size() && text_[end] != '\n')
      ++end;
    const Str body = text_.substr(start + 3, end - start - 3);
    if (const std::size_t cr = body.find('\r'); cr != body.size()) {
      return error_at(start + 3 + cr, "bare CR not allowed in doc-comment");
    }
    pos_ = end;
    push_doc(line_doc_style(start), body, span(start, end));
    return Ok{};
  }

  Status block_doc_comment() {
    const std::size_t start = pos_;
    std::size_t end = 0;
    if (!block_comment_end(start, end)) return error_at(start, "unterminated block doc-comment");
    const Str body = text_.substr(start + 3, end - start - 5);
    if (const std::size_t cr = body.find('\r'); cr != body.size()) {
      return error_at(start + 3 + cr, "bare CR not allowed in block doc-comment");
    }
    pos_ = end;
    push_doc(block_doc_style(start), body, span(start, end));
    return Ok{};
  }

  // ---- lifetimes and quoted literals ----

  // After a `'`: a lifetime, or a character literal. A lifetime is `'`
  // joint with an identifier, both carrying the span of the whole lifetime.
  Status quote() {
    const std::size_t start = pos_;
    const std::size_t first = start + 1;
    const char32_t c1 = at(first);
    const char32_t c2 = at(first + width(first));
    const bool can_be_lifetime = c2 != '\'' && first < text_.size() &&
                                 (unicode::is_id_start(c1) || lexer_is_ascii_digit(c1));
    if (!can_be_lifetime) return quoted(start, first, LexerQuoted::Char);

    if (c1 == 'r' && c2 == '#' && unicode::is_id_start(at(first + 2))) {
      pos_ = first + 2;
      pos_ += width(pos_);
      eat_id_continue();
      if (byte(pos_) == '\'') {
        // `'r#a'`: a character literal of more than one character.
        return error_at(start, "character literal may only contain one codepoint");
      }
      const Str name = text_.substr(first + 2, pos_ - first - 2);
      if (!can_be_raw(name)) {
        return error_at(start, lexer_message({"`", name, "` cannot be a raw lifetime"}));
      }
      return push_lifetime(start);
    }
    pos_ = first + width(first);
    eat_id_continue();
    if (byte(pos_) == '\'') {
      // `'ab'`: a character literal of more than one character.
      ++pos_;
      return error_at(start, "character literal may only contain one codepoint");
    }
    if (byte(pos_) == '#' && !lexer_is_ascii_digit(c1)) {
      return error_at(
          start, lexer_message({"prefix `", text_.substr(start, pos_ - start), "` is unknown"}));
    }
    if (lexer_is_ascii_digit(c1)) return error_at(start, "lifetimes cannot start with a number");
    return push_lifetime(start);
  }

  Status push_lifetime(std::size_t start) {
    const SpanId whole = span(start, pos_);
    trees().push_back(TokenTree::punct('\'', Spacing::Joint, whole));
    trees().push_back(TokenTree::ident(text_.substr(start + 1, pos_ - start - 1), whole));
    return Ok{};
  }

  // Finds the closing quote of a character or byte literal whose content
  // starts at `i`; false when it is missing. Stops at a line end or a `/`,
  // as the compiler does, so the error points at the literal and not at a
  // quote many lines later.
  bool single_quoted_end(std::size_t i, std::size_t& end) const {
    if (byte(i + width(i)) == '\'' && byte(i) != '\\' && i < text_.size()) {
      end = i + width(i) + 1;
      return true;
    }
    for (;;) {
      const char c = byte(i);
      if (i >= text_.size() || c == '/' || (c == '\n' && byte(i + 1) != '\'')) return false;
      if (c == '\'') {
        end = i + 1;
        return true;
      }
      if (c == '\\') {
        ++i;
        if (i < text_.size()) i += width(i);
      } else {
        i += width(i);
      }
    }
  }

  // Finds the closing `"` of a string whose content starts at `i`.
  bool double_quoted_end(std::size_t i, std::size_t& end) const {
    while (i < text_.size()) {
      const char c = text_[i++];
      if (c == '"') {
        end = i;
        return true;
      }
      if (c == '\\' && (byte(i) == '\\' || byte(i) == '"')) ++i;
    }
    return false;
  }

  // A character, byte, string, byte string or C string literal starting at
  // `start`, its content at `content`, just past the opening quote.
  Status quoted(std::size_t start, std::size_t content, LexerQuoted kind) {
    const bool single = kind == LexerQuoted::Char || kind == LexerQuoted::Byte;
    std::size_t end = 0;
    if (!(single ? single_quoted_end(content, end) : double_quoted_end(content, end))) {
      const char* what = kind == LexerQuoted::Char      ? "unterminated character literal"
                         : kind == LexerQuoted::Byte    ? "unterminated byte constant"
                         : kind == LexerQuoted::Str     ? "unterminated double quote string"
                         : kind == LexerQuoted::ByteStr ? "unterminated double quote byte string"
                                                        : "unterminated C string";
      return error_at(content - 1, what);
    }
    MOORAGE_TRY(check_escapes(start, content, end - 1, kind));
    pos_ = end;
    std::size_t last = 0;
    MOORAGE_TRY(suffix(last));
    push_literal(start);
    return Ok{};
  }

  // `r"..."`, `r#"..."#` and the byte and C forms; `r_at` is the offset of
  // the `r`.
  Status raw_string(std::size_t start, std::size_t r_at) {
    std::size_t i = r_at + 1;
    std::size_t hashes = 0;
    while (byte(i) == '#')
      ++hashes, ++i;
    if (byte(i) != '"' || i >= text_.size()) {
      if (i >= text_.size()) return error_at(start, "unterminated raw string");
      return error_at(
          start, lexer_message(
                     {"found invalid character; only `#` is allowed in raw string delimitation: ",
                      lexer_quote_char(at(i))}));
    }
    const std::size_t content = i + 1;
    std::size_t close = content;
    for (;;) {
      while (close < text_.size() && text_[close] != '"')
        ++close;
      if (close == text_.size()) return error_at(start, "unterminated raw string");
      std::size_t n = 0;
      while (n < hashes && byte(close + 1 + n) == '#')
        ++n;
      if (n == hashes) break;
      ++close;
    }
    if (hashes > 255) {
      return error_at(start, lexer_message({"too many `#` symbols: raw strings may be delimited by "
                                            "up to 255 `#` symbols, but found ",
                                            lexer_number(hashes)}));
    }
    const char prefix = r_at == start ? 'r' : text_[start];
    for (std::size_t k = content; k < close; k += width(k)) {
      const char b = text_[k];
      if (b == '\r') return error_at(k, "bare CR not allowed in raw string");
      if (prefix == 'b' && static_cast<unsigned char>(b) >= 0x80) {
        return error_at(k, "non-ASCII character in raw byte string literal");
      }
      if (prefix == 'c' && b == '\0') {
        return error_at(k, "null characters in C string literals are not supported");
      }
    }
    pos_ = close + 1 + hashes;
    std::size_t last = 0;
    MOORAGE_TRY(suffix(last));
    push_literal(start);
    return Ok{};
  }

  // The compiler checks a literal's escapes while it lexes, so text with a
  // bad escape never reaches a macro; the lexer refuses the same text.
  // `first`..`last` is the content between the quotes.
  Status check_escapes(std::size_t start, std::size_t first, std::size_t last, LexerQuoted kind) {
    const bool single = kind == LexerQuoted::Char || kind == LexerQuoted::Byte;
    const bool bytes = kind == LexerQuoted::Byte || kind == LexerQuoted::ByteStr;
    if (single && first == last) return error_at(first, "empty character literal");
    std::size_t i = first;
    std::size_t count = 0;
    while (i < last) {
      const char32_t c = at(i);
      ++count;
      if (single && count == 2) {
        return error_at(start, "character literal may only contain one codepoint");
      }
      if (c == '\\') {
        if (!single && byte(i + 1) == '\n') {
          // A line continuation: the escaped newline and the whitespace
          // after it are no part of the value.
          i += 1;
          while (i < last &&
                 (byte(i) == ' ' || byte(i) == '\t' || byte(i) == '\n' || byte(i) == '\r')) {
            ++i;
          }
          continue;
        }
        MOORAGE_TRY(check_escape(i, last, kind));
        continue;
      }
      if (single && (c == '\n' || c == '\t' || c == '\'' || c == '\r')) {
        const Str escaped = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : "'";
        return error_at(i, lexer_message({bytes ? "byte" : "character",
                                          " constant must be escaped: `", escaped, "`"}));
      }
      if (c == '\r') return error_at(i, "bare CR not allowed in string, use `\\r` instead");
      if (bytes && c >= 0x80) {
        return error_at(i, single ? "non-ASCII character in byte literal"
                                  : "non-ASCII character in byte string literal");
      }
      if (kind == LexerQuoted::CStr && c == '\0') {
        return error_at(i, "null characters in C string literals are not supported");
      }
      i += width(i);
    }
    return Ok{};
  }

  // One escape starting at the backslash at `i`; moves `i` past it.
  Status check_escape(std::size_t& i, std::size_t last, LexerQuoted kind) {
    const std::size_t backslash = i;
    const bool bytes = kind == LexerQuoted::Byte || kind == LexerQuoted::ByteStr;
    ++i;
    if (i >= last) return error_at(backslash, "invalid trailing slash in literal");
    const char32_t c = at(i);
    i += width(i);
    std::uint32_t value = 1;
    switch (c) {
      case 'n':
      case 'r':
      case 't':
      case '\\':
      case '\'':
      case '"':
        break;
      case '0':
        value = 0;
        break;
      case 'x': {
        value = 0;
        for (int k = 0; k < 2; ++k) {
          if (i >= last) return error_at(backslash, "numeric character escape is too short");
          const char32_t d = at(i);
          if (!lexer_is_hex_digit(d)) {
            return error_at(i, lexer_message({"invalid character in numeric character escape: `",
                                              lexer_quote_char(d), "`"}));
          }
          value = value * 16 + lexer_hex_value(d);
          i += width(i);
        }
        if (value >= 0x80 && kind != LexerQuoted::Byte && kind != LexerQuoted::ByteStr &&
            kind != LexerQuoted::CStr) {
          return error_at(backslash, "out of range hex escape");
        }
        break;
      }
      case 'u': {
        if (byte(i) != '{' || i >= last) {
          return error_at(backslash, "incorrect unicode escape sequence");
        }
        ++i;
        if (i >= last) return error_at(backslash, "unterminated unicode escape");
        if (byte(i) == '_') return error_at(i, "invalid start of unicode escape: `_`");
        if (byte(i) == '}') return error_at(backslash, "empty unicode escape");
        value = 0;
        std::size_t digits = 0;
        for (;;) {
          if (i >= last) return error_at(backslash, "unterminated unicode escape");
          const char32_t d = at(i);
          if (d == '}') {
            ++i;
            break;
          }
          if (d != '_') {
            if (!lexer_is_hex_digit(d)) {
              return error_at(i, lexer_message({"invalid character in unicode escape: `",
                                                lexer_quote_char(d), "`"}));
            }
            if (++digits <= 6) value = value * 16 + lexer_hex_value(d);
          }
          i += width(i);
        }
        if (digits > 6) return error_at(backslash, "overlong unicode escape");
        if (bytes) return error_at(backslash, "unicode escape in byte string");
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
          return error_at(backslash, "invalid unicode character escape");
        }
        break;
      }
      default:
        return error_at(backslash + 1, lexer_message({bytes ? "unknown byte escape: `"
                                                            : "unknown character escape: `",
                                                      lexer_quote_char(c), "`"}));
    }
    if (kind == LexerQuoted::CStr && value == 0) {
      return error_at(backslash, "null characters in C string literals are not supported");
    }
    return Ok{};
  }

  // ---- numbers ----

  bool eat_digits(bool hex) {
    bool any = false;
    for (;; ++pos_) {
      const char c = byte(pos_);
      if (c == '_') continue;
      if (!(hex ? lexer_is_hex_digit(static_cast<unsigned char>(c))
                : lexer_is_ascii_digit(static_cast<unsigned char>(c)))) {
        return any;
      }
      any = true;
    }
  }

  // Digits, an optional fraction and exponent, then a suffix, all in the
  // literal's text. A `.` belongs to the number only when neither another
  // `.` (`1..2`) nor an identifier (`1.foo()`) follows it.
  Status number() {
    const std::size_t start = pos_;
    ++pos_;
    int base = 10;
    bool empty_int = false;
    bool is_float = false;
    bool empty_exponent = false;
    bool done = false;
    if (text_[start] == '0') {
      const char c = byte(pos_);
      if (c == 'b' || c == 'o' || c == 'x') {
        base = c == 'b' ? 2 : c == 'o' ? 8 : 16;
        ++pos_;
        empty_int = !eat_digits(base == 16);
        done = empty_int;
      } else if (lexer_is_ascii_digit(static_cast<unsigned char>(c)) || c == '_') {
        eat_digits(false);
      } else if (c != '.' && c != 'e' && c != 'E') {
        done = true;
      }
    } else {
      eat_digits(false);
    }
    if (!done) {
      const char c = byte(pos_);
      if (c == '.' && byte(pos_ + 1) != '.' && !unicode::is_id_start(at(pos_ + 1))) {
        ++pos_;
        is_float = true;
        if (lexer_is_ascii_digit(static_cast<unsigned char>(byte(pos_)))) {
          eat_digits(false);
          if (byte(pos_) == 'e' || byte(pos_) == 'E') empty_exponent = !exponent();
        }
      } else if (c == 'e' || c == 'E') {
        is_float = true;
        empty_exponent = !exponent();
      }
    }
    const std::size_t digits_end = pos_;
    std::size_t end = 0;
    MOORAGE_TRY(suffix(end));
    if (empty_int) return error_at(start, "no valid digits found for number");
    if (is_float) {
      if (empty_exponent) return error_at(start, "expected at least one digit in exponent");
      if (base != 10) {
        const Str name = base == 2 ? "binary" : base == 8 ? "octal" : "hexadecimal";
        return error_at(start, lexer_message({name, " float literal is not supported"}));
      }
    } else if (base == 2 || base == 8) {
      for (std::size_t k = start + 2; k < digits_end; ++k) {
        const char d = text_[k];
        if (d != '_' && d - '0' >= base) {
          return error_at(
              k, lexer_message({"invalid digit for a base ",
                                lexer_number(static_cast<std::size_t>(base)), " literal"}));
        }
      }
    }
    push_literal(start);
    return Ok{};
  }

  bool exponent() {
    ++pos_;
    if (byte(pos_) == '+' || byte(pos_) == '-') ++pos_;
    return eat_digits(false);
  }

  Str text_;
  SourceMap& spans_;
  std::size_t pos_ = 0;
  Vec<LexerOpenGroup> open_;
  Vec<TokenTree> top_;

  std::size_t cursor_ = 0;
  std::size_t cursor_line_ = 0;
  std::size_t cursor_column_ = 0;
  Vec<std::size_t> line_starts_{0};
};

}  // namespace

Result<TokenStream> lex(Str source, SourceMap& spans) {
  // The compiler drops a byte order mark and reads CRLF line ends as LF
  // before it lexes; doing the same keeps `\r` out of literal texts and doc
  // comments, and counts columns as it does.
  if (source.starts_with("\xEF\xBB\xBF")) source = source.substr(3);
  String normalized;
  bool crlf = false;
  std::size_t run = 0;
  for (std::size_t i = 0; i + 1 < source.size(); ++i) {
    if (source[i] == '\r' && source[i + 1] == '\n') {
      normalized += source.substr(run, i - run);
      run = i + 1;
      crlf = true;
    }
  }
  if (crlf) {
    normalized += source.substr(run);
    source = normalized;
  }
  if (const std::size_t bad = unicode::first_invalid_utf8(source); bad != source.size()) {
    // Nothing from this byte on can be decoded, so its position is counted
    // here rather than by the lexer.
    SourcePosition at{1, 1};
    for (std::size_t i = 0; i < bad; ++i) {
      const auto b = static_cast<unsigned char>(source[i]);
      if (b == '\n') {
        ++at.line, at.column = 1;
      } else if ((b & 0xC0) != 0x80) {
        ++at.column;
      }
    }
    return Error::at(spans.add(SourceRange{at, SourcePosition{at.line, at.column + 1}}),
                     "source is not valid UTF-8");
  }
  Lexer lexer(source, spans);
  return lexer.run();
}

}  // namespace moorage::token

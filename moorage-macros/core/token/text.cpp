#include "token/text.h"

#include <cstdint>

namespace moorage::token {
namespace {

// What the printer last wrote, as far as spacing cares. A None-delimited
// group writes no atoms of its own: its content stands in its place.
struct TextAtom {
  enum class Kind : std::uint8_t { Start, Open, Close, Ident, Punct, Literal, Run };

  Kind kind = Kind::Start;
  Delimiter delimiter = Delimiter::None;
  char ch = 0;
  Spacing spacing = Spacing::Alone;
  Str text;

  bool punct(char c) const { return kind == Kind::Punct && ch == c; }
  bool alone_punct() const { return kind == Kind::Punct && spacing == Spacing::Alone; }
  bool opens(Delimiter d) const { return kind == Kind::Open && delimiter == d; }
  // A number, whose text a directly following `.` could extend: `1.` is a
  // float, and `0x1.` no number at all.
  bool number() const {
    return kind == Kind::Literal && !text.empty() && text[0] >= '0' && text[0] <= '9';
  }
};

// Whether a space goes between `prev` and `next`; `before` is the atom ahead
// of `prev`. Every exception to the single space is one that cannot change
// what the text lexes to.
bool text_space_between(const TextAtom& before, const TextAtom& prev, const TextAtom& next) {
  using Kind = TextAtom::Kind;
  if (prev.kind == Kind::Start || prev.kind == Kind::Open || next.kind == Kind::Close) {
    return false;
  }
  // A text run is whole tokens: a space on either side keeps them apart.
  if (prev.kind == Kind::Run || next.kind == Kind::Run) return true;
  if (prev.kind == Kind::Punct && prev.spacing == Spacing::Joint) {
    // `/` written before `/` or `*` would open a comment.
    return prev.ch == '/' && (next.punct('/') || next.punct('*'));
  }
  if (next.punct(',') || next.punct(';') || next.punct('.')) {
    // Written directly after another punctuation character it would make
    // that one joint.
    return prev.kind == Kind::Punct || (next.ch == '.' && prev.number());
  }
  if (prev.punct('.')) return next.kind == Kind::Punct;
  // Paths read `a::b` and fields `a: T`: no space before a colon after a
  // name, and none after a `::` before a name or `<`.
  if (next.punct(':') && prev.kind == Kind::Ident) return false;
  if (prev.punct(':') && prev.alone_punct() && before.punct(':') &&
      before.spacing == Spacing::Joint && (next.kind == Kind::Ident || next.punct('<'))) {
    return false;
  }
  if (next.opens(Delimiter::Bracket) &&
      (prev.punct('#') || (prev.punct('!') && before.punct('#')))) {
    return false;
  }
  const bool call = next.opens(Delimiter::Parenthesis) || next.opens(Delimiter::Bracket);
  if (prev.kind == Kind::Ident && (call || (next.punct('!') && next.spacing == Spacing::Alone))) {
    return false;
  }
  if (call && prev.punct('!') && prev.alone_punct() && before.kind == Kind::Ident) return false;
  return true;
}

char text_open_char(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::Parenthesis:
      return '(';
    case Delimiter::Brace:
      return '{';
    case Delimiter::Bracket:
      return '[';
    case Delimiter::None:
      break;
  }
  return 0;
}

char text_close_char(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::Parenthesis:
      return ')';
    case Delimiter::Brace:
      return '}';
    case Delimiter::Bracket:
      return ']';
    case Delimiter::None:
      break;
  }
  return 0;
}

class TextPrinter {
 public:
  // Walks the trees with an explicit stack: the depth of a stream is its
  // author's to choose.
  String print(const TokenStream& stream) {
    struct Frame {
      const TokenStream* stream;
      std::size_t index;
      Delimiter delimiter;
      bool top;
    };
    Vec<Frame> stack;
    stack.push_back(Frame{&stream, 0, Delimiter::None, true});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.index == frame.stream->size()) {
        if (!frame.top && frame.delimiter != Delimiter::None) {
          emit(TextAtom{TextAtom::Kind::Close, frame.delimiter, 0, Spacing::Alone, {}});
        }
        stack.pop_back();
        continue;
      }
      const TokenTree& tree = (*frame.stream)[frame.index++];
      switch (tree.kind()) {
        case TokenTree::Kind::Group:
          if (tree.delimiter() != Delimiter::None) {
            emit(TextAtom{TextAtom::Kind::Open, tree.delimiter(), 0, Spacing::Alone, {}});
          }
          stack.push_back(Frame{&tree.stream(), 0, tree.delimiter(), false});
          break;
        case TokenTree::Kind::Ident:
          emit(TextAtom{TextAtom::Kind::Ident, Delimiter::None, 0, Spacing::Alone, tree.text()});
          break;
        case TokenTree::Kind::Punct:
          emit(TextAtom{
              TextAtom::Kind::Punct, Delimiter::None, tree.punct_char(), tree.spacing(), {}});
          break;
        case TokenTree::Kind::Literal:
          emit(TextAtom{TextAtom::Kind::Literal, Delimiter::None, 0, Spacing::Alone, tree.text()});
          break;
        case TokenTree::Kind::TextRun:
          if (!tree.text().empty()) {
            emit(TextAtom{TextAtom::Kind::Run, Delimiter::None, 0, Spacing::Alone, tree.text()});
          }
          break;
      }
    }
    // Text that starts with `#!` and no `[` after it would lex as a shebang
    // line, and a leading U+FEFF (an identifier character here) as a byte
    // order mark; a leading space keeps both tokens.
    const Str text = out_.view();
    if ((text.starts_with("#!") && !text.starts_with("#![")) || text.starts_with("\xEF\xBB\xBF")) {
      String spaced(" ");
      spaced += text;
      return spaced;
    }
    return moorage::move(out_);
  }

 private:
  void emit(const TextAtom& next) {
    if (text_space_between(before_, prev_, next)) out_ += ' ';
    switch (next.kind) {
      case TextAtom::Kind::Open:
        out_ += text_open_char(next.delimiter);
        break;
      case TextAtom::Kind::Close:
        out_ += text_close_char(next.delimiter);
        break;
      case TextAtom::Kind::Punct:
        out_ += next.ch;
        break;
      default:
        out_ += next.text;
        break;
    }
    before_ = prev_;
    prev_ = next;
  }

  String out_;
  TextAtom before_;
  TextAtom prev_;
};

}  // namespace

String to_text(const TokenStream& stream) {
  return TextPrinter().print(stream);
}

String to_text(const TokenTree& tree) {
  return TextPrinter().print(TokenStream{tree});
}

}  // namespace moorage::token

#include "quote/quote.h"

namespace moorage::quote {

using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::Text;
using token::TokenStream;
using token::TokenTree;

namespace {

struct QuoteFrame {
  Delimiter delimiter;
  TokenStream content;
};

// A punctuation character is joint with a directly following one; a
// lifetime after it is not punctuation.
bool quote_joint_follows(Str text, std::size_t at) {
  if (at >= text.size() || !detail::punct(text.data()[at])) return false;
  return !(text.data()[at] == '\'' && at + 1 < text.size() &&
           detail::ident_start(text.data()[at + 1]));
}

Str quote_word(Str text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && detail::ident_char(text.data()[at]))
    ++at;
  return text.substr(start, at - start);
}

}  // namespace

void lex_fixed(TokenStream& out, Str text, SpanId span) {
  Vec<QuoteFrame> open;
  auto current = [&]() -> TokenStream& { return open.empty() ? out : open.back().content; };
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text.data()[at];
    if (detail::space(c)) {
      ++at;
    } else if (detail::opens(c)) {
      open.push_back(QuoteFrame{detail::delimiter_of(c), TokenStream()});
      ++at;
    } else if (detail::closes(c)) {
      check(!open.empty(), "unbalanced template text");
      QuoteFrame frame = moorage::move(open.back());
      open.pop_back();
      current().push_back(TokenTree::group(frame.delimiter, moorage::move(frame.content), span));
      ++at;
    } else if (c == '\'' && at + 1 < text.size() && detail::ident_start(text.data()[at + 1])) {
      ++at;
      current().push_back(TokenTree::punct('\'', Spacing::Joint, span));
      current().push_back(TokenTree::ident(Text::borrowed(quote_word(text, at)), span));
    } else if (detail::ident_start(c)) {
      const Str name = quote_word(text, at);
      if (name == "r" && at + 1 < text.size() && text.data()[at] == '#' &&
          detail::ident_start(text.data()[at + 1])) {
        const std::size_t start = at - 1;
        ++at;
        quote_word(text, at);
        current().push_back(TokenTree::ident(Text::borrowed(text.substr(start, at - start)), span));
      } else {
        current().push_back(TokenTree::ident(Text::borrowed(name), span));
      }
    } else if (c >= '0' && c <= '9') {
      current().push_back(TokenTree::literal(Text::borrowed(quote_word(text, at)), span));
    } else {
      check(detail::punct(c), "a character that is no token in template text");
      ++at;
      current().push_back(
          TokenTree::punct(c, quote_joint_follows(text, at) ? Spacing::Joint : Spacing::Alone,
                           span));
    }
  }
  check(open.empty(), "unclosed group in template text");
}

void Arg::append_to(TokenStream& out) const {
  switch (kind) {
    case Stream:
      out.append(*tokens);
      break;
    case Tree:
      out.push_back(*tree);
      break;
    case Syntax:
      syntax::print(*node, out);
      break;
  }
}

namespace detail {

void instantiate(TokenStream& out, Str text, const Op* ops, std::size_t count, SpanId span,
                 bool runs, std::initializer_list<Arg> args) {
  Vec<QuoteFrame> open;
  auto current = [&]() -> TokenStream& { return open.empty() ? out : open.back().content; };
  for (std::size_t i = 0; i < count; ++i) {
    const Op& op = ops[i];
    const Str piece = text.substr(op.start, op.length);
    switch (op.kind) {
      case Op::Text:
        if (runs) {
          current().push_back(TokenTree::text_run(Text::borrowed(piece)));
        } else {
          lex_fixed(current(), piece, span);
        }
        break;
      case Op::Arg: {
        const Arg* found = nullptr;
        for (const Arg& arg : args) {
          if (arg.name == piece) found = &arg;
        }
        check(found != nullptr, "a template names an argument it was not given");
        found->append_to(current());
        break;
      }
      case Op::Open:
        open.push_back(QuoteFrame{op.delimiter, TokenStream()});
        break;
      case Op::Close: {
        QuoteFrame frame = moorage::move(open.back());
        open.pop_back();
        current().push_back(TokenTree::group(frame.delimiter, moorage::move(frame.content), span));
        break;
      }
    }
  }
}

}  // namespace detail

namespace {

String quote_fill(Str pattern, Str value) {
  const std::size_t hole = pattern.find('{');
  check(hole + 1 < pattern.size() && pattern[hole + 1] == '}', "no {} in identifier pattern");
  String text(pattern.substr(0, hole));
  text += value;
  text += pattern.substr(hole + 2);
  return text;
}

}  // namespace

TokenTree format_ident(Str pattern, const TokenTree& ident) {
  return TokenTree::ident(quote_fill(pattern, ident.unraw()).view(), ident.span());
}

TokenTree format_ident(Str pattern, std::size_t number, SpanId span) {
  String digits;
  digits.append_number(number);
  return TokenTree::ident(quote_fill(pattern, digits.view()).view(), span);
}

}  // namespace moorage::quote

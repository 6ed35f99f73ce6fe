#include "quote/quote.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace moorage::quote {

using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

namespace {

bool quote_is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool quote_is_ident_char(char c) {
  return quote_is_ident_start(c) || (c >= '0' && c <= '9');
}

[[noreturn]] void quote_malformed(std::string_view text, std::string_view what) {
  throw std::logic_error("malformed template (" + std::string(what) + "): " + std::string(text));
}

// Reads a template left to right. Groups are kept on an explicit stack.
class TemplateReader {
 public:
  TemplateReader(std::string_view text, SpanId span, std::initializer_list<Arg> args)
      : text_(text), span_(span), args_(args) {}

  void read_into(TokenStream& out) {
    struct Open {
      Delimiter delimiter;
      char close;
      TokenStream content;
    };
    std::vector<Open> open;
    auto current = [&]() -> TokenStream& { return open.empty() ? out : open.back().content; };
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\n' || c == '\t') {
        ++pos_;
      } else if (c == '(' || c == '[' || c == '{') {
        ++pos_;
        const Delimiter d = c == '('   ? Delimiter::Parenthesis
                            : c == '[' ? Delimiter::Bracket
                                       : Delimiter::Brace;
        open.push_back({d, c == '(' ? ')' : c == '[' ? ']' : '}', {}});
      } else if (c == ')' || c == ']' || c == '}') {
        if (open.empty() || open.back().close != c) quote_malformed(text_, "unbalanced");
        ++pos_;
        Open group = std::move(open.back());
        open.pop_back();
        current().push_back(TokenTree::group(group.delimiter, std::move(group.content), span_));
      } else if (c == '#' && pos_ + 1 < text_.size() && quote_is_ident_start(text_[pos_ + 1])) {
        ++pos_;
        current().append(argument(word()));
      } else if (c == '\'' && pos_ + 1 < text_.size() && quote_is_ident_start(text_[pos_ + 1])) {
        ++pos_;
        TokenStream& into = current();
        into.push_back(TokenTree::punct('\'', Spacing::Joint, span_));
        into.push_back(TokenTree::ident(token::Text::borrowed(word()), span_));
      } else if (quote_is_ident_start(c)) {
        std::string_view name = word();
        if (name == "r" && pos_ + 1 < text_.size() && text_[pos_] == '#' &&
            quote_is_ident_start(text_[pos_ + 1])) {
          ++pos_;
          current().push_back(TokenTree::ident("r#" + std::string(word()), span_));
        } else {
          current().push_back(TokenTree::ident(token::Text::borrowed(name), span_));
        }
      } else if (c >= '0' && c <= '9') {
        current().push_back(TokenTree::literal(token::Text::borrowed(word()), span_));
      } else if (token::is_punct_char(c)) {
        ++pos_;
        current().push_back(
            TokenTree::punct(c, joint_follows() ? Spacing::Joint : Spacing::Alone, span_));
      } else {
        quote_malformed(text_, "unexpected character");
      }
    }
    if (!open.empty()) quote_malformed(text_, "unclosed group");
  }

 private:
  std::string_view word() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && quote_is_ident_char(text_[pos_]))
      ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // A punctuation character is joint with a directly following one; a
  // placeholder or a lifetime after it is not punctuation.
  bool joint_follows() const {
    if (pos_ >= text_.size() || !token::is_punct_char(text_[pos_])) return false;
    const bool introduces = text_[pos_] == '#' || text_[pos_] == '\'';
    return !(introduces && pos_ + 1 < text_.size() && quote_is_ident_start(text_[pos_ + 1]));
  }

  const TokenStream& argument(std::string_view name) const {
    for (const Arg& arg : args_) {
      if (arg.name == name) return arg.tokens;
    }
    quote_malformed(text_, "no argument #" + std::string(name));
  }

  std::string_view text_;
  SpanId span_;
  std::initializer_list<Arg> args_;
  std::size_t pos_ = 0;
};

std::string quote_fill(std::string_view pattern, std::string_view value) {
  const std::size_t hole = pattern.find("{}");
  if (hole == std::string_view::npos) quote_malformed(pattern, "no {} in identifier pattern");
  std::string text(pattern.substr(0, hole));
  text += value;
  text += pattern.substr(hole + 2);
  return text;
}

}  // namespace

void append_spanned(TokenStream& out, SpanId span, Template text, std::initializer_list<Arg> args) {
  TemplateReader(text.text, span, args).read_into(out);
}

void append(TokenStream& out, Template text, std::initializer_list<Arg> args) {
  append_spanned(out, token::call_site, text, args);
}

TokenStream quote_spanned(SpanId span, Template text, std::initializer_list<Arg> args) {
  TokenStream out;
  append_spanned(out, span, text, args);
  return out;
}

TokenStream quote(Template text, std::initializer_list<Arg> args) {
  return quote_spanned(token::call_site, text, args);
}

TokenTree format_ident(std::string_view pattern, const TokenTree& ident) {
  return TokenTree::ident(quote_fill(pattern, ident.unraw()), ident.span());
}

TokenTree format_ident(std::string_view pattern, std::size_t number, SpanId span) {
  return TokenTree::ident(quote_fill(pattern, std::to_string(number)), span);
}

}  // namespace moorage::quote

#include "quote/quote.h"

namespace moorage::quote {

using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::Text;
using token::TokenStream;
using token::TokenTree;

namespace {

bool quote_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool quote_ident_char(char c) {
  return quote_ident_start(c) || (c >= '0' && c <= '9');
}
bool quote_space(char c) {
  return c == ' ' || c == '\n' || c == '\t';
}
bool quote_punct(char c) {
  for (const char p : Str("=<>!~+-*/%^&|@.,;:#$?'")) {
    if (p == c) return true;
  }
  return false;
}
bool quote_opens(char c) {
  return c == '(' || c == '[' || c == '{';
}
bool quote_closes(char c) {
  return c == ')' || c == ']' || c == '}';
}
Delimiter quote_delimiter_of(char c) {
  return c == '(' || c == ')'   ? Delimiter::Parenthesis
         : c == '[' || c == ']' ? Delimiter::Bracket
                                : Delimiter::Brace;
}
// `#name` at `at`. The `#` of a raw identifier, `r#name`, is none.
bool quote_placeholder(Str text, std::size_t at) {
  if (text[at] != '#' || at + 1 >= text.size() || !quote_ident_start(text[at + 1])) return false;
  return !(at >= 1 && text[at - 1] == 'r' && (at == 1 || !quote_ident_char(text[at - 2])));
}

struct QuoteFrame {
  Delimiter delimiter;
  TokenStream content;
};

// A punctuation character is joint with a directly following one; a
// lifetime after it is not punctuation.
bool quote_joint_follows(Str text, std::size_t at) {
  if (at >= text.size() || !quote_punct(text.data()[at])) return false;
  return !(text.data()[at] == '\'' && at + 1 < text.size() &&
           quote_ident_start(text.data()[at + 1]));
}

Str quote_word(Str text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && quote_ident_char(text.data()[at]))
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
    if (quote_space(c)) {
      ++at;
    } else if (quote_opens(c)) {
      open.push_back(QuoteFrame{quote_delimiter_of(c), TokenStream()});
      ++at;
    } else if (quote_closes(c)) {
      check(!open.empty(), "unbalanced template text");
      QuoteFrame frame = moorage::move(open.back());
      open.pop_back();
      current().push_back(TokenTree::group(frame.delimiter, moorage::move(frame.content), span));
      ++at;
    } else if (c == '\'' && at + 1 < text.size() && quote_ident_start(text.data()[at + 1])) {
      ++at;
      current().push_back(TokenTree::punct('\'', Spacing::Joint, span));
      current().push_back(TokenTree::ident(Text::borrowed(quote_word(text, at)), span));
    } else if (quote_ident_start(c)) {
      const Str name = quote_word(text, at);
      if (name == "r" && at + 1 < text.size() && text.data()[at] == '#' &&
          quote_ident_start(text.data()[at + 1])) {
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
      check(quote_punct(c), "a character that is no token in template text");
      ++at;
      current().push_back(TokenTree::punct(
          c, quote_joint_follows(text, at) ? Spacing::Joint : Spacing::Alone, span));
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

namespace {

// Where the group that opens at `at` ends, and whether an argument stands
// anywhere inside it.
struct QuoteGroupScan {
  std::size_t end;
  bool has_placeholder;
};
// The groups inside are scanned in turn, so that every closing delimiter is
// held to its opening one.
QuoteGroupScan quote_scan_group(Str text, std::size_t at) {
  bool found = false;
  std::size_t i = at + 1;
  while (i < text.size()) {
    const char c = text[i];
    if (quote_opens(c)) {
      const QuoteGroupScan inner = quote_scan_group(text, i);
      found = found || inner.has_placeholder;
      i = inner.end;
    } else if (quote_closes(c)) {
      check(quote_delimiter_of(c) == quote_delimiter_of(text[at]),
            "mismatched delimiters in a template");
      return QuoteGroupScan{i + 1, found};
    } else {
      found = found || quote_placeholder(text, i);
      ++i;
    }
  }
  fault("unclosed group in a template");
}

const Arg& quote_find_arg(std::initializer_list<Arg> args, Str name) {
  for (const Arg& arg : args) {
    if (arg.name == name) return arg;
  }
  fault("a template names an argument it was not given");
}

// Splits `text` as it goes: the fixed text between arguments is one run
// (white space at its end dropped), a group that holds an argument is built
// here, and an argument is appended where it stands.
void quote_instantiate(TokenStream& out, Str text, SpanId span, bool runs,
                       std::initializer_list<Arg> args) {
  Vec<QuoteFrame> open;
  auto current = [&]() -> TokenStream& { return open.empty() ? out : open.back().content; };
  std::size_t at = 0;
  std::size_t run_start = 0;
  bool in_run = false;
  auto flush = [&](std::size_t end) {
    if (!in_run) return;
    while (end > run_start && quote_space(text[end - 1]))
      --end;
    const Str piece = text.substr(run_start, end - run_start);
    if (runs) {
      current().push_back(TokenTree::text_run(Text::borrowed(piece)));
    } else {
      lex_fixed(current(), piece, span);
    }
    in_run = false;
  };
  auto text_from = [&](std::size_t start) {
    if (!in_run) {
      run_start = start;
      in_run = true;
    }
  };
  while (at < text.size()) {
    const char c = text[at];
    if (quote_space(c)) {
      ++at;
    } else if (quote_placeholder(text, at)) {
      flush(at);
      std::size_t end = at + 1;
      while (end < text.size() && quote_ident_char(text[end]))
        ++end;
      quote_find_arg(args, text.substr(at + 1, end - at - 1)).append_to(current());
      at = end;
    } else if (quote_opens(c)) {
      const QuoteGroupScan group = quote_scan_group(text, at);
      if (!group.has_placeholder) {
        text_from(at);
        at = group.end;
      } else {
        flush(at);
        open.push_back(QuoteFrame{quote_delimiter_of(c), TokenStream()});
        ++at;
      }
    } else if (quote_closes(c)) {
      check(!open.empty(), "unbalanced group in a template");
      flush(at);
      QuoteFrame frame = moorage::move(open.back());
      open.pop_back();
      current().push_back(TokenTree::group(frame.delimiter, moorage::move(frame.content), span));
      ++at;
    } else {
      check(quote_ident_char(c) || quote_punct(c), "a character that is no token in a template");
      text_from(at);
      ++at;
    }
  }
  flush(at);
  check(open.empty(), "unclosed group in a template");
}

}  // namespace

TokenStream quote(Str text, std::initializer_list<Arg> args) {
  TokenStream out;
  quote_instantiate(out, text, token::call_site, true, args);
  return out;
}

TokenStream quote_trees(Str text, std::initializer_list<Arg> args) {
  TokenStream out;
  quote_instantiate(out, text, token::call_site, false, args);
  return out;
}

TokenStream quote_spanned(Str text, SpanId span, std::initializer_list<Arg> args) {
  TokenStream out;
  quote_instantiate(out, text, span, span == token::call_site, args);
  return out;
}

void append(TokenStream& out, Str text, std::initializer_list<Arg> args) {
  quote_instantiate(out, text, token::call_site, true, args);
}

void append_spanned(TokenStream& out, Str text, SpanId span, std::initializer_list<Arg> args) {
  quote_instantiate(out, text, span, span == token::call_site, args);
}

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

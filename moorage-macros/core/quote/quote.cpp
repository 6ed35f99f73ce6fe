#include "quote/quote.h"

#include <cstring>

#include "base/inline.h"

namespace moorage::quote {

using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::Text;
using token::TokenStream;
using token::TokenTree;

namespace {

// Character classes of template text, looked up rather than computed: the
// scan runs over every template at every call, in unoptimised builds too.
enum QuoteClass : unsigned char {
  kQuoteSpace = 1,
  kQuoteIdentStart = 2,
  kQuoteDigit = 4,
  kQuotePunct = 8,
  kQuoteOpen = 16,
  kQuoteClose = 32,
};

struct QuoteClassTable {
  unsigned char of[256];
};

constexpr QuoteClassTable quote_class_table() {
  QuoteClassTable table{};
  for (const char c : Str(" \n\t"))
    table.of[static_cast<unsigned char>(c)] = kQuoteSpace;
  for (int c = 'a'; c <= 'z'; ++c)
    table.of[c] = kQuoteIdentStart;
  for (int c = 'A'; c <= 'Z'; ++c)
    table.of[c] = kQuoteIdentStart;
  table.of[static_cast<unsigned char>('_')] = kQuoteIdentStart;
  for (int c = '0'; c <= '9'; ++c)
    table.of[c] = kQuoteDigit;
  for (const char c : Str("=<>!~+-*/%^&|@.,;:#$?'"))
    table.of[static_cast<unsigned char>(c)] = kQuotePunct;
  for (const char c : Str("([{"))
    table.of[static_cast<unsigned char>(c)] = kQuoteOpen;
  for (const char c : Str(")]}"))
    table.of[static_cast<unsigned char>(c)] = kQuoteClose;
  return table;
}

constexpr QuoteClassTable quote_classes = quote_class_table();

MOORAGE_INLINE bool quote_is(char c, unsigned classes) {
  return (quote_classes.of[static_cast<unsigned char>(c)] & classes) != 0;
}
MOORAGE_INLINE bool quote_ident_start(char c) {
  return quote_is(c, kQuoteIdentStart);
}
MOORAGE_INLINE bool quote_ident_char(char c) {
  return quote_is(c, kQuoteIdentStart | kQuoteDigit);
}
MOORAGE_INLINE bool quote_space(char c) {
  return quote_is(c, kQuoteSpace);
}
MOORAGE_INLINE bool quote_punct(char c) {
  return quote_is(c, kQuotePunct);
}
MOORAGE_INLINE bool quote_opens(char c) {
  return quote_is(c, kQuoteOpen);
}
MOORAGE_INLINE bool quote_closes(char c) {
  return quote_is(c, kQuoteClose);
}
Delimiter quote_delimiter_of(char c) {
  return c == '(' || c == ')'   ? Delimiter::Parenthesis
         : c == '[' || c == ']' ? Delimiter::Bracket
                                : Delimiter::Brace;
}
// `#name` at `at`. The `#` of a raw identifier, `r#name`, is none.
MOORAGE_INLINE bool quote_placeholder(const char* text, std::size_t size, std::size_t at) {
  if (text[at] != '#' || at + 1 >= size || !quote_ident_start(text[at + 1])) return false;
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
      // A path's `::` at a user's span resolves at the mixed site: where a
      // leading one names a crate in every edition, as it does at the call
      // site.
      const SpanId at_span =
          c == ':' && span != token::call_site ? token::resolved_at_mixed_site(span) : span;
      current().push_back(TokenTree::punct(
          c, quote_joint_follows(text, at) ? Spacing::Joint : Spacing::Alone, at_span));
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

// What the scan of a template finds, in order: arguments, and the
// delimiters of the groups that hold one. Everything between two events is
// fixed text, one run; a group without an argument is part of its run.
struct QuoteEvent {
  enum Kind : std::uint8_t { Argument, Open, Close } kind;
  std::uint32_t at;
  std::uint32_t length;  // an argument's name, after the `#`
};

#ifdef MOORAGE_CHECK_TEMPLATES
// Every character is part of a token this builder can write. Too slow to
// run at every call in the compiler; the tests run every template.
void quote_check_characters(const char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    check(quote_is(text[i], kQuoteSpace | kQuoteIdentStart | kQuoteDigit | kQuotePunct |
                                kQuoteOpen | kQuoteClose),
          "a character that is no token in a template");
  }
}
#endif

// One pass over the characters that matter, found by the C library: `#`
// and delimiters. An open group is on the stack with the index of its
// event; a group that turns out to hold no argument has its events
// dropped when it closes.
Vec<QuoteEvent> quote_scan(const char* text, std::size_t size) {
  struct Open {
    std::uint32_t at;
    std::uint32_t first_event;
    bool holds_argument;
  };
  // Templates are the core's own text, never nested this deep.
  static constexpr std::size_t max_depth = 32;
  Open open[max_depth];
  std::size_t depth = 0;
  Vec<QuoteEvent> events;
  for (const char* p = std::strpbrk(text, "#()[]{}"); p != nullptr;
       p = std::strpbrk(p + 1, "#()[]{}")) {
    const auto at = static_cast<std::uint32_t>(p - text);
    const char c = *p;
    if (c == '#') {
      if (!quote_placeholder(text, size, at)) continue;
      std::size_t end = at + 1;
      while (end < size && quote_ident_char(text[end]))
        ++end;
      events.push_back(
          QuoteEvent{QuoteEvent::Argument, at, static_cast<std::uint32_t>(end - at - 1)});
      if (depth > 0) open[depth - 1].holds_argument = true;
      p = text + end - 1;
    } else if (quote_opens(c)) {
      check(depth < max_depth, "a template nested too deep");
      open[depth++] = Open{at, static_cast<std::uint32_t>(events.size()), false};
      events.push_back(QuoteEvent{QuoteEvent::Open, at, 0});
    } else {
      check(depth > 0, "unbalanced group in a template");
      const Open group = open[--depth];
      check(quote_delimiter_of(c) == quote_delimiter_of(text[group.at]),
            "mismatched delimiters in a template");
      if (group.holds_argument) {
        events.push_back(QuoteEvent{QuoteEvent::Close, at, 0});
        if (depth > 0) open[depth - 1].holds_argument = true;
      } else {
        // Only the group's own Open can follow its first event: nothing
        // inside it was an event.
        events.erase(group.first_event, events.size());
      }
    }
  }
  check(depth == 0, "unclosed group in a template");
  return events;
}

const Arg& quote_find_arg(std::initializer_list<Arg> args, Str name) {
  for (const Arg& arg : args) {
    if (arg.name == name) return arg;
  }
  fault("a template names an argument it was not given");
}

// Splits `text` into runs of fixed text, built groups and arguments.
void quote_instantiate(TokenStream& out, const char* text, SpanId span, bool runs,
                       std::initializer_list<Arg> args) {
  const std::size_t size = std::strlen(text);
#ifdef MOORAGE_CHECK_TEMPLATES
  quote_check_characters(text, size);
#endif
  const Vec<QuoteEvent> events = quote_scan(text, size);
  Vec<QuoteFrame> open;
  auto current = [&]() -> TokenStream& { return open.empty() ? out : open.back().content; };
  // The fixed text from `from` to `to`, white space around it dropped.
  auto fixed = [&](std::size_t from, std::size_t to) {
    while (from < to && quote_space(text[from]))
      ++from;
    while (to > from && quote_space(text[to - 1]))
      --to;
    if (from == to) return;
    const Str piece(text + from, to - from);
    if (runs) {
      current().push_back(TokenTree::text_run(Text::borrowed(piece)));
    } else {
      lex_fixed(current(), piece, span);
    }
  };
  std::size_t from = 0;
  for (const QuoteEvent& event : events) {
    fixed(from, event.at);
    switch (event.kind) {
      case QuoteEvent::Argument:
        quote_find_arg(args, Str(text + event.at + 1, event.length)).append_to(current());
        from = event.at + 1 + event.length;
        break;
      case QuoteEvent::Open:
        open.push_back(QuoteFrame{quote_delimiter_of(text[event.at]), TokenStream()});
        from = event.at + 1;
        break;
      case QuoteEvent::Close: {
        QuoteFrame frame = moorage::move(open.back());
        open.pop_back();
        current().push_back(TokenTree::group(frame.delimiter, moorage::move(frame.content), span));
        from = event.at + 1;
        break;
      }
    }
  }
  fixed(from, size);
}

}  // namespace

TokenStream quote(const char* text, std::initializer_list<Arg> args) {
  TokenStream out;
  quote_instantiate(out, text, token::call_site, true, args);
  return out;
}

TokenStream quote_trees(const char* text, std::initializer_list<Arg> args) {
  TokenStream out;
  quote_instantiate(out, text, token::call_site, false, args);
  return out;
}

TokenStream quote_spanned(const char* text, SpanId span, std::initializer_list<Arg> args) {
  TokenStream out;
  quote_instantiate(out, text, span, span == token::call_site, args);
  return out;
}

void append(TokenStream& out, const char* text, std::initializer_list<Arg> args) {
  quote_instantiate(out, text, token::call_site, true, args);
}

void append_spanned(TokenStream& out, const char* text, SpanId span,
                    std::initializer_list<Arg> args) {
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

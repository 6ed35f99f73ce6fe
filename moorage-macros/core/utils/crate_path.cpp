#include "utils/crate_path.h"

#include "base/maybe.h"
#include "quote/quote.h"
#include "token/keywords.h"

namespace moorage::utils {

using syntax::Node;
using syntax::ParseStream;
using token::Error;
using token::Spacing;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

TokenStream default_crate_path() {
  // Trees rather than text: the drop hook's trait path follows it with
  // tokens at the user's span. At the call site the leading `::` resolves
  // with this crate's edition, so it names a crate in a 2015 crate too.
  return quote::quote_trees("::moorage");
}

namespace {

bool crate_path_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool crate_path_ident_char(char c) {
  return crate_path_ident_start(c) || (c >= '0' && c <= '9');
}

void crate_path_push_separator(TokenStream& out, SpanId span) {
  out.push_back(TokenTree::punct(':', Spacing::Joint, span));
  out.push_back(TokenTree::punct(':', Spacing::Alone, span));
}

// The path a string literal holds, `"::a::b"`, as tokens at the literal's
// span; an error at the literal when it holds anything else.
token::Result<TokenStream> crate_path_from_string(const TokenTree& literal) {
  const Error not_a_path = Error::at(
      literal.span(), "expected a path in the string, as `crate = \"my_facade::moorage\"`");
  Str text = literal.text();
  if (text.starts_with("r")) {
    std::size_t hashes = 1;
    while (hashes < text.size() && text[hashes] == '#')
      ++hashes;
    text = text.substr(hashes, text.size() - 2 * hashes + 1);
  }
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return not_a_path;
  text = text.substr(1, text.size() - 2);
  TokenStream out;
  std::size_t at = 0;
  if (text.starts_with("::")) {
    crate_path_push_separator(out, literal.span());
    at = 2;
  }
  for (;;) {
    const std::size_t start = at;
    if (text.substr(at).starts_with("r#")) at += 2;
    if (at >= text.size() || !crate_path_ident_start(text[at])) return not_a_path;
    while (at < text.size() && crate_path_ident_char(text[at]))
      ++at;
    out.push_back(TokenTree::ident(text.substr(start, at - start), literal.span()));
    if (at == text.size()) return out;
    if (!text.substr(at).starts_with("::")) return not_a_path;
    crate_path_push_separator(out, literal.span());
    at += 2;
  }
}

}  // namespace

token::Result<TokenStream> read_crate_path(ParseStream& input, const TokenTree& keyword) {
  if (input.empty()) {
    return Error::at(keyword.span(), "expected `crate = <path>`, found `crate`");
  }
  Vec<Node> eq;
  MOORAGE_TRY(input.expect_punct("=", eq));
  if (input.empty() || input.peek_punct(",")) {
    return Error::spanning(keyword.span(), eq[0].token().span(),
                           "expected `crate = <path>`, found `crate =`");
  }
  const TokenTree* first = input.peek();
  const bool string =
      first->is_literal() && (first->text().starts_with("\"") || first->text().starts_with("r\"") ||
                              first->text().starts_with("r#"));
  if (string) {
    const TokenTree literal = input.advance();
    return crate_path_from_string(literal);
  }
  // A path: `::`-separated names, up to the next argument.
  TokenStream path;
  if (input.peek_punct("::")) {
    path.push_back(input.advance());
    path.push_back(input.advance());
  }
  for (;;) {
    const TokenTree* name = input.peek();
    if (name == nullptr || !name->is_ident()) {
      static constexpr Str expected = "a path, as `crate = moorage` or `crate = \"moorage\"`";
      // At the end of the arguments, the last `::` is what is wrong: the
      // end of an attribute's arguments has no span of its own.
      if (name == nullptr && !path.empty()) {
        String message("unexpected end of input, expected ");
        message += expected;
        return Error::at(path.back().span(), moorage::move(message));
      }
      return input.error_expected(expected);
    }
    path.push_back(input.advance());
    if (!input.peek_punct("::")) return path;
    path.push_back(input.advance());
    path.push_back(input.advance());
  }
}

token::Result<TokenStream> find_crate_path(const TokenStream& args, SpanId end) {
  syntax::Parser parser(args, end);
  ParseStream& input = parser.input();
  Maybe<TokenStream> found;
  while (!input.empty()) {
    if (input.peek_ident(kw::crate)) {
      const TokenTree keyword = input.advance();
      MOORAGE_TRY_ASSIGN(TokenStream path, read_crate_path(input, keyword));
      if (found) return Error::at(keyword.span(), "duplicate `crate` argument");
      found = moorage::move(path);
      // What follows the path ends the argument: a path the user meant
      // longer (`crate = a b`) must not stand here cut short.
      if (!input.empty() && !input.peek_punct(",")) return input.error_expected("`,`");
    }
    // Everything else is the derive's to read: on to the next comma.
    while (!input.empty() && !input.peek_punct(","))
      input.advance();
    if (!input.empty()) input.advance();
  }
  return found ? *found : default_crate_path();
}

}  // namespace moorage::utils

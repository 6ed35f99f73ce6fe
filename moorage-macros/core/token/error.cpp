#include "token/error.h"

#include "token/keywords.h"

namespace moorage::token {

Error Error::at(SpanId span, String text) {
  return Error(Message{moorage::move(text), span, span}, Kind::Input);
}

Error Error::spanning(const TokenStream& tokens, String text) {
  if (tokens.empty()) return at(call_site, moorage::move(text));
  return spanning(tokens.front().span(), tokens.back().span(), moorage::move(text));
}

Error Error::spanning(SpanId start, SpanId end, String text) {
  return Error(Message{moorage::move(text), start, end}, Kind::Input);
}

Error Error::too_deep(SpanId span) {
  String text("moorage cannot read code nested more than ");
  text.append_number(max_nesting);
  text += " levels deep";
  return Error(Message{moorage::move(text), span, span}, Kind::TooDeep);
}

void Error::combine(Error other) {
  for (Message& message : other.messages_)
    messages_.push_back(moorage::move(message));
}

TokenStream Error::to_compile_error() const {
  // The invocations stand in a block that names `core` itself: a path
  // that starts with `::` would name an item of the crate root in a 2015
  // crate, and one that starts with `core` could name a user's module.
  // The invocations' tokens keep the user's spans, so that the compiler
  // reports each message there, from its first located token to its last.
  TokenStream block;
  block.push_back(TokenTree::text_run(Text::borrowed("extern crate core;")));
  for (const Message& message : messages_) {
    const SpanId start = message.start;
    const SpanId end = message.end;
    block.push_back(TokenTree::ident(Text::borrowed("core"), start));
    block.push_back(TokenTree::punct(':', Spacing::Joint, start));
    block.push_back(TokenTree::punct(':', Spacing::Alone, start));
    block.push_back(TokenTree::ident(Text::borrowed("compile_error"), start));
    block.push_back(TokenTree::punct('!', Spacing::Alone, start));
    block.push_back(TokenTree::group(
        Delimiter::Brace, TokenStream{TokenTree::string_literal(message.text.view(), end)}, end));
  }
  return TokenStream{TokenTree::text_run(Text::borrowed("const _: () =")),
                     TokenTree::group(Delimiter::Brace, moorage::move(block), call_site),
                     TokenTree::punct(';', Spacing::Alone, call_site)};
}

namespace {

bool error_is_keyword(const TokenTree* tree, Str keyword) {
  return tree != nullptr && tree->is_ident(keyword);
}

// Whether `item` is an item that only a module or a block can hold: past
// its outer attributes and visibility, a keyword no associated or foreign
// item starts with.
bool error_stands_in_modules_only(const TokenStream& item) {
  std::size_t at = 0;
  const std::size_t n = item.size();
  auto tree = [&](std::size_t i) { return i < n ? &item[i] : nullptr; };
  while (at + 1 < n && item[at].is_punct('#') && item[at + 1].is_group(Delimiter::Bracket))
    at += 2;
  if (error_is_keyword(tree(at), kw::pub)) {
    ++at;
    if (tree(at) != nullptr && tree(at)->is_group(Delimiter::Parenthesis)) ++at;
  }
  if (error_is_keyword(tree(at), kw::unsafe)) ++at;
  for (const Str keyword : {kw::struct_, kw::enum_, kw::union_, kw::impl, kw::trait, kw::mod,
                            kw::use, kw::macro_rules}) {
    if (error_is_keyword(tree(at), keyword)) return true;
  }
  // `extern crate`, and an `extern "C" { ... }` block (not an `extern` fn).
  if (error_is_keyword(tree(at), kw::extern_)) {
    if (error_is_keyword(tree(at + 1), kw::crate)) return true;
    const std::size_t block = tree(at + 1) != nullptr && tree(at + 1)->is_literal() ? 2 : 1;
    return tree(at + block) != nullptr && tree(at + block)->is_group(Delimiter::Brace);
  }
  return false;
}

}  // namespace

TokenStream Error::to_compile_error_for(const TokenStream& item) const {
  return error_stands_in_modules_only(item) ? to_compile_error() : to_compile_error_anywhere();
}

TokenStream Error::to_compile_error_anywhere() const {
  TokenStream out;
  for (const Message& message : messages_) {
    const SpanId start = resolved_at_mixed_site(message.start);
    const SpanId end = resolved_at_mixed_site(message.end);
    out.push_back(TokenTree::punct(':', Spacing::Joint, start));
    out.push_back(TokenTree::punct(':', Spacing::Alone, start));
    out.push_back(TokenTree::ident(Text::borrowed("core"), start));
    out.push_back(TokenTree::punct(':', Spacing::Joint, start));
    out.push_back(TokenTree::punct(':', Spacing::Alone, start));
    out.push_back(TokenTree::ident(Text::borrowed("compile_error"), start));
    out.push_back(TokenTree::punct('!', Spacing::Alone, start));
    out.push_back(TokenTree::group(
        Delimiter::Brace, TokenStream{TokenTree::string_literal(message.text.view(), end)}, end));
  }
  return out;
}

}  // namespace moorage::token

#include "token/error.h"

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

Error Error::too_deep(SpanId span, String text) {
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

}  // namespace moorage::token

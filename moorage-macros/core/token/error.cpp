#include "token/error.h"

namespace moorage::token {

Error Error::at(SpanId span, std::string text) {
  return Error(Message{std::move(text), span, span});
}

Error Error::spanning(const TokenStream& tokens, std::string text) {
  if (tokens.empty()) return at(call_site, std::move(text));
  return spanning(tokens.front().span(), tokens.back().span(), std::move(text));
}

Error Error::spanning(SpanId start, SpanId end, std::string text) {
  return Error(Message{std::move(text), start, end});
}

void Error::combine(Error other) {
  for (auto& message : other.messages_)
    messages_.push_back(std::move(message));
}

TokenStream Error::to_compile_error() const {
  TokenStream out;
  out.reserve(messages_.size() * 8);
  for (const Message& message : messages_) {
    const SpanId start = message.start;
    const SpanId end = message.end;
    out.push_back(TokenTree::punct(':', Spacing::Joint, start));
    out.push_back(TokenTree::punct(':', Spacing::Alone, start));
    out.push_back(TokenTree::ident("core", start));
    out.push_back(TokenTree::punct(':', Spacing::Joint, start));
    out.push_back(TokenTree::punct(':', Spacing::Alone, start));
    out.push_back(TokenTree::ident("compile_error", start));
    out.push_back(TokenTree::punct('!', Spacing::Alone, start));
    out.push_back(TokenTree::group(Delimiter::Brace,
                                   TokenStream{TokenTree::string_literal(message.text, end)}, end));
  }
  return out;
}

}  // namespace moorage::token

#include "tests/expansion.h"

#include <gtest/gtest.h>

#include "base/fault.h"
#include "pinned_drop/mod.h"
#include "projection/attribute.h"
#include "projection/derive/context.h"
#include "tests/support.h"
#include "tools/compiler.h"

namespace moorage::test {

using token::TokenStream;
using token::TokenTree;

String Expansion::text() const {
  if (!result) return String("error: ") + describe_located(source, spans, result.error());
  return compact(*result);
}

bool Expansion::contains(Str snippet) const {
  const String haystack = text();
  const String needle = compact(snippet);
  const Str text = haystack;
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    if (text.substr(at).starts_with(needle)) return true;
  }
  return false;
}

namespace {

// The source `args` NL `item` lexed into `e`, split into the tokens of the
// first line and the rest.
struct Split {
  TokenStream args;
  TokenStream item;
};

Split expansion_lex(Expansion& e, Str args, Str item) {
  e.source = String(args) + "\n" + item;
  const TokenStream tokens = test::lex_with_fragments(e.source, e.spans);
  std::size_t split = 0;
  while (split < tokens.size() && e.spans.find(tokens[split].span())->start.line == 1)
    ++split;
  return Split{tokens.slice(0, split), tokens.slice(split, tokens.size())};
}

// "internal error in moorage: ...", what the entry makes of a fault of the
// core, so that a test reports a bug as a failed expectation and goes on.
token::Error expansion_fault(const char* fault) {
  return token::Error::at(token::call_site, String("internal error in moorage: ") + fault);
}

// `entry()`, the macro's output or its error, or the fault it raised as an
// error.
template <class Entry>
token::Result<TokenStream> expansion_call(Entry entry) {
  token::Result<TokenStream> out = token::Error::at(token::call_site, "not run");
  const char* fault = catch_fault([&] { out = entry(); });
  if (fault != nullptr) return expansion_fault(fault);
  return out;
}

token::Result<TokenStream> expansion_front_end(const TokenStream& args, const TokenStream& item) {
  return expansion_call([&] { return projection::parse_attribute(args, item); });
}

token::Result<TokenStream> expansion_derive(const TokenStream& input) {
  return expansion_call([&] { return projection::parse_derive(input); });
}

// What the compiler makes of an output, or its error.
token::Result<TokenStream> expansion_realized(token::Result<TokenStream> out) {
  if (!out) return out;
  return tools::realize_runs(*out);
}

}  // namespace

Expansion expand_front_end(Str args, Str item) {
  Expansion e;
  const Split split = expansion_lex(e, args, item);
  e.result = expansion_realized(expansion_front_end(split.args, split.item));
  return e;
}

Expansion expand_moorage(Str args, Str item) {
  Expansion e;
  const Split split = expansion_lex(e, args, item);
  auto expanded =
      tools::expand_moorage(split.args, split.item, expansion_front_end, expansion_derive);
  if (!expanded) {
    e.result = moorage::move(expanded).error();
  } else if (!expanded->derived) {
    e.result = token::Error::at(token::call_site, String("the compiler would call no derive on: ") +
                                                      compact(expanded->item));
  } else {
    e.result = tools::realize_runs(expanded->generated);
  }
  return e;
}

Expansion expand_derive(Str item) {
  Expansion e;
  e.source = item;
  const TokenStream tokens = test::lex_with_fragments(e.source, e.spans);
  e.result = expansion_realized(expansion_derive(tokens));
  return e;
}

Expansion expand_pinned_drop(Str args, Str block) {
  Expansion e;
  const Split split = expansion_lex(e, args, block);
  token::Result<TokenStream> out = expansion_call(
      [&] { return token::Result<TokenStream>(pinned_drop::entry(split.args, split.item)); });
  // The entry renders its errors itself, and the compiler's side a fault.
  if (!out) out = out.error().to_compile_error();
  e.result = expansion_realized(moorage::move(out));
  return e;
}

}  // namespace moorage::test

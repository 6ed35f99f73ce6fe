#include "tests/expansion.h"

#include <gtest/gtest.h>

#include "base/fault.h"
#include "pinned_drop/mod.h"
#include "projection/attribute.h"
#include "projection/derive/context.h"
#include "tests/support.h"
#include "token/lexer.h"

namespace moorage::test {

using token::SourceMap;
using token::TokenStream;
using token::TokenTree;

namespace {

// Whether a text run stands anywhere in `tokens`.
bool expansion_has_runs(const TokenStream& tokens) {
  for (const TokenTree& tree : tokens) {
    if (tree.is_text_run()) return true;
    if (tree.is_group() && expansion_has_runs(tree.stream())) return true;
  }
  return false;
}

}  // namespace

TokenStream realize_runs(const TokenStream& tokens) {
  TokenStream out;
  out.reserve(tokens.size());
  for (const TokenTree& tree : tokens) {
    if (tree.is_text_run()) {
      // The compiler lexes a run with no source behind it: its spans say
      // nothing, and the trees stand at the call site.
      SourceMap scratch;
      auto lexed = token::lex(tree.text(), scratch);
      if (!lexed) {
        ADD_FAILURE() << "a text run does not lex: " << tree.text();
        continue;
      }
      for (const TokenTree& lexed_tree : *lexed)
        out.push_back(lexed_tree.with_span(token::call_site));
    } else if (tree.is_group() && expansion_has_runs(tree.stream())) {
      out.push_back(TokenTree::group(tree.delimiter(), realize_runs(tree.stream()), tree.span(),
                                     tree.span_open(), tree.span_close()));
    } else {
      // A group without runs is the very tree it was: an input tree stays
      // one, as it does for the compiler.
      out.push_back(tree);
    }
  }
  return out;
}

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

// Runs `entry`, and keeps its output with the text runs lexed, its error,
// or the fault it raised.
template <class Entry>
void expansion_run(Expansion& e, Entry entry) {
  const char* fault = catch_fault([&] {
    token::Result<TokenStream> out = entry();
    if (out) {
      e.result = realize_runs(*out);
    } else {
      e.result = moorage::move(out).error();
    }
  });
  if (fault != nullptr) e.result = expansion_fault(fault);
}

}  // namespace

Expansion expand_front_end(Str args, Str item) {
  Expansion e;
  const Split split = expansion_lex(e, args, item);
  expansion_run(e, [&] { return projection::parse_attribute(split.args, split.item); });
  return e;
}

Expansion expand_moorage(Str args, Str item) {
  Expansion e = expand_front_end(args, item);
  if (!e.result) return e;
  const TokenStream attached = *e.result;
  expansion_run(e, [&] { return projection::parse_derive(attached); });
  return e;
}

Expansion expand_derive(Str item) {
  Expansion e;
  e.source = item;
  const TokenStream tokens = test::lex_with_fragments(e.source, e.spans);
  expansion_run(e, [&] { return projection::parse_derive(tokens); });
  return e;
}

Expansion expand_pinned_drop(Str args, Str block) {
  Expansion e;
  const Split split = expansion_lex(e, args, block);
  const char* fault =
      catch_fault([&] { e.result = realize_runs(pinned_drop::entry(split.args, split.item)); });
  if (fault != nullptr) e.result = realize_runs(expansion_fault(fault).to_compile_error());
  return e;
}

}  // namespace moorage::test

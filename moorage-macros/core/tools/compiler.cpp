#include "tools/compiler.h"

#include "base/string.h"
#include "token/lexer.h"
#include "token/source_map.h"

namespace moorage::tools {

using token::Delimiter;
using token::Error;
using token::Spacing;
using token::Status;
using token::TokenStream;
using token::TokenTree;

namespace {

bool compiler_holds_runs(const TokenStream& tokens) {
  for (const TokenTree& tree : tokens) {
    if (tree.is_text_run()) return true;
    if (tree.is_group() && compiler_holds_runs(tree.stream())) return true;
  }
  return false;
}

// `tree`, lexed from a run, with every tree inside it at the call site.
TokenTree compiler_at_call_site(const TokenTree& tree) {
  if (!tree.is_group()) return tree.with_span(token::call_site);
  TokenStream content;
  content.reserve(tree.stream().size());
  for (const TokenTree& inner : tree.stream())
    content.push_back(compiler_at_call_site(inner));
  return TokenTree::group(tree.delimiter(), moorage::move(content), token::call_site);
}

// realize_runs for `tokens`, which hold runs, appended to `out`.
Status compiler_realize(const TokenStream& tokens, TokenStream& out) {
  out.reserve(tokens.size());
  for (const TokenTree& tree : tokens) {
    if (tree.is_text_run()) {
      // The spans of a lexed run say nothing: the run has no source.
      token::SourceMap scratch;
      auto lexed = token::lex(tree.text(), scratch);
      if (!lexed) {
        String text("a text run does not lex (");
        text += lexed.error().text();
        text += "): `";
        text += tree.text();
        text += "`";
        return Error::at(token::call_site, moorage::move(text));
      }
      for (const TokenTree& part : *lexed)
        out.push_back(compiler_at_call_site(part));
    } else if (tree.is_group() && compiler_holds_runs(tree.stream())) {
      TokenStream content;
      MOORAGE_TRY(compiler_realize(tree.stream(), content));
      out.push_back(TokenTree::group(tree.delimiter(), moorage::move(content), tree.span(),
                                     tree.span_open(), tree.span_close()));
    } else {
      out.push_back(tree);
    }
  }
  return token::Ok{};
}

// Whether the trees of `paths` from `from` up to `to` are a path that ends
// in the internal derive's name: `::`? name (`::` name)*.
bool compiler_names_derive(const TokenStream& paths, std::size_t from, std::size_t to) {
  const auto separator = [&](std::size_t at) {
    return at + 1 < to && paths[at].is_punct(':') && paths[at].spacing() == Spacing::Joint &&
           paths[at + 1].is_punct(':');
  };
  std::size_t at = separator(from) ? from + 2 : from;
  for (;;) {
    if (at >= to || !paths[at].is_ident()) return false;
    if (at + 1 == to) return paths[at].is_ident("__MoorageInternalDerive");
    if (!separator(at + 1)) return false;
    at += 3;
  }
}

// Whether `content`, what an attribute's brackets hold, is `derive(...)`
// with the internal derive among its comma-separated paths.
bool compiler_attaches_derive(const TokenStream& content) {
  if (content.size() != 2 || !content[0].is_ident("derive") ||
      !content[1].is_group(Delimiter::Parenthesis)) {
    return false;
  }
  const TokenStream& paths = content[1].stream();
  std::size_t from = 0;
  for (std::size_t at = 0; at <= paths.size(); ++at) {
    if (at < paths.size() && !paths[at].is_punct(',')) continue;
    if (compiler_names_derive(paths, from, at)) return true;
    from = at + 1;
  }
  return false;
}

}  // namespace

token::Result<TokenStream> realize_runs(const TokenStream& tokens) {
  if (!compiler_holds_runs(tokens)) return tokens;
  TokenStream out;
  MOORAGE_TRY(compiler_realize(tokens, out));
  return out;
}

bool derive_input(const TokenStream& item, TokenStream& input) {
  for (std::size_t i = 0; i + 1 < item.size(); i += 2) {
    if (!item[i].is_punct('#') || !item[i + 1].is_group(Delimiter::Bracket)) break;
    if (!compiler_attaches_derive(item[i + 1].stream())) continue;
    // The compiler takes away the attribute of the derive it expands.
    input = item.slice(0, i);
    input.append(item.slice(i + 2, item.size()));
    return true;
  }
  return false;
}

}  // namespace moorage::tools

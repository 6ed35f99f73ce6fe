// moorage-expand: expands the moorage attributes of a Rust source file.
//
//   moorage-expand FILE.rs
//   moorage-expand --bench ROUNDS FILE.rs
//
// Every item carrying `#[moorage(...)]` is replaced by what the attribute
// and then the derive make of it (the item, then the generated items), every
// `impl` carrying `#[pinned_drop]` by its rewrite, at any depth of inline
// modules. Both go through the entries the compiler calls (lib/entry.h),
// and around them the tool does what the compiler does (tools/compiler.h):
// the attribute's output is realized, and the derive sees it without its
// own attribute. Everything else is printed as it is.
// The output is one line of tokens; pipe it through rustfmt to read it.
// Spans are lost on the way: compile errors show as `core::compile_error!`
// invocations.
//
// With --bench, nothing is printed but the time the expansions took, per
// expanded item, the best of ROUNDS runs over the file: the core's own cost,
// without the compiler's side of the bridge.
//
// Exit status: 0 on success, 1 when the file cannot be read, lexed or
// parsed.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/arena.h"
#include "lib/entry.h"
#include "syntax/full/parse_full.h"
#include "syntax/views.h"
#include "token/lexer.h"
#include "token/source_map.h"
#include "token/text.h"
#include "tools/allocator.h"
#include "tools/compiler.h"
#include "tools/read_file.h"

namespace {

using moorage::Str;
using moorage::syntax::AttributeView;
using moorage::syntax::Node;
using moorage::syntax::NodeKind;
using moorage::token::Result;
using moorage::token::TokenStream;
using moorage::token::TokenTree;

// Removes the first outer attribute named `name` from `item`; returns the
// tokens of its arguments (between its delimiters) through `args`.
bool take_attribute(Node& item, Str name, TokenStream& args) {
  moorage::Vec<Node>& parts = item.children();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i].is(NodeKind::Attribute)) continue;
    const AttributeView attribute(parts[i]);
    if (attribute.is_inner() || !attribute.has_name(name)) continue;
    args = attribute.list() != nullptr ? attribute.list()->stream() : TokenStream{};
    parts.erase(i);
    return true;
  }
  return false;
}

// The expansion of one item, appended to `out`.
void expand_item(Node& item, TokenStream& out) {
  TokenStream args;
  if (take_attribute(item, "moorage", args)) {
    auto expanded = moorage::tools::expand_moorage(
        args, moorage::syntax::to_tokens(item),
        [](const TokenStream& attribute_args, const TokenStream& input) {
          return Result<TokenStream>(moorage::lib::moorage(attribute_args, input));
        },
        [](const TokenStream& input) {
          return Result<TokenStream>(moorage::lib::moorage_internal_derive(input));
        });
    if (!expanded) {
      const moorage::String text(expanded.error().text());
      std::fprintf(stderr, "moorage-expand: %s\n", text.c_str());
      std::exit(1);
    }
    out.append(expanded->item);
    out.append(expanded->generated);
    return;
  }
  if (item.is(NodeKind::ItemImpl) && take_attribute(item, "pinned_drop", args)) {
    out.append(moorage::lib::pinned_drop(args, moorage::syntax::to_tokens(item)));
    return;
  }
  if (item.is(NodeKind::ItemMod) && item.children().back().is_group()) {
    Node& body = item.children().back();
    TokenStream content;
    for (Node& child : body.children()) {
      if (child.is(NodeKind::Attribute)) {
        moorage::syntax::print(child, content);
      } else {
        expand_item(child, content);
      }
    }
    for (std::size_t i = 0; i + 1 < item.children().size(); ++i)
      moorage::syntax::print(item.at(i), out);
    const TokenTree& braces = body.token();
    out.push_back(TokenTree::group(braces.delimiter(), content, braces.span(), braces.span_open(),
                                   braces.span_close()));
    return;
  }
  moorage::syntax::print(item, out);
}

}  // namespace

int main(int argc, char** argv) {
  moorage::tools::keep_freed_memory();
  int rounds = 0;
  if (argc == 4 && std::strcmp(argv[1], "--bench") == 0) {
    rounds = std::atoi(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc != 2 || rounds < 0) {
    std::fprintf(stderr, "usage: moorage-expand [--bench ROUNDS] FILE.rs\n");
    return 2;
  }
  std::string source;
  if (!moorage::tools::read_file(argv[1], source)) {
    std::fprintf(stderr, "moorage-expand: cannot read %s\n", argv[1]);
    return 1;
  }
  // The file's trees live as long as the run; each round of --bench has
  // an arena of its own.
  const moorage::ArenaScope arena;
  moorage::token::SourceMap spans;
  auto report = [&](const moorage::token::Error& error) {
    for (const auto& message : error.messages()) {
      std::fprintf(stderr, "%s:%s: %s\n", argv[1], spans.describe(message.start).c_str(),
                   message.text.c_str());
    }
    return 1;
  };
  auto tokens = moorage::token::lex(Str(source.data(), source.size()), spans);
  if (!tokens) return report(tokens.error());
  auto file = moorage::syntax::parse_all(*tokens, moorage::syntax::parse_file,
                                         moorage::syntax::full_grammar());
  if (!file) return report(file.error());

  if (rounds > 0) {
    double best = 0;
    std::size_t items = 0;
    for (int round = 0; round < rounds; ++round) {
      const moorage::ArenaScope round_arena;
      Node copy = *file;
      items = 0;
      const auto start = std::chrono::steady_clock::now();
      for (Node& child : copy.children()) {
        // An arena per item, as the compiler's calls each have one.
        const moorage::ArenaScope item_arena;
        TokenStream out;
        expand_item(child, out);
        ++items;
      }
      const std::chrono::duration<double, std::micro> took =
          std::chrono::steady_clock::now() - start;
      if (round == 0 || took.count() < best) best = took.count();
    }
    std::printf("%zu items, %.1f us per item (best of %d)\n", items,
                best / static_cast<double>(items), rounds);
    return 0;
  }

  TokenStream out;
  for (Node& child : file->children()) {
    if (child.is(NodeKind::Attribute)) {
      moorage::syntax::print(child, out);
    } else {
      expand_item(child, out);
    }
  }
  const moorage::String text = moorage::token::to_text(out);
  std::fwrite(text.c_str(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

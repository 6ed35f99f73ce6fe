// moorage-expand: expands the moorage attributes of a Rust source file.
//
//   moorage-expand FILE.rs
//   moorage-expand --bench ROUNDS FILE.rs
//
// Every item carrying `#[moorage(...)]` is replaced by what the attribute
// and then the derive make of it (the item, then the generated items), every
// `impl` carrying `#[pinned_drop]` by its rewrite, at any depth of inline
// modules. Everything else is printed as it is. The output is one line of
// tokens; pipe it through rustfmt to read it. Spans are lost on the way:
// compile errors show as `::core::compile_error!` invocations.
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
#include <vector>

#include "moorage/attribute.h"
#include "moorage/mod.h"
#include "pinned_drop/mod.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "token/lexer.h"
#include "token/source_map.h"
#include "token/text.h"
#include "tools/read_file.h"

namespace {

using moorage::syntax::AttributeView;
using moorage::syntax::Node;
using moorage::syntax::NodeKind;
using moorage::token::TokenStream;

// Removes the first outer attribute named `name` from `item`; returns the
// tokens of its arguments (between its delimiters) through `args`.
bool take_attribute(Node& item, std::string_view name, TokenStream& args) {
  auto& parts = item.children();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i].is(NodeKind::Attribute)) continue;
    const AttributeView attribute(parts[i]);
    if (attribute.is_inner() || !attribute.has_name(name)) continue;
    args = attribute.list() != nullptr ? attribute.list()->stream() : TokenStream{};
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

// The expansion of one item, appended to `out`.
void expand_item(Node& item, TokenStream& out);

void expand_item(Node& item, TokenStream& out) {
  TokenStream args;
  if (take_attribute(item, "moorage", args)) {
    // What the compiler does: the attribute, then the derive it attached, on
    // what the attribute gave back.
    auto attached = moorage::projection::parse_attribute(args, moorage::syntax::to_tokens(item));
    if (!attached) {
      out.append(attached.error().to_compile_error());
      return;
    }
    out.append(*attached);
    out.append(moorage::projection::derive(*attached));
    return;
  }
  if (item.is(NodeKind::ItemImpl) && take_attribute(item, "pinned_drop", args)) {
    out.append(moorage::pinned_drop::entry(args, moorage::syntax::to_tokens(item)));
    return;
  }
  if (item.is(NodeKind::ItemMod)) {
    Node& last = item.children().back();
    if (last.is_group()) {
      TokenStream content;
      for (Node& child : last.children()) {
        if (child.is(NodeKind::Attribute)) {
          moorage::syntax::print(child, content);
        } else {
          expand_item(child, content);
        }
      }
      for (std::size_t i = 0; i + 1 < item.children().size(); ++i) {
        moorage::syntax::print(item.children()[i], out);
      }
      out.push_back(
          moorage::token::TokenTree::group(last.token().delimiter(), content, last.token().span()));
      return;
    }
  }
  moorage::syntax::print(item, out);
}

}  // namespace

int main(int argc, char** argv) {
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
  moorage::token::SourceMap spans;
  auto report = [&](const moorage::token::Error& error) {
    for (const auto& message : error.messages()) {
      std::fprintf(stderr, "%s:%s: %s\n", argv[1], spans.describe(message.start).c_str(),
                   message.text.c_str());
    }
    return 1;
  };
  auto tokens = moorage::token::lex(source, spans);
  if (!tokens) return report(tokens.error());
  auto file = moorage::syntax::parse_all(*tokens, moorage::syntax::parse_file);
  if (!file) return report(file.error());

  if (rounds > 0) {
    double best = 0;
    std::size_t items = 0;
    for (int round = 0; round < rounds; ++round) {
      Node copy = *file;
      items = 0;
      const auto start = std::chrono::steady_clock::now();
      for (Node& child : copy.children()) {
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
  const std::string text = moorage::token::to_text(out);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

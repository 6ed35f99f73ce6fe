// moorage-fuzz-seeds: the seed corpora of both fuzz targets, made from the
// project's own test inputs.
//
//   moorage-fuzz-seeds SOURCE_DIR WIRE_DIR INPUT...
//
// An INPUT ending in `.rs` is split into its items (those in inline modules
// and function bodies too); from any other file (the C++ unit tests) the
// string literals that hold a Rust item are taken, an argument literal
// right before one becoming its `#[moorage(...)]` (`#[pinned_drop(...)]` in
// a file about the drop hook). Every item that lexes is written to
// SOURCE_DIR, and every request its run through the entries makes (see
// run_source) to WIRE_DIR, as the wire target reads it: the entry's byte,
// then the request. File names are hashes of the content, so rerunning adds
// nothing twice. A few items with macro_rules fragments (`$(...)`) are added,
// as no test input has one.
//
// An input that violates an oracle is reported and skipped: its requests
// are still written, and the fuzzers will find it again.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "fuzz/support.h"
#include "token/keywords.h"
#include "token/lexer.h"
#include "tools/read_file.h"

namespace {

using moorage::token::Delimiter;
using moorage::token::TokenStream;
using moorage::token::TokenTree;
using moorage::tools::read_file;
namespace kw = moorage::kw;

std::string hash_name(const void* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3u;
  }
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return name;
}

bool write_file(const std::string& path, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

struct Output {
  std::string source_dir, wire_dir;
  std::set<std::string> written;
  std::size_t sources = 0, requests = 0, violations = 0;
};

void record_request(void* context, std::uint32_t entry, const std::vector<std::uint8_t>& request) {
  auto& out = *static_cast<Output*>(context);
  std::vector<std::uint8_t> input{static_cast<std::uint8_t>(entry)};
  input.insert(input.end(), request.begin(), request.end());
  const std::string path = out.wire_dir + "/" + hash_name(input.data(), input.size());
  if (!out.written.insert(path).second) return;
  if (write_file(path, input.data(), input.size())) ++out.requests;
}

void add_source(Output& out, const std::string& text) {
  const std::string path = out.source_dir + "/" + hash_name(text.data(), text.size());
  if (out.written.count(path) != 0) return;
  bool lexes = false;
  try {
    lexes = moorage::fuzz::run_source(text, record_request, &out);
  } catch (const moorage::fuzz::Violation&) {
    ++out.violations;
    lexes = true;
  }
  if (!lexes) return;
  out.written.insert(path);
  if (write_file(path, text.data(), text.size())) ++out.sources;
}

bool has_top_ident(const TokenStream& stream, moorage::Str ident) {
  for (const TokenTree& tree : stream) {
    if (tree.is_ident(ident)) return true;
  }
  return false;
}

// Items end at a `;` or at a brace group (with the `;` after it, if any).
// Good enough for test files, which hold items and statements only.
void split_items(const TokenStream& stream, std::vector<TokenStream>& items) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const bool brace = stream[i].is_group(Delimiter::Brace);
    if (!brace && !stream[i].is_punct(';')) continue;
    const TokenTree& last = stream[i];
    if (brace && i + 1 < stream.size() && stream[i + 1].is_punct(';')) ++i;
    const TokenStream item = stream.slice(start, i + 1);
    start = i + 1;
    if (brace && (has_top_ident(item, kw::mod) || has_top_ident(item, kw::fn))) {
      split_items(last.stream(), items);
    }
    if (has_top_ident(item, kw::struct_) || has_top_ident(item, kw::enum_) ||
        has_top_ident(item, kw::union_) || has_top_ident(item, kw::impl) ||
        (has_top_ident(item, kw::fn) && item.size() > 1 && item[0].is_punct('#'))) {
      items.push_back(item);
    }
  }
}

void add_rust_file(Output& out, const std::string& source) {
  moorage::token::SourceMap spans;
  auto lexed = moorage::token::lex(moorage::fuzz::to_str(source), spans);
  if (!lexed) return;
  std::vector<TokenStream> items;
  split_items(*lexed, items);
  for (const TokenStream& item : items)
    add_source(out, moorage::fuzz::text_of(item));
}

bool is_word_char(char c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool holds_item(const std::string& text) {
  for (const moorage::Str keyword : {kw::struct_, kw::enum_, kw::union_, kw::impl}) {
    const std::string_view word = moorage::fuzz::to_view(keyword);
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      const bool starts = at == 0 || !is_word_char(text[at - 1]);
      const bool ends = at + word.size() == text.size() || !is_word_char(text[at + word.size()]);
      if (starts && ends) return true;
    }
  }
  return false;
}

struct Literal {
  std::string value;
  std::size_t begin, end;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The ordinary string literals of a C++ source, adjacent ones joined as the
// compiler joins them. Raw strings hold the lexer's test texts and are left
// out.
std::vector<Literal> cpp_literals(const std::string& text) {
  std::vector<Literal> out;
  bool joinable = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"' &&
        (i == 0 || !is_word_char(text[i - 1]) || text[i - 1] == '8')) {
      const std::size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      i = text.find(close, open);
      if (i == std::string::npos) break;
      i += close.size();
      joinable = false;
      continue;
    }
    if (c == '\'' && (i == 0 || !is_word_char(text[i - 1]))) {
      std::size_t j = i + 1;
      if (j < text.size() && text[j] == '\\') ++j;
      j = text.find('\'', j + 1);
      if (j == std::string::npos) break;
      i = j + 1;
      joinable = false;
      continue;
    }
    if (c != '"') {
      ++i;
      joinable = false;
      continue;
    }
    const std::size_t begin = i;
    std::string value;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] != '\\' || i + 1 >= text.size()) {
        value += text[i];
        continue;
      }
      const char e = text[++i];
      switch (e) {
        case 'n':
          value += '\n';
          break;
        case 't':
          value += '\t';
          break;
        case 'r':
          value += '\r';
          break;
        case '0':
          value += '\0';
          break;
        case 'x': {
          int byte = 0;
          while (i + 1 < text.size() && hex_digit(text[i + 1]) >= 0)
            byte = byte * 16 + hex_digit(text[++i]);
          value += static_cast<char>(byte);
          break;
        }
        default:
          value += e;
          break;
      }
    }
    ++i;
    if (joinable && !out.empty()) {
      out.back().value += value;
      out.back().end = i;
    } else {
      out.push_back(Literal{value, begin, i});
    }
    joinable = true;
  }
  return out;
}

void add_cpp_file(Output& out, const std::string& text, bool drop_hook) {
  const std::vector<Literal> literals = cpp_literals(text);
  for (std::size_t k = 0; k < literals.size(); ++k) {
    const std::string& item = literals[k].value;
    if (!holds_item(item)) continue;
    add_source(out, item);
    if (k == 0 || holds_item(literals[k - 1].value)) continue;
    // `expand("args", "item")`: the two literals with one comma between.
    std::string between = text.substr(literals[k - 1].end, literals[k].begin - literals[k - 1].end);
    std::erase_if(between, [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
    if (between != ",") continue;
    const std::string& args = literals[k - 1].value;
    add_source(out, std::string(drop_hook ? "#[pinned_drop(" : "#[moorage(") + args + ")] " + item);
  }
}

// macro_rules fragments: what the compiler hands over for `$t:ty`,
// `$v:vis` or `$e:expr` in a macro that expands to an item.
constexpr const char* kFragmentItems[] = {
    "#[moorage] struct S<T> { #[pin] a: $(Vec<T>), b: $(u8) }",
    "#[moorage(project = P)] $(pub) struct S<T> $(where T: Clone) { #[pin] a: T }",
    "#[moorage] enum E<T> { A(#[pin] $(T), $(Box<dyn Fn() + $(Send)>)), B { b: $([u8; 1 + 2]) } }",
    "#[moorage] struct $(S)(#[pin] $(::core::marker::PhantomData<$(u8)>));",
    ("#[pinned_drop] impl<T> PinnedDrop for $(Foo<T>) { fn drop(self: $(Pin<&mut Self>)) { "
     "let _ = $(self.project()); } }"),
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: moorage-fuzz-seeds SOURCE_DIR WIRE_DIR INPUT...\n");
    return 2;
  }
  moorage::fuzz::throw_on_violation(true);
  const moorage::ArenaScope arena;
  Output out;
  out.source_dir = argv[1];
  out.wire_dir = argv[2];
  for (int i = 3; i < argc; ++i) {
    std::string text;
    if (!read_file(argv[i], text)) {
      std::fprintf(stderr, "moorage-fuzz-seeds: cannot read %s\n", argv[i]);
      return 1;
    }
    const std::string_view path = argv[i];
    if (path.size() > 3 && path.substr(path.size() - 3) == ".rs") {
      add_rust_file(out, text);
    } else {
      add_cpp_file(out, text, path.find("pinned_drop") != std::string_view::npos);
    }
  }
  for (const char* item : kFragmentItems)
    add_source(out, item);
  std::printf("%zu source seeds, %zu wire seeds, %zu inputs violated an oracle\n", out.sources,
              out.requests, out.violations);
  return 0;
}

// moorage-expand: reads a Rust source file and prints it back as tokens.
//
// It will expand every `#[moorage]` and `#[pinned_drop]` item once the
// generator is in; for now it lexes the file and prints the token trees, or
// the first lexing error as `file:line:column: message`.

#include <cstdio>
#include <string>

#include "token/lexer.h"
#include "token/source_map.h"
#include "token/text.h"

namespace {

bool read_file(const char* path, std::string& out) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: moorage-expand FILE.rs\n");
    return 2;
  }
  std::string source;
  if (!read_file(argv[1], source)) {
    std::fprintf(stderr, "moorage-expand: cannot read %s\n", argv[1]);
    return 1;
  }
  moorage::token::SourceMap spans;
  auto tokens = moorage::token::lex(source, spans);
  if (!tokens) {
    for (const auto& message : tokens.error().messages()) {
      std::fprintf(stderr, "%s:%s: %s\n", argv[1], spans.describe(message.start).c_str(),
                   message.text.c_str());
    }
    return 1;
  }
  const std::string text = moorage::token::to_text(*tokens);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

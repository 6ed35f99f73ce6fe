// moorage-corpus: the full grammar's round trip over real Rust code, and
// the macro's runs of tokens held to it.
//
//   moorage-corpus [--bench] [--verbose] DIR...
//
// Every `.rs` file under the directories (recursively, in sorted order) is
// lexed, parsed as a file, printed back, and the printed tokens compared
// with the lexed ones: kinds, text, spacing, delimiters and spans at every
// depth. A file that does not lex is counted apart (crates ship deliberately
// broken test inputs); a file that lexes but does not come back is a
// failure, reported as `path:line:column: message`, unless its path matches
// one of the exclusions below.
//
// Every file that comes back is then checked against the macro's reading
// of it (tools/extents.h): the extent of every run of tokens the macro's
// grammar takes in a struct, enum, union or impl. Each mismatch is
// reported with the tokens both sides made of it. The exit status is 0
// only when there is no unexpected failure and no mismatch.
//
// With --bench, the parse and print are timed instead and the throughput is
// printed in tokens per second; nothing is checked.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "syntax/full/parse_full.h"
#include "syntax/node.h"
#include "token/compare.h"
#include "token/lexer.h"
#include "token/source_map.h"
#include "token/text.h"
#include "token/token_tree.h"
#include "tools/allocator.h"
#include "tools/extents.h"
#include "tools/read_file.h"

namespace {

using moorage::syntax::Node;
using moorage::syntax::NodeKind;
using moorage::token::SourceMap;
using moorage::token::SpanId;
using moorage::token::TokenStream;
using moorage::token::TokenTree;

// Files whose syntax the parser does not take on purpose. Everything else
// that fails is a bug.
struct Exclusion {
  const char* fragment;
  const char* reason;
};

constexpr Exclusion exclusions[] = {
    {"/erased-serde-0.3.23/src/features_check/error.rs",
     "a bare string literal that `include!` pastes into `compile_error!`, not a module"},
};

const Exclusion* find_exclusion(const std::string& path) {
  for (const Exclusion& exclusion : exclusions) {
    if (path.find(exclusion.fragment) != std::string::npos) return &exclusion;
  }
  return nullptr;
}

// Trees at every depth, groups counted once each.
std::size_t count_tokens(const TokenStream& stream) {
  std::size_t count = 0;
  for (const TokenTree& tree : stream) {
    ++count;
    if (tree.is_group()) count += count_tokens(tree.stream());
  }
  return count;
}

// Functions with a body: free functions, methods, and provided trait
// methods. Walked with an explicit stack: a tree can be deeper than the
// parser's own nesting limit counts.
std::size_t count_functions(const Node& root) {
  std::size_t count = 0;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->is(NodeKind::ItemFn) ||
        (node->is(NodeKind::TraitItemFn) && node->child(NodeKind::Block) != nullptr)) {
      ++count;
    }
    for (const Node& child : node->children())
      stack.push_back(&child);
  }
  return count;
}

// The first difference between two streams, as the span it is at and a
// description; false when they are the same.
bool first_difference(const TokenStream& expected, const TokenStream& actual, SpanId end,
                      SpanId& where, std::string& what) {
  const moorage::token::TreeDifference difference =
      moorage::token::first_difference(expected, actual, end);
  auto at = [](const TokenTree& tree) { return tree.is_group() ? tree.span_open() : tree.span(); };
  switch (difference.kind) {
    case moorage::token::TreeDifference::None:
      return false;
    case moorage::token::TreeDifference::Differ:
      where = at(*difference.expected);
      what = "printed tokens differ from the source here";
      return true;
    case moorage::token::TreeDifference::Missing:
      where = at(*difference.expected);
      what = "token missing from the printed tree";
      return true;
    case moorage::token::TreeDifference::Extra:
      where = difference.end;
      what = "extra token in the printed tree";
      return true;
  }
  return false;
}

std::vector<std::string> collect_files(const std::vector<std::string>& dirs, bool& ok) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const std::string& dir : dirs) {
    std::error_code ec;
    if (fs::is_regular_file(dir, ec)) {
      files.push_back(dir);
      continue;
    }
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
      std::fprintf(stderr, "moorage-corpus: cannot read %s: %s\n", dir.c_str(),
                   ec.message().c_str());
      ok = false;
      continue;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      const fs::directory_entry& entry = *it;
      if (entry.path().extension() == ".rs" && entry.is_regular_file(ec)) {
        files.push_back(entry.path().string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

struct Totals {
  std::size_t files = 0;
  std::size_t unlexable = 0;
  std::size_t round_trip = 0;
  std::size_t functions = 0;
  std::size_t failures = 0;
  std::size_t excluded_failures = 0;
  std::size_t excluded_passing = 0;
  std::size_t tokens = 0;
  double seconds = 0;
  std::size_t mismatches = 0;
  std::size_t items = 0;
  std::size_t runs = 0;
};

// How many mismatches are shown without --verbose.
constexpr std::size_t shown_mismatches = 50;

std::string to_std(moorage::Str text) {
  return std::string(text.data(), text.size());
}

void report(const std::string& path, const SourceMap& spans, SpanId span, const std::string& what) {
  std::printf("%s:%s: %s\n", path.c_str(), spans.describe(span).c_str(), what.c_str());
}

std::string text_of(const TokenStream& tokens) {
  const moorage::String text = moorage::token::to_text(tokens);
  return std::string(text.c_str(), text.size());
}

void report_mismatch(const std::string& path, const SourceMap& spans,
                     const moorage::tools::Mismatch& mismatch) {
  const SpanId where = mismatch.input.empty()         ? moorage::token::call_site
                       : mismatch.input[0].is_group() ? mismatch.input[0].span_open()
                                                      : mismatch.input[0].span();
  std::string what = "mismatch in " + to_std(mismatch.what);
  if (!mismatch.reason.empty()) what += " (" + to_std(mismatch.reason) + ")";
  report(path, spans, where, what);
  std::printf("  input:    %s\n  expected: %s\n  actual:   %s\n", text_of(mismatch.input).c_str(),
              text_of(mismatch.expected).c_str(), text_of(mismatch.actual).c_str());
}

// The extents of one file that came back.
void check_differential(const std::string& path, const SourceMap& spans, const Node& file,
                        bool verbose, Totals& totals) {
  moorage::Vec<moorage::tools::Mismatch> mismatches;
  moorage::tools::check_extents(file, mismatches, totals.items, totals.runs);
  for (const moorage::tools::Mismatch& mismatch : mismatches) {
    if (verbose || totals.mismatches < shown_mismatches) report_mismatch(path, spans, mismatch);
    ++totals.mismatches;
  }
}

void check_file(const std::string& path, bool bench, bool verbose, Totals& totals) {
  const moorage::ArenaScope arena;
  ++totals.files;
  std::string source;
  if (!moorage::tools::read_file(path.c_str(), source)) {
    std::printf("%s: cannot read the file\n", path.c_str());
    ++totals.failures;
    return;
  }
  SourceMap spans;
  auto tokens = moorage::token::lex(moorage::Str(source.data(), source.size()), spans);
  if (!tokens) {
    ++totals.unlexable;
    if (verbose) {
      report(path, spans, tokens.error().messages()[0].start,
             "does not lex: " + to_std(tokens.error().text()));
    }
    return;
  }

  const auto start = std::chrono::steady_clock::now();
  auto parsed = moorage::syntax::parse_all(*tokens, moorage::syntax::parse_file,
                                           moorage::syntax::full_grammar());
  TokenStream printed;
  if (parsed) printed = moorage::syntax::to_tokens(*parsed);
  const auto stop = std::chrono::steady_clock::now();
  totals.seconds += std::chrono::duration<double>(stop - start).count();
  totals.tokens += count_tokens(*tokens);

  SpanId where = moorage::token::call_site;
  std::string what;
  bool failed = false;
  if (!parsed) {
    failed = true;
    where = parsed.error().messages()[0].start;
    what = to_std(parsed.error().text());
  } else {
    totals.functions += count_functions(*parsed);
    failed = first_difference(*tokens, printed, moorage::token::call_site, where, what);
  }
  if (!failed && !bench) check_differential(path, spans, *parsed, verbose, totals);

  const Exclusion* exclusion = find_exclusion(path);
  if (!failed) {
    ++totals.round_trip;
    if (exclusion != nullptr) {
      ++totals.excluded_passing;
      if (verbose) std::printf("%s: excluded (%s) but passes\n", path.c_str(), exclusion->reason);
    }
    return;
  }
  if (exclusion != nullptr) {
    ++totals.excluded_failures;
    if (verbose) report(path, spans, where, what + " [excluded: " + exclusion->reason + "]");
    return;
  }
  ++totals.failures;
  // Without --verbose the first failures are enough to start from.
  if (verbose || (!bench && totals.failures <= 50)) report(path, spans, where, what);
}

}  // namespace

int main(int argc, char** argv) {
  moorage::tools::keep_freed_memory();
  bool bench = false;
  bool verbose = false;
  std::vector<std::string> dirs;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--bench") {
      bench = true;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "moorage-corpus: unknown option %s\n", argv[i]);
      return 2;
    } else {
      dirs.emplace_back(arg);
    }
  }
  if (dirs.empty()) {
    std::fprintf(stderr, "usage: moorage-corpus [--bench] [--verbose] DIR...\n");
    return 2;
  }

  bool readable = true;
  const std::vector<std::string> files = collect_files(dirs, readable);
  if (files.empty()) {
    std::fprintf(stderr, "moorage-corpus: no .rs files found\n");
    return 2;
  }

  Totals totals;
  for (const std::string& path : files)
    check_file(path, bench, verbose, totals);

  if (bench) {
    const double rate =
        totals.seconds > 0 ? static_cast<double>(totals.tokens) / totals.seconds : 0;
    std::printf("parse+print: %zu tokens in %zu files, %.3f s, %.0f tokens per second\n",
                totals.tokens, totals.files - totals.unlexable, totals.seconds, rate);
    return 0;
  }

  std::printf(
      "corpus: %zu files, %zu round-trip, %zu do not lex, %zu functions, %zu failures, "
      "%zu excluded failures\n",
      totals.files, totals.round_trip, totals.unlexable, totals.functions, totals.failures,
      totals.excluded_failures);
  if (totals.excluded_passing > 0) {
    std::printf("corpus: %zu excluded files now pass; their exclusions can go\n",
                totals.excluded_passing);
  }
  if (totals.failures > 50 && !verbose) {
    std::printf("corpus: first 50 failures shown; --verbose lists all\n");
  }
  std::printf("extents: %zu runs in %zu structs, enums, unions and impls compared\n", totals.runs,
              totals.items);
  std::printf("extents: %zu mismatches\n", totals.mismatches);
  if (totals.mismatches > shown_mismatches && !verbose) {
    std::printf("extents: first %zu mismatches shown; --verbose lists all\n", shown_mismatches);
  }
  return totals.failures == 0 && totals.mismatches == 0 && readable ? 0 : 1;
}

// What one level of nesting costs the full grammar in stack, for each
// recursive construct: parsed 1 and 201 levels deep around a struct whose
// field type the grammar's hook reads, where a probe notes how deep the
// stack is. The tools run on the main thread, which has 8 MiB of stack, as
// the thread the compiler runs macros on has: the limit of max_parse_depth
// levels must fit in it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "syntax/full/parse_full.h"
#include "tests/full_support.h"

namespace moorage::syntax {
namespace {

// Whether the build runs under AddressSanitizer, whose frames are several
// times as large: the figures are printed, not held to the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool stack_sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool stack_sanitized = true;
#else
constexpr bool stack_sanitized = false;
#endif
#else
constexpr bool stack_sanitized = false;
#endif

std::uintptr_t stack_deepest = 0;

// The full grammar's type hook, after noting the stack's depth.
Result<Node> stack_probe_type(ParseStream& input) {
  // The frame itself rather than a local: a sanitizer may keep locals
  // elsewhere.
  const auto at = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (stack_deepest == 0 || at < stack_deepest) stack_deepest = at;
  return full_grammar().type(input);
}

std::string stack_repeat(const char* piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += piece;
  return out;
}

// The deepest the stack went while parsing `source` with `parse`.
std::uintptr_t stack_depth_of(const std::string& source, ParseFn parse) {
  Grammar probe = full_grammar();
  probe.type = stack_probe_type;
  token::SourceMap spans;
  const token::TokenStream tokens = test::lex(test::str(source), spans);
  stack_deepest = 0;
  Result<Node> result = parse_all(tokens, parse, probe);
  EXPECT_TRUE(result.ok()) << source.substr(0, 60) << ": "
                           << (result.ok() ? Str() : result.error().text());
  return stack_deepest;
}

TEST(Stack, CostPerLevelOfNesting) {
  // Where the probe runs: a struct's field type, inside an expression, a
  // type (an array length) and a pattern (a turbofish argument).
  const std::string expr = "{ struct P(u8); 0 }";
  const std::string type = "[u8; " + expr + "]";
  const std::string pat = "S::<" + type + ">";
  struct Case {
    const char* name;
    ParseFn parse;
    const char* open;
    const char* close;
    const std::string* hole;
  };
  const Case cases[] = {
      {"expression in parentheses", parse_expr, "(", ")", &expr},
      {"unary operand", parse_expr, "-", "", &expr},
      {"right-hand side", parse_expr, "a = ", "", &expr},
      {"closure body", parse_expr, "|x| ", "", &expr},
      {"call argument", parse_expr, "f(", ")", &expr},
      {"array element", parse_expr, "[", "]", &expr},
      {"block", parse_expr, "{ ", " }", &expr},
      {"if body", parse_expr, "if c { ", " }", &expr},
      {"match arm", parse_expr, "match x { _ => ", " }", &expr},
      {"generic argument list", parse_type, "Option<", ">", &type},
      {"reference type", parse_type, "&", "", &type},
      {"slice type", parse_type, "[", "]", &type},
      {"tuple type", parse_type, "(", ",)", &type},
      {"parenthesized pattern", parse_pat, "(", ")", &pat},
      {"reference pattern", parse_pat, "&", "", &pat},
      {"tuple struct pattern", parse_pat, "Some(", ")", &pat},
  };
  constexpr int shallow = 1;
  constexpr int deep = 201;
  std::uintptr_t worst = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = [&](int levels) {
      return stack_repeat(c.open, levels) + *c.hole + stack_repeat(c.close, levels);
    };
    const std::uintptr_t top = stack_depth_of(source(shallow), c.parse);
    const std::uintptr_t bottom = stack_depth_of(source(deep), c.parse);
    ASSERT_GT(top, bottom);
    const std::uintptr_t per_level = (top - bottom) / (deep - shallow);
    std::printf("stack per level: %-26s %6zu bytes\n", c.name, static_cast<std::size_t>(per_level));
    if (per_level > worst) worst = per_level;
  }
  // The limit's worth of the costliest construct fits in the stack the
  // compiler gives macros, with room for what runs around the parse.
  std::printf("stack at the limit of %zu levels: %zu KiB\n", max_parse_depth,
              static_cast<std::size_t>(worst * max_parse_depth / 1024));
  if (!stack_sanitized) {
    EXPECT_LT(worst * max_parse_depth, std::uintptr_t{6} << 20);
  }
}

}  // namespace
}  // namespace moorage::syntax

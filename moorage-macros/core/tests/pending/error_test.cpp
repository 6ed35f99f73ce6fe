// Errors and their rendering as compile errors.

#include "token/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorage::token {
namespace {

// `struct S { a : u8 }` with spans 1, 2 and 3 (the group; 4 and 5 its
// delimiters), the content numbered after.
TokenStream struct_item() {
  // The ids 1 to 8 are all different, so a span found in rendered output points to exactly one
  // token or delimiter of this item.
  TokenStream body{TokenTree::ident("a", 6), TokenTree::punct(':', Spacing::Alone, 7),
                   TokenTree::ident("u8", 8)};
  return TokenStream{TokenTree::ident("struct", 1), TokenTree::ident("S", 2),
                     TokenTree::group(Delimiter::Brace, body, 3, 4, 5)};
}

// The rendering of one message: kind, text and span of each of its trees.
struct Rendered {
  std::string shape;  // e.g. "::core::compile_error!{}"
  std::vector<SpanId> spans;
  std::string literal;
  SpanId literal_span = 0;
};

// Each message renders to eight trees, so message `index` sits at trees `index * 8` up to `index *
// 8 + 7`; index 1 reads trees 8 to 15. Nothing here checks the size of the stream, so the error
// must hold at least `index + 1` messages.
Rendered render_one(const Error& error, std::size_t index = 0) {
  const TokenStream out = error.to_compile_error();
  Rendered r;
  for (std::size_t i = index * 8; i < index * 8 + 8; ++i) {
    const TokenTree& t = out[i];
    if (t.is_punct()) r.shape += t.punct_char();
    if (t.is_ident()) r.shape += std::string(t.text());
    // The brace group holds only the message literal. The shape records it as a bare `{}` and the
    // literal goes into fields of its own, so one expected shape serves every message text.
    if (t.is_group(Delimiter::Brace)) {
      r.shape += "{}";
      EXPECT_EQ(t.stream().size(), 1u);
      r.literal = std::string(t.stream()[0].text());
      r.literal_span = t.stream()[0].span();
      // The group and both its delimiters must share one span; a delimiter span of its own would
      // make the error start or end elsewhere.
      EXPECT_EQ(t.span_open(), t.span());
      EXPECT_EQ(t.span_close(), t.span());
    }
    r.spans.push_back(t.span());
  }
  return r;
}

TEST(ErrorRendering, EightTreesPerMessageWithStartAndEndSpans) {
  struct Case {
    const char* name;
    Error error;
    SpanId start, end;
  };
  const TokenStream item = struct_item();
  // For a stream, the start is the span of its first tree and the end that of its last. The whole
  // item therefore ends at 3, the span of the brace group, and not at 5, its closing delimiter.
  const Case cases[] = {
      {"at one span", Error::at(2, "m"), 2, 2},
      {"a whole item: `struct` to its braces", Error::spanning(item, "m"), 1, 3},
      {"a single token", Error::spanning(TokenStream{item[1]}, "m"), 2, 2},
      {"a single group counts as one tree", Error::spanning(TokenStream{item[2]}, "m"), 3, 3},
      {"an empty stream: the call site", Error::spanning(TokenStream{}, "m"), call_site, call_site},
  };
  for (const Case& c : cases) {
    const Rendered r = render_one(c.error);
    EXPECT_EQ(r.shape, "::core::compile_error!{}") << c.name;
    // The seven trees of `::core::compile_error!` (four colons, two names and the `!`) take the
    // start span; the eighth, the brace group, takes the end span, as does the literal inside it.
    const std::vector<SpanId> spans = {c.start, c.start, c.start, c.start,
                                       c.start, c.start, c.start, c.end};
    EXPECT_EQ(r.spans, spans) << c.name;
    EXPECT_EQ(r.literal_span, c.end) << c.name;
    EXPECT_EQ(r.literal, "\"m\"") << c.name;
  }
}

TEST(ErrorRendering, JointColonsMakePaths) {
  const TokenStream out = Error::at(1, "m").to_compile_error();
  const Spacing expected[] = {Spacing::Joint, Spacing::Alone, Spacing::Joint, Spacing::Alone};
  // In `::core::compile_error!{}` tree 2 is `core` and tree 5 is `compile_error`, which leaves the
  // colons at 0, 1, 3 and 4. The first colon of each pair must be Joint, or the two would not read
  // as one `::`. Tree 6 is the `!`.
  const std::size_t colons[] = {0, 1, 3, 4};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(out[colons[i]].spacing(), expected[i]);
  EXPECT_EQ(out[6].spacing(), Spacing::Alone);
}

TEST(ErrorRendering, MessagesFollowEachOtherInOrder) {
  Error error = Error::at(1, "first");
  error.combine(Error::spanning(2, 3, "second"));
  // This has to be an ASSERT: rendering the second message below reads trees 8 to 15, which exist
  // only when the size is right.
  ASSERT_EQ(error.to_compile_error().size(), 16u);
  EXPECT_EQ(render_one(error, 0).literal, "\"first\"");
  const Rendered second = render_one(error, 1);
  EXPECT_EQ(second.literal, "\"second\"");
  // The second message keeps its own pair of spans, start 2 and end 3, so combining must not merge
  // the locations of the two errors.
  EXPECT_EQ(second.spans.front(), 2u);
  EXPECT_EQ(second.literal_span, 3u);
}

TEST(ErrorRendering, EscapesTheMessageAsTheCompilerEscapesStrings) {
  struct Case {
    const char* text;
    const char* literal;
  };
  const Case cases[] = {
      {"name `Foo` is the same", "\"name `Foo` is the same\""},
      {"quote \" and \\ backslash", "\"quote \\\" and \\\\ backslash\""},
      {"line\nbreak\ttab\rreturn", "\"line\\nbreak\\ttab\\rreturn\""},
      {"it's", "\"it's\""},
      {"nul \x01 \x1f \x7f", "\"nul \\u{1} \\u{1f} \\u{7f}\""},
      {"unicode \xc3\xa9", "\"unicode \xc3\xa9\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render_one(Error::at(1, c.text)).literal, c.literal);
}

}  // namespace
}  // namespace moorage::token

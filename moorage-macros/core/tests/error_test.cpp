// Errors and their rendering as compile errors.

#include "token/error.h"

#include <gtest/gtest.h>

#include "tests/support.h"
#include "token/text.h"

namespace moorage::token {
namespace {

// `struct S { a : u8 }` with spans 1, 2 and 3 (the group; 4 and 5 its
// delimiters), the content numbered after.
TokenStream struct_item() {
  // Every token and delimiter gets a span number of its own, so an expected span in a test points
  // at exactly one of them. The braces have 4 and 5 while their group has 3, which shows whether a
  // span was taken from the group or from one of its delimiters.
  TokenStream body{TokenTree::ident("a", 6), TokenTree::punct(':', Spacing::Alone, 7),
                   TokenTree::ident("u8", 8)};
  return TokenStream{TokenTree::ident("struct", 1), TokenTree::ident("S", 2),
                     TokenTree::group(Delimiter::Brace, body, 3, 4, 5)};
}

// The block the invocations stand in: `const _: () = { ... };` at the call
// site, its content starting with `extern crate core;`.
const TokenStream& block_of(const TokenStream& rendered) {
  // gtest's ASSERT macros return void and cannot stand in a function that returns a value, so a
  // mismatch here is recorded and the reading goes on.
  EXPECT_EQ(rendered.size(), 3u);
  EXPECT_TRUE(rendered[0].is_text_run());
  EXPECT_EQ(rendered[0].text(), "const _: () =");
  EXPECT_TRUE(rendered[1].is_group(Delimiter::Brace));
  EXPECT_EQ(rendered[1].span(), call_site);
  EXPECT_TRUE(rendered[2].is_punct(';'));
  EXPECT_EQ(rendered[2].span(), call_site);
  // The returned reference reaches into `rendered`, so a caller keeps the rendering in a named
  // local for as long as it reads the block.
  const TokenStream& block = rendered[1].stream();
  EXPECT_TRUE(block[0].is_text_run());
  EXPECT_EQ(block[0].text(), "extern crate core;");
  return block;
}

// The rendering of one message: the kind, text and span of each of its
// trees.
struct Rendered {
  String shape;  // e.g. "core::compile_error!{}"
  // One span per tree in order, the brace group counting once with its own span. The literal sits
  // inside that group, so its span is kept apart.
  Vec<SpanId> spans;
  String literal;
  SpanId literal_span = 0;
};

// Six trees per message, after the `extern crate core;` run.
constexpr std::size_t trees_per_message = 6;

Rendered render_one(const TokenStream& block, std::size_t index) {
  Rendered r;
  // The 1 steps over the text run at the head of the block: message 0 takes trees 1 to 6, message
  // 1 takes 7 to 12.
  const std::size_t first = 1 + index * trees_per_message;
  for (std::size_t i = first; i < first + trees_per_message; ++i) {
    const TokenTree& t = block[i];
    // The pieces are joined without separators, and a tree that is neither punctuation, identifier
    // nor brace group adds nothing, so a misplaced or missing tree shows up as a different shape.
    if (t.is_punct()) r.shape += t.punct_char();
    if (t.is_ident()) r.shape += t.text();
    if (t.is_group(Delimiter::Brace)) {
      r.shape += "{}";
      EXPECT_EQ(t.stream().size(), 1u);
      r.literal = t.stream()[0].text();
      r.literal_span = t.stream()[0].span();
      EXPECT_EQ(t.span_open(), t.span());
      EXPECT_EQ(t.span_close(), t.span());
    }
    r.spans.push_back(t.span());
  }
  return r;
}

Rendered render_one(const Error& error) {
  const TokenStream out = error.to_compile_error();
  const TokenStream& block = block_of(out);
  // One message gives 1 + 6 = 7 trees; the exact count also shows that nothing follows the
  // invocation.
  EXPECT_EQ(block.size(), 1 + trees_per_message);
  return render_one(block, 0);
}

TEST(ErrorRendering, ABlockThatNamesCoreItselfAroundEachInvocation) {
  const TokenStream out = Error::at(2, "m").to_compile_error();
  EXPECT_EQ(to_text(out), "const _: () = {extern crate core; core::compile_error! {\"m\"}};");
  // The compact form drops the spaces inside text runs too, hence `externcratecore`.
  EXPECT_EQ(test::compact(out), "const_:()={externcratecore;core::compile_error!{\"m\"}};");
}

TEST(ErrorRendering, ThePathAtTheStartSpanAndTheBracesAndLiteralAtTheEndSpan) {
  struct Case {
    const char* name;
    Error error;
    SpanId start, end;
  };
  const TokenStream item = struct_item();
  // An error over a stream runs from the span of its first tree to that of its last. For the whole
  // item that is 1 to 3, the group's span and not 5, its closing brace.
  const Case cases[] = {
      {"at one span", Error::at(2, "m"), 2, 2},
      {"a whole item: `struct` to its braces", Error::spanning(item, "m"), 1, 3},
      {"a single token", Error::spanning(TokenStream{item[1]}, "m"), 2, 2},
      {"a single group counts as one tree", Error::spanning(TokenStream{item[2]}, "m"), 3, 3},
      {"an empty stream: the call site", Error::spanning(TokenStream{}, "m"), call_site, call_site},
      {"two spans", Error::spanning(4, 9, "m"), 4, 9},
      {"a span at the mixed site", Error::at(resolved_at_mixed_site(2), "m"),
       resolved_at_mixed_site(2), resolved_at_mixed_site(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered r = render_one(c.error);
    EXPECT_EQ(r.shape, "core::compile_error!{}");
    // The five start spans belong to `core`, the two colons, `compile_error` and `!`; the sixth
    // tree is the brace group, which takes the end span.
    const Vec<SpanId> spans = {c.start, c.start, c.start, c.start, c.start, c.end};
    EXPECT_EQ(r.spans.size(), spans.size());
    // The size check above does not stop the test, so the loop is bounded by both lengths.
    for (std::size_t i = 0; i < spans.size() && i < r.spans.size(); ++i)
      EXPECT_EQ(r.spans[i], spans[i]) << i;
    EXPECT_EQ(r.literal_span, c.end);
    EXPECT_EQ(r.literal, "\"m\"");
    EXPECT_EQ(c.error.kind(), Error::Kind::Input);
  }
}

TEST(ErrorRendering, JointColonsMakeThePath) {
  const TokenStream out = Error::at(1, "m").to_compile_error();
  // Tree 0 is the `extern crate core;` run, so `core` is tree 1, the colons are 2 and 3,
  // `compile_error` is 4 and `!` is 5.
  const TokenStream& block = block_of(out);
  // core : : compile_error !
  EXPECT_EQ(block[2].spacing(), Spacing::Joint);
  EXPECT_EQ(block[3].spacing(), Spacing::Alone);
  EXPECT_TRUE(block[5].is_punct('!'));
  EXPECT_EQ(block[5].spacing(), Spacing::Alone);
}

TEST(ErrorRendering, MessagesFollowEachOtherInOrderInOneBlock) {
  Error error = Error::at(1, "first");
  error.combine(Error::spanning(2, 3, "second"));
  ASSERT_EQ(error.messages().size(), 2u);
  // With several messages, text() gives the first one.
  EXPECT_EQ(error.text(), "first");
  const TokenStream out = error.to_compile_error();
  const TokenStream& block = block_of(out);
  // An ASSERT, since reading the second message indexes up to tree 12 and needs all 13 trees.
  ASSERT_EQ(block.size(), 1 + 2 * trees_per_message);
  EXPECT_EQ(render_one(block, 0).literal, "\"first\"");
  const Rendered second = render_one(block, 1);
  EXPECT_EQ(second.shape, "core::compile_error!{}");
  EXPECT_EQ(second.literal, "\"second\"");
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

TEST(Error, InputNestedTooDeepIsAKindOfItsOwn) {
  const Error deep = Error::too_deep(4);
  EXPECT_EQ(deep.kind(), Error::Kind::TooDeep);
  EXPECT_EQ(deep.text(), "moorage cannot read code nested more than 512 levels deep");
  EXPECT_EQ(deep.messages().front().start, 4u);
  EXPECT_EQ(deep.messages().front().end, 4u);
  EXPECT_EQ(Error::at(4, "m").kind(), Error::Kind::Input);
}

TEST(Error, AResultHoldsAValueOrAnErrorAndReadingTheOtherIsAFault) {
  Result<int> value = 3;
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, 3);
  EXPECT_FAULT((void)value.error());

  Result<int> error = Error::at(1, "no");
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().text(), "no");
  EXPECT_FAULT((void)*error);

  // Moving one in keeps what it holds.
  value = moorage::move(error);
  // `value` held 3 until the assignment, so this also covers a result changing from its value side
  // to its error side.
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(value.error().text(), "no");
}

}  // namespace
}  // namespace moorage::token

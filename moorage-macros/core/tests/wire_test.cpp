// The wire codec and the entry, from the bridge's side: requests are written
// here the way the Rust bridge writes them, responses read back the way it
// reads them.

#include "token/wire.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "lib/entry.h"
#include "tests/support.h"
#include "token/text.h"

namespace moorage::token {
namespace {

using Bytes = Vec<std::uint8_t>;

// Writes a request record by record, as the bridge does. The streams are
// the caller's to write breadth first: the input streams, then the content
// of every group in the order the groups were written.
class Request {
 public:
  explicit Request(std::uint8_t streams) : bytes_{wire::version, streams} {}
  Request& group(Delimiter d) { return u8(wire::kGroup).u8(static_cast<std::uint8_t>(d)); }
  Request& end() { return u8(wire::kEnd); }
  Request& ident(Str text) { return u8(wire::kIdent).text(text); }
  Request& literal(Str text) { return u8(wire::kLiteral).text(text); }
  Request& punct(char c, bool joint = false) {
    return u8(joint ? wire::kPunctJoint : wire::kPunctAlone).u8(static_cast<std::uint8_t>(c));
  }
  Request& u8(std::uint8_t b) {
    bytes_.push_back(b);
    return *this;
  }
  Request& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Request& text(Str t) {
    u32(static_cast<std::uint32_t>(t.size()));
    for (const char c : t)
      bytes_.push_back(static_cast<std::uint8_t>(c));
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// The request for `streams`, as the bridge writes it: breadth first.
Bytes encode_request(const Vec<TokenStream>& streams) {
  Request r(static_cast<std::uint8_t>(streams.size()));
  Vec<const TokenStream*> queue;
  for (const TokenStream& stream : streams)
    queue.push_back(&stream);
  for (std::size_t next = 0; next < queue.size(); ++next) {
    for (const TokenTree& tree : *queue[next]) {
      switch (tree.kind()) {
        case TokenTree::Kind::Group:
          r.group(tree.delimiter());
          queue.push_back(&tree.stream());
          break;
        case TokenTree::Kind::Ident:
          r.ident(tree.text());
          break;
        case TokenTree::Kind::Literal:
          r.literal(tree.text());
          break;
        case TokenTree::Kind::Punct:
          r.punct(tree.punct_char(), tree.spacing() == Spacing::Joint);
          break;
        case TokenTree::Kind::TextRun:
          ADD_FAILURE() << "a text run in a request";
          break;
      }
    }
    r.end();
  }
  return r.bytes();
}

// The request for these texts, lexed.
Bytes request_for(std::initializer_list<Str> texts) {
  SourceMap spans;
  Vec<TokenStream> streams;
  for (const Str text : texts)
    streams.push_back(test::lex(text, spans));
  return encode_request(streams);
}

Result<Vec<TokenStream>> decode(const Request& request) {
  return wire::decode_request(request.bytes().data(), request.bytes().size());
}

// A span id as the records show it: `@5`, and `@5m` for one asked for at the
// mixed site.
String span_text(SpanId span) {
  String out("@");
  out.append_number(span & ~mixed_site_flag);
  if ((span & mixed_site_flag) != 0) out += 'm';
  return out;
}

// Reads a response into a readable line per record, as the bridge builds
// trees from it: "reuse 3 2", "ident foo @5", "group 1 @0", "text a::b",
// "end". The text table is lexed at once, as the bridge has the compiler
// lex it, and each TEXT record shows the tokens of the next run.
Vec<String> read_response(const std::uint8_t* bytes, std::size_t size) {
  Vec<String> out;
  std::size_t pos = 0;
  bool short_read = false;
  const auto u8 = [&]() -> std::uint8_t {
    if (pos >= size) {
      short_read = true;
      return 0;
    }
    return bytes[pos++];
  };
  const auto u32 = [&] {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(u8()) << (8 * i);
    return v;
  };
  const auto text = [&] {
    const std::uint32_t n = u32();
    if (size - pos < n) {
      short_read = true;
      return String();
    }
    const String t(Str(reinterpret_cast<const char*>(bytes + pos), n));
    pos += n;
    return t;
  };
  EXPECT_EQ(u8(), wire::version);
  const std::uint32_t texts = u32();
  const String table = text();
  SourceMap spans;
  const TokenStream runs = test::lex(table, spans);
  EXPECT_EQ(runs.size(), texts) << table;
  for (const TokenTree& run : runs)
    EXPECT_TRUE(run.is_group(Delimiter::Bracket)) << table;
  std::size_t next_run = 0;
  while (pos < size && !short_read) {
    switch (u8()) {
      case wire::kEnd:
        out.push_back("end");
        break;
      case wire::kReuse: {
        String line("reuse ");
        line.append_number(u32());
        line += ' ';
        line.append_number(u32());
        out.push_back(line);
        break;
      }
      case wire::kText: {
        String line("text ");
        if (next_run < runs.size()) line += to_text(runs[next_run].stream());
        ++next_run;
        out.push_back(line);
        break;
      }
      case wire::kGroup: {
        String line("group ");
        line.append_number(u8());
        line += ' ';
        line += span_text(u32());
        out.push_back(line);
        break;
      }
      case wire::kIdent:
      case wire::kLiteral: {
        const bool ident = bytes[pos - 1] == wire::kIdent;
        const SpanId span = u32();
        out.push_back(String(ident ? "ident " : "literal ") + text() + " " + span_text(span));
        break;
      }
      case wire::kPunctAlone:
      case wire::kPunctJoint: {
        const bool joint = bytes[pos - 1] == wire::kPunctJoint;
        String line("punct ");
        line += static_cast<char>(u8());
        if (joint) line += " joint";
        line += ' ';
        line += span_text(u32());
        out.push_back(line);
        break;
      }
      default:
        ADD_FAILURE() << "unknown record at byte " << pos - 1;
        return out;
    }
  }
  EXPECT_FALSE(short_read) << "the response ends inside a record";
  EXPECT_EQ(next_run, runs.size()) << "TEXT records and runs of the text table differ";
  return out;
}

Vec<String> read_response(const Bytes& bytes) {
  return read_response(bytes.data(), bytes.size());
}

// The records, one per line, for a readable failure.
String lines(const Vec<String>& records) {
  String out;
  for (const String& record : records) {
    out += record;
    out += '\n';
  }
  return out;
}

#define EXPECT_RECORDS(actual, ...) EXPECT_EQ(lines(actual), lines(Vec<String>{__VA_ARGS__}))

// `f ( r#x , [ ] ) 'a` in the first stream, `{ 1 }` and an empty None group
// in the second: every kind of tree, every delimiter, empty groups, and a
// group inside a group.
Request sample_request() {
  Request r(2);
  r.ident("f").group(Delimiter::Parenthesis).punct('\'', true).ident("a").end();
  r.group(Delimiter::Brace).group(Delimiter::None).end();
  // The contents of the parentheses, the braces and the None group, then
  // of the brackets, which the parentheses' content holds.
  r.ident("r#x").punct(',').group(Delimiter::Bracket).end();
  r.literal("1").end();
  r.end();
  r.end();
  return r;
}

TEST(WireRequest, NumbersTreesAndSpansBreadthFirst) {
  const Request request = sample_request();  // the trees borrow its text
  auto streams = decode(request);
  ASSERT_TRUE(streams) << streams.error().text();
  ASSERT_EQ(streams->size(), 2u);
  const TokenStream& first = (*streams)[0];
  ASSERT_EQ(first.size(), 4u);

  // Tree numbers (origin - 1), level by level: f=0 (=1 '=2 a=3 {=4 none=5,
  // then inside the groups x=6 ,=7 [=8 1=9. Spans in the same order: a leaf
  // takes one id, a group three (the span, then open, then close).
  struct Expected {
    const TokenTree* tree;
    std::uint32_t origin;
    SpanId span;
  };
  const TokenTree& parens = first[1];
  const TokenStream& second = (*streams)[1];
  ASSERT_EQ(second.size(), 2u);
  ASSERT_EQ(parens.stream().size(), 3u);
  ASSERT_EQ(second[0].stream().size(), 1u);
  const Expected expected[] = {
      {&first[0], 1, 1},
      {&parens, 2, 2},
      {&first[2], 3, 5},
      {&first[3], 4, 6},
      {&second[0], 5, 7},
      {&second[1], 6, 10},
      {&parens.stream()[0], 7, 13},
      {&parens.stream()[1], 8, 14},
      {&parens.stream()[2], 9, 15},
      {&second[0].stream()[0], 10, 18},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(to_text(*e.tree).c_str());
    EXPECT_EQ(e.tree->origin(), e.origin);
    EXPECT_EQ(e.tree->span(), e.span);
    if (e.tree->is_group()) {
      EXPECT_EQ(e.tree->span_open(), e.span + 1);
      EXPECT_EQ(e.tree->span_close(), e.span + 2);
    }
  }

  // Every group holds its own content, however late it came.
  EXPECT_EQ(test::shape(first), "i:f ( i:r#x p:, [] ) p:'J i:a");
  EXPECT_EQ(test::shape(second), "{ l:1 } <>");
  EXPECT_TRUE(parens.stream()[0].is_raw());
  EXPECT_EQ(parens.stream()[0].unraw(), "x");
  EXPECT_EQ(first[2].spacing(), Spacing::Joint);
  // The text is the request's own: nothing is copied.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(first[0].text().data()),
            request.bytes().data() + 7);
}

TEST(WireRequest, NestingPastTheLimitIsRefusedAsTooDeep) {
  // `depth` groups one in another, each stream holding the next group.
  const auto nested = [](std::size_t depth) {
    Request r(1);
    for (std::size_t i = 0; i < depth; ++i)
      r.group(Delimiter::Parenthesis).end();
    r.end();
    return r;
  };
  const Request deepest = nested(max_nesting);
  auto streams = decode(deepest);
  ASSERT_TRUE(streams) << streams.error().text();
  std::size_t depth = 0;
  for (const TokenStream* s = &(*streams)[0]; !s->empty(); s = &s->front().stream())
    ++depth;
  EXPECT_EQ(depth, max_nesting);

  const Request too_deep = nested(max_nesting + 1);
  auto refused = decode(too_deep);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), Error::Kind::TooDeep);
  EXPECT_EQ(refused.error().text(), "moorage cannot read code nested more than 512 levels deep");
  // At the group one too deep: the last of the request's groups, whose span
  // ids come three to a group after the streams' trees.
  EXPECT_EQ(refused.error().messages().front().start, SpanId{3 * max_nesting + 1});
}

TEST(WireRequest, MalformedRequestsAreErrorsNotCrashes) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* what;
  };
  const Case cases[] = {
      {"empty buffer", Bytes{}, "unknown version at byte 0"},
      {"the first format", Bytes{1, 1, 0}, "unknown version at byte 1"},
      {"no stream count", Bytes{wire::version}, "missing stream count at byte 1"},
      {"trailing bytes", Request(0).u8(0).bytes(), "trailing bytes at byte 2"},
      {"unterminated", Request(1).ident("a").bytes(), "unterminated stream at byte 8"},
      {"a group's content missing", Request(1).group(Delimiter::Brace).end().bytes(),
       "unterminated stream at byte 5"},
      {"a stream missing", Request(2).end().bytes(), "unterminated stream at byte 3"},
      {"bad delimiter", Request(1).u8(wire::kGroup).u8(9).bytes(), "bad delimiter at byte 4"},
      {"truncated text", Request(1).u8(wire::kIdent).u32(100).u8('a').bytes(),
       "bad text at byte 7"},
      {"empty identifier", Request(1).ident("").end().bytes(), "bad text at byte 7"},
      {"empty literal", Request(1).literal("").end().bytes(), "bad text at byte 7"},
      {"bad punctuation", Request(1).u8(wire::kPunctAlone).u8('a').end().bytes(),
       "bad punctuation at byte 4"},
      {"unknown record", Request(1).u8(42).bytes(), "unknown record at byte 3"},
      {"REUSE in a request", Request(1).u8(wire::kReuse).u32(0).u32(1).end().bytes(),
       "unknown record at byte 3"},
      {"TEXT in a request", Request(1).u8(wire::kText).end().bytes(), "unknown record at byte 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = wire::decode_request(c.bytes.data(), c.bytes.size());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(),
              String("internal error in moorage: malformed token buffer: ") + c.what);
    EXPECT_EQ(result.error().kind(), Error::Kind::Input);
    EXPECT_EQ(result.error().messages().size(), 1u);
    EXPECT_EQ(result.error().messages().front().start, call_site);
    EXPECT_EQ(result.error().messages().front().end, call_site);
  }
}

TEST(WireResponse, InputTreesHandedBackInARowAreOneReuse) {
  const Request request = sample_request();  // the trees borrow its text
  auto streams = decode(request);
  ASSERT_TRUE(streams);
  const TokenStream& first = (*streams)[0];
  const TokenStream& second = (*streams)[1];
  const TokenStream& inside = first[1].stream();
  struct Case {
    const char* name;
    TokenStream out;
    Vec<String> records;
  };
  const Case cases[] = {
      {"a whole stream", first, {"reuse 0 4", "end"}},
      {"a group stands for its content", TokenStream{first[1]}, {"reuse 1 1", "end"}},
      {"across streams: numbers are all that count",
       TokenStream{first[3], second[0], second[1]},
       {"reuse 3 3", "end"}},
      {"the content of a group", inside, {"reuse 6 3", "end"}},
      {"out of order", TokenStream{first[3], first[0]}, {"reuse 3 1", "reuse 0 1", "end"}},
      {"the same tree twice", TokenStream{first[0], first[0]}, {"reuse 0 1", "reuse 0 1", "end"}},
      {"a gap", TokenStream{first[0], first[2]}, {"reuse 0 1", "reuse 2 1", "end"}},
      {"a new tree between",
       TokenStream{first[0], TokenTree::ident("g", 3), first[1]},
       {"reuse 0 1", "ident g @3", "reuse 1 1", "end"}},
      // A copy with another span is a new tree.
      {"respanned",
       TokenStream{first[0], first[1].with_span(6)},
       {"reuse 0 1", "group 0 @6", "reuse 6 3", "end", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines(read_response(wire::encode_response(c.out))), lines(c.records));
  }
}

TEST(WireResponse, AGroupRebuiltAroundTheSameTreesReusesItsContent) {
  // A group made anew around the very same content is a new group whose
  // content is still made of input trees.
  const Request request = sample_request();  // the trees borrow its text
  auto streams = decode(request);
  ASSERT_TRUE(streams);
  const TokenTree& braces = (*streams)[1][0];
  const TokenStream out{TokenTree::group(Delimiter::Brace, braces.stream(), braces.span())};
  EXPECT_TRUE(braces.stream().same_input_trees(out[0].stream()));
  EXPECT_RECORDS(read_response(wire::encode_response(out)), "group 1 @7", "reuse 9 1", "end",
                 "end");
}

TEST(WireResponse, AJointInputTreeComesBackAloneBeforeAStranger) {
  // `- >` and `< -` as the compiler lexes them: the first of each joint.
  const Request request =
      Request(1).punct('-', true).punct('>').punct('<', true).punct('-').end();  // the trees borrow
                                                                                 // its text
  auto streams = decode(request);
  ASSERT_TRUE(streams);
  const TokenStream& in = (*streams)[0];
  const TokenTree made = TokenTree::punct('<', Spacing::Alone, call_site);
  // Before the tree it was joint with, it is reused; before anything else
  // it comes back alone at its span, at the end of a stream as it is.
  const TokenStream out{in[0], in[1], in[2], made, in[0], in[3], in[2]};
  EXPECT_RECORDS(read_response(wire::encode_response(out)), "reuse 0 2", "punct < @3", "text <",
                 "punct - @1", "reuse 3 1", "reuse 2 1", "end");
}

TEST(WireResponse, RunsOfNewCallSiteTreesTravelAsText) {
  const Request request = Request(1).ident("x").end();  // the trees borrow its text
  auto streams = decode(request);
  ASSERT_TRUE(streams);
  const TokenTree& reused = (*streams)[0][0];
  const TokenTree alone_colon = TokenTree::punct(':', Spacing::Alone, call_site);
  const TokenTree joint_colon = TokenTree::punct(':', Spacing::Joint, call_site);
  const TokenTree at_call_site = TokenTree::ident("h", call_site);
  const TokenStream out{
      // Text runs and new trees at the call site make one run; `a::b c (d)`
      // is text, but not the joint `:` that ends it.
      TokenTree::text_run(Text::borrowed("impl")), TokenTree::ident("a", call_site), joint_colon,
      alone_colon, TokenTree::ident("b", call_site),
      TokenTree::group(Delimiter::Parenthesis, TokenStream{TokenTree::ident("d", call_site)},
                       call_site),
      joint_colon, reused,
      // A tree with a span of its own breaks runs, and so do groups around
      // input trees, groups with spans of their own and invisible groups,
      // whose content may still be text.
      TokenTree::ident("e", 1), TokenTree::group(Delimiter::Brace, TokenStream{reused}, call_site),
      TokenTree::group(Delimiter::Bracket, TokenStream{at_call_site, at_call_site}, 2),
      TokenTree::group(Delimiter::None, TokenStream{at_call_site}, call_site),
      // A text run alone is a run too.
      TokenTree::text_run(Text::borrowed("{ y }"))};
  const Bytes bytes = wire::encode_response(out);
  EXPECT_RECORDS(read_response(bytes), "text impl a::b(d)", "punct : joint @0", "reuse 0 1",
                 "ident e @1", "group 1 @0", "reuse 0 1", "end", "group 2 @2", "text h h", "end",
                 "group 3 @0", "text h", "end", "text {y}", "end");
  // The table itself: the runs in brackets, one after another, in order.
  const Str table = "[impl a::b(d)][h h][h][{ y }]";
  ASSERT_GT(bytes.size(), 9 + table.size());
  EXPECT_EQ(bytes[1], 4u);  // texts, a little-endian u32
  EXPECT_EQ(Str(reinterpret_cast<const char*>(bytes.data() + 9), table.size()), table);
}

TEST(WireResponse, TheMixedSiteFlagPassesThrough) {
  const SpanId mixed = resolved_at_mixed_site(6);
  const SpanId mixed_call_site = resolved_at_mixed_site(call_site);
  const TokenStream out{TokenTree::ident("x", mixed), TokenTree::literal("1", mixed),
                        TokenTree::punct(':', Spacing::Joint, mixed),
                        TokenTree::group(Delimiter::Parenthesis, {}, mixed),
                        // The call site asked for at the mixed site is not the call site: no
                        // text.
                        TokenTree::punct(';', Spacing::Alone, mixed_call_site)};
  EXPECT_RECORDS(read_response(wire::encode_response(out)), "ident x @6m", "literal 1 @6m",
                 "punct : joint @6m", "group 0 @6m", "end", "punct ; @0m", "end");
}

TEST(WireResponse, DeepStreamsAreWrittenWithoutRecursion) {
  TokenStream stream{TokenTree::ident("x", 1)};
  for (int i = 0; i < 20000; ++i)
    stream = TokenStream{TokenTree::group(Delimiter::Bracket, stream, 1)};
  const Vec<String> records = read_response(wire::encode_response(stream));
  ASSERT_EQ(records.size(), 2 * 20000 + 2);
  EXPECT_EQ(records[0], "group 2 @1");
  EXPECT_EQ(records[20000], "ident x @1");
  EXPECT_EQ(records.back(), "end");
}

// ---- the entry -------------------------------------------------------------------

struct Answer {
  std::int32_t status;
  Vec<String> records;
};

// One call of the C entry, its response read and given back.
Answer expand(std::uint32_t entry, const Bytes& request) {
  MoorageBuffer response{};
  Answer answer{moorage_expand(entry, request.data(), request.size(), &response), {}};
  if (answer.status == 0) {
    EXPECT_NE(response.data, nullptr);
    answer.records = read_response(response.data, response.len);
  } else {
    EXPECT_EQ(response.data, nullptr);
    EXPECT_EQ(response.len, 0u);
  }
  moorage_free(response.data, response.len);
  return answer;
}

// The records of one compile error, `::core::compile_error!{"message"}`,
// every token at `span` asked for at the mixed site, which names the core
// library wherever the macro stands; an internal error stands at the call
// site.
Vec<String> error_records(Str message, SpanId span = call_site) {
  String at(" @");
  at.append_number(span);
  at += "m";
  Vec<String> records;
  for (const char* record : {"punct : joint", "punct :", "ident core", "punct : joint",
                             "punct :", "ident compile_error", "punct !", "group 1"}) {
    records.push_back(String(record) + at);
  }
  records.push_back(String("literal \"") + message + "\"" + at);
  records.push_back("end");
  records.push_back("end");
  return records;
}

TEST(Entry, EveryFailureIsACompileErrorAtTheCallSite) {
  // `struct S {}` for the derive; no arguments and the same item for the
  // attribute.
  const Bytes one_stream = request_for({"struct S {}"});
  const Bytes two_streams = request_for({"", "struct S {}"});
  Request deep(1);
  for (std::size_t i = 0; i <= max_nesting; ++i)
    deep.group(Delimiter::Parenthesis).end();
  deep.end();
  struct Case {
    const char* name;
    std::uint32_t entry;
    Bytes request;
    const char* message;
  };
  const Case cases[] = {
      {"an unknown entry", 3, one_stream, "internal error in moorage: unknown entry"},
      {"a derive with two streams", kMoorageEntryDerive, two_streams,
       "internal error in moorage: wrong number of token streams"},
      {"an attribute with one stream", kMoorageEntryMoorage, one_stream,
       "internal error in moorage: wrong number of token streams"},
      {"a drop hook with one stream", kMoorageEntryPinnedDrop, one_stream,
       "internal error in moorage: wrong number of token streams"},
      {"a malformed request", kMoorageEntryMoorage, Bytes{wire::version, 1, 42},
       "internal error in moorage: malformed token buffer: unknown record at byte 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer answer = expand(c.entry, c.request);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(lines(answer.records), lines(error_records(c.message)));
  }
  // Input the compiler does take but the core does not is the user's
  // error, not an internal one: at the group one too deep.
  const Answer deep_answer = expand(kMoorageEntryDerive, deep.bytes());
  EXPECT_EQ(lines(deep_answer.records),
            lines(error_records("moorage cannot read code nested more than 512 levels deep",
                                SpanId{3 * max_nesting + 1})));
}

TEST(Entry, AnInternalFaultIsACompileErrorAtTheCallSite) {
  // No input reaches a fault (the fuzzers look for one), so the tests' build
  // has an entry that raises one.
  const Answer answer = expand(kMoorageEntryFaultForTests, request_for({"", "struct S;"}));
  EXPECT_EQ(answer.status, 0);
  EXPECT_EQ(lines(answer.records),
            lines(error_records("internal error in moorage: a fault the tests asked for")));
}

TEST(Entry, WithoutAResponseToFillThereIsNothingToAnswer) {
  const Bytes request = Request(1).end().bytes();
  EXPECT_EQ(moorage_expand(kMoorageEntryDerive, request.data(), request.size(), nullptr), 1);
  moorage_free(nullptr, 0);
}

TEST(Entry, HandsTheItemBackAsReusedTrees) {
  const Answer answer = expand(kMoorageEntryMoorage, request_for({"", "struct S {}"}));
  ASSERT_EQ(answer.status, 0);
  // The attributes the front end adds are new text; the item is the
  // compiler's own, one REUSE for all of it.
  EXPECT_RECORDS(answer.records,
                 "text #[derive(::moorage::__private::__MoorageInternalDerive)] "
                 "#[pin(__private())]",
                 "reuse 0 3", "end");
}

}  // namespace
}  // namespace moorage::token

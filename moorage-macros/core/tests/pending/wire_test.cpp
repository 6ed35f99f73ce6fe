// The wire codec, from the bridge's side: requests are written here the way
// the Rust bridge writes them, responses read back the way it reads them.

#include "token/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/entry.h"

namespace moorage::token {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a request record by record, as bridge.rs does.
class Request {
 public:
  explicit Request(std::uint8_t streams) : bytes_{wire::version, streams} {}
  Request& group(Delimiter d) { return u8(wire::kGroup).u8(static_cast<std::uint8_t>(d)); }
  Request& end() { return u8(wire::kEnd); }
  Request& ident(std::string_view text) { return u8(wire::kIdent).text(text); }
  Request& literal(std::string_view text) { return u8(wire::kLiteral).text(text); }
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
  Request& text(std::string_view t) {
    u32(static_cast<std::uint32_t>(t.size()));
    bytes_.insert(bytes_.end(), t.begin(), t.end());
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

Result<std::vector<TokenStream>> decode(const Request& request) {
  return wire::decode_request(request.bytes().data(), request.bytes().size());
}

// Reads a response into a readable line per record, as bridge.rs would
// build trees from it: "reuse 3", "ident foo @5", "group { @0", "end".
std::vector<std::string> read_response(const Bytes& bytes) {
  std::vector<std::string> out;
  std::size_t pos = 1;
  auto u32 = [&] {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(bytes.at(pos++)) << (8 * i);
    return v;
  };
  auto text = [&] {
    const std::uint32_t n = u32();
    std::string t(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                  bytes.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
    return t;
  };
  EXPECT_EQ(bytes.at(0), wire::version);
  while (pos < bytes.size()) {
    switch (bytes.at(pos++)) {
      case wire::kEnd:
        out.push_back("end");
        break;
      case wire::kReuse:
        out.push_back("reuse " + std::to_string(u32()));
        break;
      case wire::kText:
        out.push_back("text " + text());
        break;
      case wire::kGroup: {
        const int d = bytes.at(pos++);
        out.push_back("group " + std::to_string(d) + " @" + std::to_string(u32()));
        break;
      }
      case wire::kIdent: {
        const std::uint32_t span = u32();
        out.push_back("ident " + text() + " @" + std::to_string(span));
        break;
      }
      case wire::kLiteral: {
        const std::uint32_t span = u32();
        out.push_back("literal " + text() + " @" + std::to_string(span));
        break;
      }
      case wire::kPunctAlone:
      case wire::kPunctJoint: {
        const bool joint = bytes.at(pos - 1) == wire::kPunctJoint;
        const char c = static_cast<char>(bytes.at(pos++));
        out.push_back(std::string("punct ") + c + (joint ? " joint" : "") + " @" +
                      std::to_string(u32()));
        break;
      }
      default:
        ADD_FAILURE() << "unknown record";
        return out;
    }
  }
  return out;
}

// `f ( x , [ ] ) 'a` in the first stream, `{ 1 }` and an empty None group in
// the second: every kind of tree, every delimiter, empty groups.
Request sample_request() {
  Request r(2);
  r.ident("f").group(Delimiter::Parenthesis).ident("r#x").punct(',').group(Delimiter::Bracket);
  r.end().end().punct('\'', true).ident("a").end();
  r.group(Delimiter::Brace).literal("1").end().group(Delimiter::None).end().end();
  return r;
}

TEST(WireRequest, NumbersTreesDepthFirstAndSpansByKind) {
  const Request request = sample_request();  // the trees borrow its text
  auto streams = decode(request);
  ASSERT_TRUE(streams) << streams.error().text();
  ASSERT_EQ(streams->size(), 2u);
  const TokenStream& first = (*streams)[0];
  ASSERT_EQ(first.size(), 4u);

  // Tree numbers (origin - 1): f=0 (=1 x=2 ,=3 [=4 '=5 a=6 {=7 1=8 none=9.
  // Spans: a leaf takes one id, a group three (span, open, close).
  const TokenTree& f = first[0];
  EXPECT_TRUE(f.is_ident("f"));
  EXPECT_EQ(f.origin(), 1u);
  EXPECT_EQ(f.span(), 1u);

  const TokenTree& parens = first[1];
  ASSERT_TRUE(parens.is_group(Delimiter::Parenthesis));
  EXPECT_EQ(parens.origin(), 2u);
  EXPECT_EQ(parens.span(), 2u);
  EXPECT_EQ(parens.span_open(), 3u);
  EXPECT_EQ(parens.span_close(), 4u);
  ASSERT_EQ(parens.stream().size(), 3u);
  EXPECT_TRUE(parens.stream()[0].is_raw());
  EXPECT_EQ(parens.stream()[0].unraw(), "x");
  EXPECT_EQ(parens.stream()[0].span(), 5u);
  EXPECT_EQ(parens.stream()[2].origin(), 5u);
  EXPECT_TRUE(parens.stream()[2].stream().empty());
  EXPECT_EQ(parens.stream()[2].span_close(), 9u);

  EXPECT_EQ(first[2].spacing(), Spacing::Joint);
  EXPECT_EQ(first[2].span(), 10u);
  EXPECT_EQ(first[3].origin(), 7u);

  const TokenStream& second = (*streams)[1];
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].origin(), 8u);
  EXPECT_EQ(second[0].stream()[0].text(), "1");
  EXPECT_EQ(second[0].stream()[0].span(), 15u);
  EXPECT_TRUE(second[1].is_group(Delimiter::None));
  EXPECT_TRUE(second[1].stream().empty());
  EXPECT_EQ(second[1].origin(), 10u);
}

TEST(WireResponse, HandsBackUntouchedTreesAndWritesNewOnes) {
  const Request request = sample_request();  // the trees borrow its text
  auto streams = decode(request);
  ASSERT_TRUE(streams);
  const TokenStream& first = (*streams)[0];
  const TokenTree& parens = first[1];

  TokenStream rebuilt_content = parens.stream();
  rebuilt_content.push_back(TokenTree::literal("\"s\"", 0));
  TokenStream out;
  out.push_back(first[0]);               // untouched ident
  out.push_back(parens);                 // untouched group
  out.push_back(first[0].with_span(3));  // respanned: new tree
  out.push_back(TokenTree::group(parens.delimiter(), rebuilt_content, parens.span()));
  out.push_back(TokenTree::group(Delimiter::None, {}, 0));  // empty, None
  out.push_back(TokenTree::punct('-', Spacing::Joint, 7));

  const std::vector<std::string> expected = {
      "reuse 0", "reuse 1",          "ident f @3", "group 0 @2", "reuse 2", "reuse 3",
      "reuse 4", "literal \"s\" @0", "end",        "group 3 @0", "end",     "punct - joint @7",
      "end",
  };
  EXPECT_EQ(read_response(wire::encode_response(out)), expected);
}

TEST(WireResponse, RebuildingAGroupWithTheSameTreesReusesNothingButTheTrees) {
  // A group made anew around the very same content is a new group whose
  // content is still made of input trees.
  const Request request = sample_request();  // the trees borrow its text
  auto streams = decode(request);
  ASSERT_TRUE(streams);
  const TokenTree& braces = (*streams)[1][0];
  TokenStream out{TokenTree::group(Delimiter::Brace, braces.stream(), braces.span())};
  EXPECT_TRUE(braces.stream().same_input_trees(out[0].stream()));
  const std::vector<std::string> expected = {"group 1 @12", "reuse 8", "end", "end"};
  EXPECT_EQ(read_response(wire::encode_response(out)), expected);
}

TEST(WireRequest, MalformedBuffersAreErrorsNotCrashes) {
  struct Case {
    const char* name;
    Request request;
    const char* fragment;
  };
  Request deep(1);
  for (std::size_t i = 0; i <= wire::max_depth; ++i)
    deep.group(Delimiter::Parenthesis);
  const Case cases[] = {
      {"empty", Request(0).u8(0).u8(0), "trailing bytes"},
      {"unterminated", Request(1).ident("a"), "unterminated stream"},
      {"unclosed group", Request(1).group(Delimiter::Brace).end(), "unterminated stream"},
      {"bad delimiter", Request(1).u8(wire::kGroup).u8(9), "bad delimiter"},
      {"truncated text", Request(1).u8(wire::kIdent).u32(100).u8('a'), "bad text"},
      {"empty ident", Request(1).ident("").end(), "bad text"},
      {"bad punct", Request(1).u8(wire::kPunctAlone).u8('a').end(), "bad punctuation"},
      {"unknown record", Request(1).u8(42), "unknown record"},
      {"reuse in a request", Request(1).u8(wire::kReuse).u32(0).end(), "unknown record"},
      {"missing stream", Request(2).end(), "unterminated stream"},
      {"too deep", deep, "nested more than 256 groups deep"},
  };
  for (const Case& c : cases) {
    auto result = decode(c.request);
    ASSERT_FALSE(result) << c.name;
    EXPECT_NE(result.error().text().find(c.fragment), std::string::npos)
        << c.name << ": " << result.error().text();
    EXPECT_EQ(result.error().messages()[0].start, call_site) << c.name;
  }
  // A wrong version byte is refused before anything else is read.
  Bytes wrong_version = sample_request().bytes();
  wrong_version[0] = 99;
  auto result = wire::decode_request(wrong_version.data(), wrong_version.size());
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().text().find("unknown version"), std::string::npos);
}

TEST(WireResponse, RunsOfNewCallSiteTreesTravelAsText) {
  auto streams = decode(Request(1).ident("x").end());
  ASSERT_TRUE(streams);
  const TokenTree& reused = (*streams)[0][0];
  const TokenTree alone_colon = TokenTree::punct(':', Spacing::Alone, call_site);
  const TokenTree joint_colon = TokenTree::punct(':', Spacing::Joint, call_site);
  const TokenStream out{
      // a::b c (d): text, but not the joint `:` that ends the run.
      TokenTree::ident("a", call_site), joint_colon, alone_colon, TokenTree::ident("b", call_site),
      TokenTree::ident("c", call_site),
      TokenTree::group(Delimiter::Parenthesis, TokenStream{TokenTree::ident("d", call_site)},
                       call_site),
      joint_colon, reused,
      // A tree with a span of its own, and groups around input trees or
      // invisible ones, break runs; two trees are not worth one.
      TokenTree::ident("e", 1), TokenTree::group(Delimiter::Brace, TokenStream{reused}, call_site),
      TokenTree::group(Delimiter::None, TokenStream{TokenTree::ident("f", call_site)}, call_site),
      TokenTree::ident("g", call_site), TokenTree::ident("h", call_site)};
  const std::vector<std::string> expected = {
      "text a::b c(d)", "punct : joint @0", "reuse 0", "ident e @1", "group 1 @0", "reuse 0", "end",
      "group 3 @0",     "ident f @0",       "end",     "ident g @0", "ident h @0", "end",
  };
  EXPECT_EQ(read_response(wire::encode_response(out)), expected);
}

TEST(Entry, AMalformedRequestIsAnsweredWithACompileErrorAtTheCallSite) {
  const Bytes garbage = {wire::version, 1, 42};
  MoorageBuffer response{};
  ASSERT_EQ(moorage_expand(kMoorageEntryMoorage, garbage.data(), garbage.size(), &response), 0);
  const std::vector<std::string> records =
      read_response(Bytes(response.data, response.data + response.len));
  moorage_free(response.data, response.len);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].rfind("text ::core::compile_error! {\"internal error in moorage: "
                             "malformed token buffer",
                             0),
            0u)
      << records[0];
}

TEST(Entry, HandsTheItemBackAsReusedTrees) {
  Request r(2);
  r.end();                                                           // no arguments
  r.ident("struct").ident("S").group(Delimiter::Brace).end().end();  // struct S {}
  MoorageBuffer response{};
  ASSERT_EQ(moorage_expand(kMoorageEntryMoorage, r.bytes().data(), r.bytes().size(), &response), 0);
  const std::vector<std::string> records =
      read_response(Bytes(response.data, response.data + response.len));
  moorage_free(response.data, response.len);
  // The two attributes the front end adds are new text; the item is the
  // compiler's own.
  const std::vector<std::string> expected = {
      "text #[derive(::moorage::__private::__MoorageInternalDerive)] #[pin(__private())]",
      "reuse 0", "reuse 1", "reuse 2", "end"};
  EXPECT_EQ(records, expected);
}

}  // namespace
}  // namespace moorage::token

// moorage-fuzz-selftest: the oracles themselves, held to answers known to be
// bad. An oracle that accepts everything would let every fuzz run pass, so
// scripts/fuzz runs this first.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support.h"
#include "token/error.h"
#include "token/lexer.h"
#include "token/wire.h"

namespace {

using moorage::fuzz::RequestShape;
using moorage::token::Delimiter;
using moorage::token::Spacing;
using moorage::token::TokenStream;
using moorage::token::TokenTree;

int failures = 0;

void check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "selftest: %s\n", what.c_str());
  ++failures;
}

// Response bytes, written the way wire.h lays them out.
struct Response {
  std::vector<std::uint8_t> bytes{1};

  Response& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Response& u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    return *this;
  }
  Response& text(std::string_view t) {
    u32(static_cast<std::uint32_t>(t.size()));
    bytes.insert(bytes.end(), t.begin(), t.end());
    return *this;
  }
  Response& ident(std::string_view t, std::uint32_t span = 0) { return u8(2).u32(span).text(t); }
  Response& literal(std::string_view t, std::uint32_t span = 0) { return u8(5).u32(span).text(t); }
  Response& punct(char c, bool joint = false, std::uint32_t span = 0) {
    return u8(joint ? 4 : 3).u8(static_cast<std::uint8_t>(c)).u32(span);
  }
  Response& group(std::uint8_t delimiter, std::uint32_t span = 0) {
    return u8(1).u8(delimiter).u32(span);
  }
  Response& reuse(std::uint32_t tree) { return u8(6).u32(tree); }
  Response& run(std::string_view t) { return u8(7).text(t); }
  Response& end() { return u8(0); }
};

std::string validate(const Response& r, const RequestShape& shape) {
  return moorage::fuzz::validate_response(r.bytes.data(), r.bytes.size(), shape, true);
}

void accepts(const Response& r, const RequestShape& shape, const char* what) {
  const std::string problem = validate(r, shape);
  check(problem.empty(), std::string("rejects ") + what + ": " + problem);
}

void rejects(const Response& r, const RequestShape& shape, const char* what) {
  check(!validate(r, shape).empty(), std::string("accepts ") + what);
}

TokenStream lex_text(std::string_view text, moorage::token::SourceMap& spans) {
  auto lexed = moorage::token::lex(text, spans);
  check(lexed.ok(), "cannot lex a test text");
  return lexed.ok() ? *lexed : TokenStream{};
}

void validator() {
  // `a (b)`: trees a, (b), b; spans 0 (call site), 1 (a), 2..4 (the group), 5 (b).
  moorage::token::SourceMap spans;
  const TokenStream item = lex_text("a (b)", spans);
  const std::vector<std::uint8_t> request = moorage::fuzz::encode_request({{}, item});
  const RequestShape shape = moorage::fuzz::scan_request(request.data(), request.size());
  check(shape.well_formed && shape.plausible && shape.streams == 2 && shape.trees == 3 &&
            shape.spans == 6,
        "the shape of a request");

  accepts(Response().end(), shape, "an empty stream");
  accepts(Response().ident("a", 5).ident("r#type").ident("_").ident("ñ").end(), shape,
          "identifiers");
  accepts(Response().ident("a", 0x8000'0005u).end(), shape, "a span at the mixed site");
  accepts(Response().literal("-1").literal("1.0").literal("'a'").literal("b\"x\"").end(), shape,
          "literals");
  accepts(Response().group(3, 4).reuse(2).punct('\'', true).ident("a").end().end(), shape,
          "an invisible group");
  accepts(Response().run("fn f() -> u8 { 1 }").end(), shape, "text");

  rejects(Response().u8(1).end(), shape, "an unknown record");
  rejects(Response(), shape, "a response without END");
  rejects(Response().end().u8(0), shape, "trailing bytes");
  rejects(Response().group(0).end(), shape, "an unclosed group");
  rejects(Response().group(4).end().end(), shape, "a bad delimiter");
  rejects(Response().ident("a", 6).end(), shape, "a span beyond the request");
  rejects(Response().ident("a", 0x8000'0006u).end(), shape, "a mixed-site span beyond it");
  rejects(Response().reuse(3).end(), shape, "a tree beyond the request");
  for (const char* bad : {"1a", "a b", "r#self", "r#_", "", "'a", "a::b", "r#"}) {
    rejects(Response().ident(bad).end(), shape, bad);
  }
  for (const char* bad : {"abc", "1 ", " 1", "-x", "- 1", "\"open", "true", "1 2"}) {
    rejects(Response().literal(bad).end(), shape, bad);
  }
  rejects(Response().punct('a').end(), shape, "a letter as punctuation");
  rejects(Response().run("\"open").end(), shape, "text that does not lex");
  rejects(Response().run("a\xff").end(), shape, "text that is not UTF-8");

  Response version;
  version.bytes[0] = 2;
  rejects(version.end(), shape, "another version");

  // A request that is no request names nothing.
  const RequestShape none;
  rejects(Response().ident("a", 1).end(), none, "a span of a malformed request");
  rejects(Response().reuse(0).end(), none, "a tree of a malformed request");
}

void comparison() {
  const std::vector<TokenTree> inputs{TokenTree::ident("a", 1).with_origin(1)};
  // A run of text ending in a joint `+` before a `=` of its own span: the
  // compiler would see `+` alone.
  const TokenStream made{
      TokenTree::ident("x", 0),
      TokenTree::ident("y", 0),
      TokenTree::punct('+', Spacing::Joint, 0),
      TokenTree::punct('=', Spacing::Alone, 1),
  };
  const Response lossy = Response().run("x y +").punct('=', false, 1).end();
  check(validate(lossy, RequestShape{true, 2, 1, 2, true}).empty(), "the lossy response is valid");
  const TokenStream received =
      moorage::fuzz::decode_response(lossy.bytes.data(), lossy.bytes.size(), inputs);
  check(!moorage::fuzz::compare_output(made, received, inputs).empty(),
        "a joint punctuation character lost at the end of a text run");
  check(moorage::fuzz::compare_output(received, received, inputs).empty(),
        "a stream differs from itself");

  // A tree that says it is input tree 0 but is not.
  const TokenStream changed{TokenTree::ident("b", 1).with_origin(1)};
  check(!moorage::fuzz::compare_output(changed, TokenStream{inputs[0]}, inputs).empty(),
        "a changed tree handed back as the input tree");

  // The encoder's own output for the same trees comes back as made.
  const std::vector<std::uint8_t> bytes = moorage::token::wire::encode_response(made);
  check(moorage::fuzz::compare_output(
            made, moorage::fuzz::decode_response(bytes.data(), bytes.size(), inputs), inputs)
            .empty(),
        "the encoder's answer differs from what it encodes");
}

void internal_errors() {
  const TokenStream fault =
      moorage::token::Error::at(0, "internal error in moorage: oops").to_compile_error();
  check(moorage::fuzz::has_internal_error(fault), "an internal error goes unnoticed");
  const TokenStream user = moorage::token::Error::at(0, "expected `struct`").to_compile_error();
  check(!moorage::fuzz::has_internal_error(user), "a user error counts as internal");
}

void compiler_calls() {
  moorage::token::SourceMap spans;
  const TokenStream fragments =
      moorage::fuzz::with_fragments(lex_text("$(a b) $ (c)", spans), spans);
  check(fragments.size() == 3 && fragments[0].is_group(Delimiter::None) &&
            fragments[0].stream().size() == 2 && fragments[1].is_punct('$'),
        "fragments");

  TokenStream item = lex_text("#[doc = \"x\"] #[path::moorage(project = P)] struct S;", spans);
  TokenStream args;
  check(
      moorage::fuzz::take_attribute(item, "moorage", args) && args.size() == 3 && item.size() == 5,
      "the attribute's arguments");

  TokenStream derived;
  const TokenStream attached = lex_text(
      "#[derive(::moorage::__private::__MoorageInternalDerive)] #[pin(__private())] struct S;",
      spans);
  check(moorage::fuzz::derive_input(attached, derived) && derived.size() == 5 &&
            derived[1].stream().front().is_ident("pin"),
        "the derive's input");
  check(!moorage::fuzz::derive_input(lex_text("struct S;", spans), derived),
        "a derive without one");
}

}  // namespace

int main() {
  validator();
  comparison();
  internal_errors();
  compiler_calls();
  if (failures != 0) {
    std::fprintf(stderr, "selftest: %d failures\n", failures);
    return 1;
  }
  std::printf("fuzz oracles: selftest passed\n");
  return 0;
}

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
using moorage::fuzz::to_str;
using moorage::token::Delimiter;
using moorage::token::Spacing;
using moorage::token::Text;
using moorage::token::TokenStream;
using moorage::token::TokenTree;

// Counts failed checks across all the test functions; main turns a count other than zero into exit
// status 1.
int failures = 0;

// Reports a failure and carries on, so one run lists every broken expectation. Callers must
// therefore guard what would be unusable after a failed check, as requests() does before it reads
// the decoded value.
void check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "selftest: %s\n", what.c_str());
  ++failures;
}

// A response written the way wire.h lays it out: the version, the text
// table, then the records. `run` appends a run to the table and its TEXT
// record; `table` and `text_record` write either alone, for answers whose
// table and records disagree.
struct Response {
  // The version the tests treat as valid; with_version replaces it for the bad answers.
  std::uint8_t version = 2;
  // The run count as the header will state it. It is kept apart from table_text so that table()
  // can make the two disagree.
  std::uint32_t texts = 0;
  std::string table_text;
  std::vector<std::uint8_t> records;

  Response& u8(std::uint8_t v) {
    records.push_back(v);
    return *this;
  }
  // Lowest byte first: 0x80000005 is written as 05 00 00 80.
  Response& u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
      records.push_back(static_cast<std::uint8_t>(v >> shift));
    return *this;
  }
  // The length is in bytes, not characters, and nothing checks the text, so the bad cases can
  // carry broken UTF-8 or an empty name.
  Response& text(std::string_view t) {
    u32(static_cast<std::uint32_t>(t.size()));
    records.insert(records.end(), t.begin(), t.end());
    return *this;
  }
  // Tag, span, then the counted text: ident("a", 5) writes 2, 5 0 0 0, 1 0 0 0, 'a'. Span 0 is the
  // call site.
  Response& ident(std::string_view t, std::uint32_t span = 0) { return u8(2).u32(span).text(t); }
  Response& literal(std::string_view t, std::uint32_t span = 0) { return u8(5).u32(span).text(t); }
  Response& punct(char c, bool joint = false, std::uint32_t span = 0) {
    return u8(joint ? 4 : 3).u8(static_cast<std::uint8_t>(c)).u32(span);
  }
  // Only opens the group. The records that follow are its content until a matching end(), so a
  // group that comes last needs two: one for itself and one for the stream.
  Response& group(std::uint8_t delimiter, std::uint32_t span = 0) {
    return u8(1).u8(delimiter).u32(span);
  }
  // Names `count` input trees in a row from the zero-based index `first`; reuse(0, 3) covers trees
  // 0, 1 and 2.
  Response& reuse(std::uint32_t first, std::uint32_t count = 1) {
    return u8(6).u32(first).u32(count);
  }
  // Keeps table and records in step: run("a") adds `[a]` to the table, raises the count by one and
  // writes one TEXT record.
  Response& run(std::string_view t) {
    table_text += "[";
    table_text += t;
    table_text += "]";
    ++texts;
    return text_record();
  }
  // The record is a bare tag with no index, so records and runs can be paired only by their order.
  Response& text_record() { return u8(7); }
  // Replaces whatever earlier run() calls put in the table, and writes no record.
  Response& table(std::string_view raw, std::uint32_t count) {
    table_text = raw;
    texts = count;
    return *this;
  }
  Response& end() { return u8(0); }

  // Joins the header and both parts. run("a").end() gives 14 bytes: version 2, count 1 and table
  // length 3 as four bytes each, `[a]`, then the records 7 and 0. The table length is taken from
  // the real text, so it is right even where the count is made wrong.
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out{version};
    for (const std::uint32_t v : {texts, static_cast<std::uint32_t>(table_text.size())}) {
      for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    out.insert(out.end(), table_text.begin(), table_text.end());
    out.insert(out.end(), records.begin(), records.end());
    return out;
  }
};

Response with_version(std::uint8_t version, Response r) {
  r.version = version;
  return r;
}

// Returns the validator's complaint, or an empty string when it accepts the answer.
std::string validate(const std::vector<std::uint8_t>& bytes, const RequestShape& shape) {
  return moorage::fuzz::validate_response(bytes.data(), bytes.size(), shape, true);
}

std::string validate(const Response& r, const RequestShape& shape) {
  return validate(r.bytes(), shape);
}

// A text that does not lex counts as a failure and yields an empty stream, so the caller can go on
// without a check of its own.
TokenStream lex_text(std::string_view text, moorage::token::SourceMap& spans) {
  auto lexed = moorage::token::lex(to_str(text), spans);
  check(lexed.ok(), "cannot lex a test text");
  return lexed.ok() ? *lexed : TokenStream{};
}

TokenTree run_tree(const char* text) {
  return TokenTree::text_run(Text::borrowed(text));
}

// Holds three readers and writers of a request to one numbering: the encoder's exact bytes, the
// shape scan_request derives from them, and the origins and spans the core's decoder assigns.
// Hand-written requests then test the scan on bad input.
void requests() {
  // `a (b) c`, numbered breadth first: trees a, (b), c, then b; spans 1 (a),
  // 2..4 (the group), 5 (c), 6 (b).
  moorage::token::SourceMap spans;
  const TokenStream item = lex_text("a (b) c", spans);
  // The first stream is the attribute's arguments, empty here, and the second is the item.
  const std::vector<std::uint8_t> request = moorage::fuzz::encode_request({{}, item});
  // Spans are not written, so both sides must derive them from the order of the trees. A group
  // writes only its tag and delimiter; its content follows after the stream that holds it has
  // ended, which is why `c` comes before `b`.
  const std::vector<std::uint8_t> expected{
      2, 2,                      // version, two streams
      0,                         // the arguments: empty
      2, 1, 0, 0, 0, 'a', 1, 0,  // a, the group
      2, 1, 0, 0, 0, 'c', 0,     // c, end of the item
      2, 1, 0, 0, 0, 'b', 0,     // the group's content
  };
  check(request == expected, "the request is not written breadth first as the bridge writes it");

  const RequestShape shape = moorage::fuzz::scan_request(request.data(), request.size());
  // Only the two outer streams count as streams, not the group's content. Spans number seven
  // because the call site, 0, is counted along with 1 to 6.
  check(shape.well_formed && shape.plausible && shape.streams == 2 && shape.trees == 4 &&
            shape.spans == 7,
        "the shape of a request");

  // The numbering here is the core's: input tree k has origin k + 1, and the
  // leaves' spans follow the same order.
  auto decoded = moorage::token::wire::decode_request(request.data(), request.size());
  check(decoded.ok(), "the core refuses a request the bridge could send");
  // Nothing below can run without a decoded request.
  if (!decoded.ok()) return;
  const std::vector<TokenTree> inputs = moorage::fuzz::input_trees(*decoded);
  const char* texts[] = {"a", "(b)", "c", "b"};
  // The group takes three spans, 2 to 4, and reports the first, so `c` has 5 rather than 3.
  const std::uint32_t leaf_spans[] = {1, 2, 5, 6};
  check(inputs.size() == 4, "the input trees of `a (b) c`");
  // Bounded by both lengths, because a failed count check above does not stop the loop and the
  // expected arrays hold four entries.
  for (std::size_t k = 0; k < inputs.size() && k < 4; ++k) {
    check(inputs[k].origin() == k + 1 && inputs[k].span() == leaf_spans[k] &&
              moorage::fuzz::text_of(inputs[k]) == texts[k],
          "input tree " + std::to_string(k) + " is not numbered as the core numbers it");
  }

  // The two flags separate layout from content: well_formed says the bytes can be walked to their
  // exact end, plausible that the trees found there could come from a compiler.
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool well_formed, plausible;
    const char* what;
  };
  // The bytes are version, stream count, then records. In the invisible group `1, 3, 0, 0`, the
  // first 0 ends the item and the second ends the group's content; the next row has only one 0, so
  // the content is missing. In the last row a length of 9 is claimed with two bytes left.
  const Case cases[] = {
      {{2, 1, 0}, true, true, "an empty stream"},
      {{2, 1, 1, 3, 0, 0}, true, true, "an invisible group"},
      {{2, 1, 1, 0, 0}, false, false, "a group whose content is missing"},
      {{2, 1, 0, 0}, false, false, "a stream more than the count"},
      {{1, 1, 0}, false, false, "version 1"},
      {{2, 1, 1, 4, 0, 0}, true, false, "a bad delimiter"},
      {{2, 1, 3, 'a', 0}, true, false, "a letter as punctuation"},
      {{2, 1, 2, 3, 0, 0, 0, '1', 'a', 'b', 0}, true, false, "`1ab` as an identifier"},
      {{2, 1, 5, 2, 0, 0, 0, 'a', 'b', 0}, true, false, "`ab` as a literal"},
      {{2, 1, 2, 9, 0, 0, 0, 'a', 0}, false, false, "text past the end"},
  };
  for (const Case& c : cases) {
    const RequestShape s = moorage::fuzz::scan_request(c.bytes.data(), c.bytes.size());
    // plausible is compared only for a well-formed request; for the others its value does not
    // matter here.
    check(s.well_formed == c.well_formed && (s.well_formed ? s.plausible == c.plausible : true),
          std::string("the shape of a request: ") + c.what);
  }
}

// Tests validate_response from both sides against one real request: answers it must accept, then
// answers it must reject. The accepting half matters as much, since a validator that refused
// everything would pass the other.
void validator() {
  // `a (b)`: trees a, (b), b; spans 0 (call site), 1 (a), 2..4 (the group), 5 (b).
  moorage::token::SourceMap spans;
  const TokenStream item = lex_text("a (b)", spans);
  const std::vector<std::uint8_t> request = moorage::fuzz::encode_request({{}, item});
  const RequestShape shape = moorage::fuzz::scan_request(request.data(), request.size());
  // These counts set the limits used below: REUSE may name trees 0 to 2, and spans run from 0 to
  // 5.
  check(shape.well_formed && shape.plausible && shape.streams == 2 && shape.trees == 3 &&
            shape.spans == 6,
        "the shape of a request");

  struct Case {
    Response response;
    const char* what;
  };
  // Several rows sit right on a limit. Span 5 is the last one, with or without the high bit that
  // marks the mixed site, and an empty REUSE may start at 3, one past the last tree. The ranges 2
  // then 0 do not follow on from each other, so they may stay two records.
  const Case good[] = {
      {Response().end(), "an empty stream"},
      {Response().ident("a", 5).ident("r#type").ident("_").ident("ñ").end(), "identifiers"},
      {Response().ident("a", 0x8000'0005u).end(), "a span at the mixed site"},
      {Response().literal("-1").literal("1.0").literal("'a'").literal("b\"x\"").end(), "literals"},
      {Response().group(3, 4).reuse(2).punct('\'', true).ident("a").end().end(),
       "an invisible group"},
      {Response().reuse(0, 3).end(), "every input tree in one REUSE"},
      {Response().reuse(2).reuse(0).end(), "REUSE ranges out of order"},
      {Response().reuse(0).punct(',').reuse(1).end(), "REUSE ranges apart"},
      {Response().reuse(3, 0).end(), "an empty REUSE range at the end"},
      {Response().run("fn f() -> u8 { 1 }").end(), "a run"},
      {Response().run("a").group(1, 2).run("b ::").reuse(1).end().run("").end(),
       "runs in and around a group, an empty one too"},
  };
  for (const Case& c : good) {
    const std::string problem = validate(c.response, shape);
    check(problem.empty(), std::string("rejects ") + c.what + ": " + problem);
  }

  // Many rows are one step past a row accepted above: span 6 instead of 5, or a REUSE of 2 trees
  // from 2, which would end at 4. The range from 0xFFFFFFFF with count 2 would end at 1 in 32-bit
  // arithmetic and look in bounds. Ranges 0 and 1 to 2 do follow on, so they have to be a single
  // record.
  const Case bad[] = {
      {Response().u8(8).end(), "an unknown record"},
      {Response(), "a response without END"},
      {Response().end().u8(0), "trailing bytes"},
      {Response().group(0).end(), "an unclosed group"},
      {Response().group(4).end().end(), "a bad delimiter"},
      {Response().ident("a", 6).end(), "a span beyond the request"},
      {Response().ident("a", 0x8000'0006u).end(), "a mixed-site span beyond it"},
      {Response().punct('a').end(), "a letter as punctuation"},
      {with_version(1, Response().end()), "version 1"},
      {with_version(3, Response().end()), "version 3"},
      // REUSE past the input.
      {Response().reuse(3).end(), "a tree beyond the request"},
      {Response().reuse(2, 2).end(), "a range that runs past the request"},
      {Response().reuse(0, 4).end(), "more trees than the request has"},
      {Response().reuse(0xFFFF'FFFFu, 2).end(), "a range whose end overflows"},
      {Response().reuse(0).reuse(1, 2).end(), "REUSE ranges not merged"},
      // The text table against the TEXT records.
      {Response().text_record().end(), "a TEXT record beyond an empty table"},
      {Response().run("a").text_record().end(), "a TEXT record beyond the table"},
      {Response().table("[a][b]", 2).text_record().end(), "more runs than TEXT records"},
      {Response().table("[a][b]", 1).text_record().end(), "a table with more runs than counted"},
      {Response().table("[a]", 2).text_record().text_record().end(),
       "a table with fewer runs than counted"},
      {Response().table("[a]", 0).end(), "a text table without runs"},
      {Response().table("", 1).text_record().end(), "a counted run with no text"},
      // The table's text.
      {Response().table("[a", 1).text_record().end(), "an unclosed bracket in the table"},
      {Response().table("[a]]", 1).text_record().end(), "a stray closing bracket"},
      {Response().table("[(a]", 1).text_record().end(), "a parenthesis closed by a bracket"},
      {Response().table("[a)]", 1).text_record().end(), "a parenthesis closed that never opened"},
      {Response().table("a [b]", 1).text_record().end(), "a token outside the runs"},
      {Response().table("(a)", 1).text_record().end(), "a run in parentheses"},
      {Response().run("\"open").end(), "a run that does not lex"},
      {Response().run("a // b").end(), "a comment that swallows the run's bracket"},
      {Response().run("a\xff").end(), "a run that is not UTF-8"},
  };
  for (const Case& c : bad) {
    // Any complaint passes, whatever it says, so a new row should be wrong in one way only or it
    // may not test the rule it names.
    check(!validate(c.response, shape).empty(), std::string("accepts ") + c.what);
  }
  // Truncated anywhere, a good answer is a bad one.
  const std::vector<std::uint8_t> whole =
      Response().run("x").group(0, 2).ident("a", 1).reuse(1).end().literal("1").end().bytes();
  // Without this, the cuts below could be rejected for a fault in the whole answer and prove
  // nothing.
  check(validate(whole, shape).empty(), "rejects the answer to truncate");
  // The answer is 50 bytes long, so the cuts keep 0 to 49 of them and fall inside the header, the
  // table and every kind of record used.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + size);
    check(!validate(cut, shape).empty(),
          "accepts an answer cut after " + std::to_string(size) + " bytes");
  }

  // Each entry is not exactly one identifier, or is a raw name Rust does not allow, such as
  // `r#self`. The byte order mark is tried at the start, in the middle and at the end. Its
  // literals are split before `a` because C++ would otherwise read that letter as one more hex
  // digit of the escape.
  for (const char* bad : {"1a", "a b", "r#self", "r#_", "", "'a", "a::b", "r#",
                          "r#\xEF\xBB\xBF"
                          "a",
                          "a\xEF\xBB\xBF",
                          "\xEF\xBB\xBF"
                          "a"}) {
    check(!validate(Response().ident(bad).end(), shape).empty(),
          std::string("accepts the identifier ") + bad);
  }
  // A minus sign is allowed only directly before a number, so `-1` passes above while `-x` and `-
  // 1` must not. `true` is an identifier to the lexer, not a literal.
  for (const char* bad : {"abc", "1 ", " 1", "-x", "- 1", "\"open", "true", "1 2"}) {
    check(!validate(Response().literal(bad).end(), shape).empty(),
          std::string("accepts the literal ") + bad);
  }

  // A request that is no request names nothing.
  const RequestShape none;
  // Span 1 and tree 0 would both be in range for `a (b)`, so it is the empty shape alone that
  // makes these two answers bad.
  check(!validate(Response().ident("a", 1).end(), none).empty(),
        "accepts a span of a malformed request");
  check(!validate(Response().reuse(0).end(), none).empty(),
        "accepts a tree of a malformed request");
}

// The trees the bridge would build from the encoder's own answer for `made`.
TokenStream round_trip(const TokenStream& made, const std::vector<TokenTree>& inputs,
                       const RequestShape& shape, std::string& problem) {
  // Encodes, validates and only then decodes. If the validator complains, the result is an empty
  // stream and `problem` holds the reason, so callers must look at `problem` before they compare.
  const moorage::Vec<std::uint8_t> encoded = moorage::token::wire::encode_response(made);
  const std::vector<std::uint8_t> bytes(encoded.begin(), encoded.end());
  problem = validate(bytes, shape);
  if (!problem.empty()) return {};
  return moorage::fuzz::decode_response(bytes.data(), bytes.size(), inputs);
}

// Tests compare_output, which has to catch answers that are valid in form but give the compiler
// other trees than the core made. Differences built by hand come first, then streams sent through
// the real encoder, some that must survive and some that must be noticed.
void comparison() {
  // An origin is the input tree's index plus one, so `a` is tree 0 and `=` is tree 1; origin 0
  // marks a tree made anew.
  const TokenTree a = TokenTree::ident("a", 1).with_origin(1);
  const TokenTree eq = TokenTree::punct('=', Spacing::Alone, 2).with_origin(2);
  const std::vector<TokenTree> inputs{a, eq};
  // Matches `inputs`: two trees, and spans 0 to 2.
  const RequestShape shape{true, 2, 2, 3, true};

  // A run of text ending in a joint `+` before a `=`: the compiler sees `+`
  // alone. The encoder keeps such a `+` out of the run; this answer did not.
  const TokenStream made{
      TokenTree::ident("x", 0),
      TokenTree::ident("y", 0),
      TokenTree::punct('+', Spacing::Joint, 0),
      eq,
  };
  // reuse(1) hands back the `=`, so the two streams read the same as text and differ only in the
  // spacing of the `+`.
  const Response lossy = Response().run("x y +").reuse(1).end();
  const std::vector<std::uint8_t> lossy_bytes = lossy.bytes();
  // The validator has to accept this answer; otherwise the case would not show that the comparison
  // is needed.
  check(validate(lossy, shape).empty(), "the lossy response is valid");
  const TokenStream received =
      moorage::fuzz::decode_response(lossy_bytes.data(), lossy_bytes.size(), inputs);
  check(!moorage::fuzz::compare_output(made, received, inputs).empty(),
        "a joint punctuation character lost at the end of a text run");
  // The counterpart of the check above: a comparison that always found a difference would pass
  // that one.
  check(moorage::fuzz::compare_output(received, received, inputs).empty(),
        "a stream differs from itself");

  // A tree that says it is input tree 0 but is not.
  const TokenStream changed{TokenTree::ident("b", 1).with_origin(1)};
  // The origins agree on both sides, so the comparison must look past them at the tree itself.
  check(!moorage::fuzz::compare_output(changed, TokenStream{a}, inputs).empty(),
        "a changed tree handed back as the input tree");
  // An input tree that comes back as a new one, and the other way round.
  check(
      !moorage::fuzz::compare_output(TokenStream{a}, TokenStream{a.with_origin(0)}, inputs).empty(),
      "an input tree that came back made anew");
  // Both streams are `a` with span 1. Only the origin differs, and it has to count in either
  // direction.
  check(
      !moorage::fuzz::compare_output(TokenStream{a.with_origin(0)}, TokenStream{a}, inputs).empty(),
      "a new tree that came back as the input tree");

  // The encoder's own answers, which must come back as made.
  const TokenStream faithful[] = {
      made,
      TokenStream{run_tree("fn f() -> u8"), TokenTree::group(Delimiter::Brace, {a, eq}, 0)},
      TokenStream{a, eq, run_tree("b ::"), TokenTree::punct(':', Spacing::Joint, 0),
                  TokenTree::punct(':', Spacing::Alone, 0), run_tree("c")},
      TokenStream{TokenTree::group(Delimiter::Parenthesis, {run_tree("'x"), a}, 1)},
      TokenStream{run_tree("#[doc = \"x\"] struct S;"), run_tree("")},
  };
  for (const TokenStream& stream : faithful) {
    std::string problem;
    const TokenStream back = round_trip(stream, inputs, shape, problem);
    // Compared only when the validator is content, since `back` is otherwise empty and its
    // difference would hide the real reason.
    if (problem.empty()) problem = moorage::fuzz::compare_output(stream, back, inputs);
    check(problem.empty(), "the encoder's answer for `" + moorage::fuzz::text_of(stream) +
                               "` differs from what it encodes: " + problem);
  }

  // Text runs the compiler would read otherwise than the core meant them:
  // the comparison, or the validator before it, must notice.
  const TokenStream lost[] = {
      // Lexed alone, the run is not whole tokens.
      TokenStream{run_tree("(a"), run_tree(")")},
      // Nor are these, though the table lexes, to nothing.
      TokenStream{run_tree("/*"), run_tree("` */")},
      // The comment swallows what follows it in the table.
      TokenStream{run_tree("x //"), TokenTree::ident("y", 0)},
      // A run that lexes to something else in the table than alone.
      TokenStream{run_tree("a /*"), TokenTree::ident("y", 0), run_tree("*/ b")},
      // The text changed under a tree that claims to be an input tree.
      TokenStream{TokenTree::ident("b", 1).with_origin(1)},
  };
  // The same steps as for the faithful streams with the verdict turned round: here an empty
  // `problem` is the failure.
  for (const TokenStream& stream : lost) {
    std::string problem;
    const TokenStream back = round_trip(stream, inputs, shape, problem);
    if (problem.empty()) problem = moorage::fuzz::compare_output(stream, back, inputs);
    check(!problem.empty(),
          "the oracles accept the encoder's answer for `" + moorage::fuzz::text_of(stream) + "`");
  }
}

// Checks that has_internal_error still recognises the core's own faults after the trip through the
// wire, and does not take an ordinary rejection of input for one.
void internal_errors() {
  const std::vector<TokenTree> inputs;
  // No input trees, and the call site as the only span, which is where the errors below are
  // placed.
  const RequestShape shape{true, 2, 0, 1, true};
  struct Case {
    const char* message;
    bool internal;
  };
  // The last row has the right words but no colon and message after them, so a looser match on the
  // words alone would fail here.
  const Case cases[] = {
      {"internal error in moorage: oops", true},
      {"expected `struct`", false},
      {"internal error in moorage", false},
  };
  for (const Case& c : cases) {
    // Through the wire, as the compiler would receive it: the error block is
    // mostly text runs.
    const TokenStream error = moorage::token::Error::at(0, c.message).to_compile_error();
    std::string problem;
    const TokenStream received = round_trip(error, inputs, shape, problem);
    check(problem.empty(),
          std::string("the error `") + c.message + "` is a bad answer: " + problem);
    // Runs even after a bad answer; `received` is then empty.
    check(moorage::fuzz::has_internal_error(received) == c.internal,
          std::string("the error `") + c.message + "` counted wrong as internal or not");
  }
}

// Tests the helpers that imitate what the compiler does around a call: wrapping macro fragments,
// taking an attribute off its item, and preparing a derive's input.
void compiler_calls() {
  moorage::token::SourceMap spans;
  // `$(a b)` becomes one invisible group holding two trees, while the `$` before a space stays
  // punctuation with `(c)` after it. That makes three trees where the plain text has four.
  const TokenStream fragments =
      moorage::fuzz::with_fragments(lex_text("$(a b) $ (c)", spans), spans);
  check(fragments.size() == 3 && fragments[0].is_group(Delimiter::None) &&
            fragments[0].stream().size() == 2 && fragments[1].is_punct('$'),
        "fragments");

  TokenStream item = lex_text("#[doc = \"x\"] #[path::moorage(project = P)] struct S;", spans);
  TokenStream args;
  // The item starts with seven trees. Taking the attribute removes its `#` and bracket group and
  // leaves five, with the doc attribute in place. The name matches although a path stands before
  // it, and the arguments are the three trees `project = P`.
  check(
      moorage::fuzz::take_attribute(item, "moorage", args) && args.size() == 3 && item.size() == 5,
      "the attribute's arguments");

  TokenStream derived;
  const TokenStream attached = lex_text(
      "#[derive(::moorage::__private::__MoorageInternalDerive)] #[pin(__private())] struct S;",
      spans);
  // The derive attribute's two trees go and the other five stay, so index 1 is now the bracket
  // group that begins with `pin`.
  check(moorage::fuzz::derive_input(attached, derived) && derived.size() == 5 &&
            derived[1].stream().front().is_ident("pin"),
        "the derive's input");
  // An item without the derive must be reported as such, not passed through as input.
  check(!moorage::fuzz::derive_input(lex_text("struct S;", spans), derived),
        "a derive without one");
}

}  // namespace

int main() {
  requests();
  validator();
  comparison();
  internal_errors();
  compiler_calls();
  // Looked at only after all five tests have run, so the count covers them all.
  if (failures != 0) {
    std::fprintf(stderr, "selftest: %d failures\n", failures);
    return 1;
  }
  std::printf("fuzz oracles: selftest passed\n");
  return 0;
}

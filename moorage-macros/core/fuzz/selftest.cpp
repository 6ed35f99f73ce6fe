// moorage-fuzz-selftest: the oracles themselves, held to output and answers
// known to be bad. An oracle that accepts everything would let every fuzz
// run pass, so scripts/fuzz runs this first.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "fuzz/support.h"
#include "token/error.h"
#include "token/lexer.h"
#include "token/wire.h"
#include "tools/compiler.h"

namespace {

using moorage::fuzz::RequestShape;
using moorage::fuzz::to_str;
using moorage::token::Delimiter;
using moorage::token::Spacing;
using moorage::token::Text;
using moorage::token::TokenStream;
using moorage::token::TokenTree;

// Shared by all the test groups: check() is the only writer, and main reads it after the last
// group has run. A failed check therefore does not stop the run, and one run lists all the
// failures it meets.
int failures = 0;

// The caller builds `what` before the call even when `ok` holds, so a message must be computable
// in the passing case too.
void check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "selftest: %s\n", what.c_str());
  ++failures;
}

// The head of an answer as wire.h lays it out: the version, the number of
// runs, the text table; then an END, the records of an empty stream.
std::vector<std::uint8_t> answer(std::string_view table, std::uint32_t runs,
                                 std::uint8_t version = 2) {
  // For example, answer("[a]", 1) is 2, then 1 0 0 0 for the runs, 3 0 0 0 for the table's length,
  // the three bytes `[a]`, and 0.
  std::vector<std::uint8_t> out{version};
  for (const std::uint32_t v : {runs, static_cast<std::uint32_t>(table.size())}) {
    // Lowest byte first, the order in which the oracle's reader puts a 32-bit number together
    // again.
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  out.insert(out.end(), table.begin(), table.end());
  // check_text_table stops reading after the table, so this END completes the answer but decides
  // none of the table cases.
  out.push_back(0);
  return out;
}

// Both oracles on the core's answer for `made`: the output as made, and the
// text table the encoder writes for it.
std::string problem_of(const TokenStream& made, const std::vector<TokenTree>& inputs,
                       std::uint32_t spans) {
  // The order matters for the message only: the first problem wins, and an empty string means both
  // oracles pass. Both are needed, since check_output lexes each run by itself, while a run such
  // as `x //` does harm only once it is joined to others in the encoded table.
  std::string problem = moorage::fuzz::check_output(made, inputs, spans);
  if (!problem.empty()) return problem;
  const moorage::Vec<std::uint8_t> encoded = moorage::token::wire::encode_response(made);
  return moorage::fuzz::check_text_table(encoded.data(), encoded.size());
}

// Adds the text's positions to the caller's `spans`. A text that does not lex counts as a failure
// and yields an empty stream, so callers go on and must test sizes before they index.
TokenStream lex_text(std::string_view text, moorage::token::SourceMap& spans) {
  auto lexed = moorage::token::lex(to_str(text), spans);
  check(lexed.ok(), "cannot lex a test text");
  return lexed.ok() ? *lexed : TokenStream{};
}

// Callers pass string literals, which last as long as the program, so the tree's text cannot
// dangle.
TokenTree run_tree(const char* text) {
  return TokenTree::text_run(Text::borrowed(text));
}

// What the compiler receives for `made`, which passed the oracles.
TokenStream realized(const TokenStream& made) {
  // Dereferenced below only when it is ok; otherwise the failure is counted and the caller gets an
  // empty stream.
  auto received = moorage::tools::realize_runs(made);
  check(received.ok(), "runs that do not lex");
  return received.ok() ? *received : TokenStream{};
}

void requests() {
  // `a (b) c`, numbered breadth first: trees a, (b), c, then b; spans 1 (a),
  // 2..4 (the group), 5 (c), 6 (b).
  moorage::token::SourceMap spans;
  const TokenStream item = lex_text("a (b) c", spans);
  // The empty first stream stands for the attribute's arguments, the second is the item. Spans are
  // not written: the reader numbers them again from the order of the trees.
  const std::vector<std::uint8_t> request = moorage::fuzz::encode_request({{}, item});
  // A text is its tag, a four-byte length and its bytes, so `a` is 2, 1 0 0 0, 'a'. The group is
  // just tag 1 and delimiter 0; its content follows the END of the item, which is what breadth
  // first means here.
  const std::vector<std::uint8_t> expected{
      2, 2,                      // version, two streams
      0,                         // the arguments: empty
      2, 1, 0, 0, 0, 'a', 1, 0,  // a, the group
      2, 1, 0, 0, 0, 'c', 0,     // c, end of the item
      2, 1, 0, 0, 0, 'b', 0,     // the group's content
  };
  check(request == expected, "the request is not written breadth first as the bridge writes it");

  // The span count starts at 1, for id 0, and grows by one for each leaf and three for the group:
  // 1 + 1 + 3 + 1 + 1 = 7, so ids 0 to 6 are valid.
  const RequestShape shape = moorage::fuzz::scan_request(request.data(), request.size());
  check(shape.plausible && shape.streams == 2 && shape.trees == 4 && shape.spans == 7,
        "the shape of a request");

  // The numbering here is the core's: input tree k has origin k + 1, and the
  // leaves' spans follow the same order.
  auto decoded = moorage::token::wire::decode_request(request.data(), request.size());
  // Without a decoded request there are no trees to compare, and dereferencing the failed result
  // must be avoided, hence the early return.
  check(decoded.ok(), "the core refuses a request the bridge could send");
  if (!decoded.ok()) return;
  const std::vector<TokenTree> inputs = moorage::fuzz::input_trees(*decoded);
  const char* texts[] = {"a", "(b)", "c", "b"};
  // The second entry belongs to the group, whose own span is the first of its three ids, 2; this
  // is why `c` comes next at 5.
  const std::uint32_t leaf_spans[] = {1, 2, 5, 6};
  check(inputs.size() == 4, "the input trees of `a (b) c`");
  // The bound of 4 keeps the two tables in range when the tree count is wrong, which the check
  // above has already reported.
  for (std::size_t k = 0; k < inputs.size() && k < 4; ++k) {
    // Origins start at 1 because 0 marks a tree that is not an input tree.
    check(inputs[k].origin() == k + 1 && inputs[k].span() == leaf_spans[k] &&
              moorage::fuzz::text_of(inputs[k]) == texts[k],
          "input tree " + std::to_string(k) + " is not numbered as the core numbers it");
  }

  struct Case {
    std::vector<std::uint8_t> bytes;
    bool plausible;
    const char* what;
  };
  // In the invisible group's bytes, 1 and 3 are the tag and delimiter, the first 0 ends the stream
  // and the second ends the group's content. Drop one byte, as in the next case, and the content
  // still due is never found. Bad structure makes the scan give up, while a bad delimiter,
  // character or text only clears `plausible`.
  const Case cases[] = {
      {{2, 1, 0}, true, "an empty stream"},
      {{2, 1, 1, 3, 0, 0}, true, "an invisible group"},
      {{2, 1, 1, 0, 0}, false, "a group whose content is missing"},
      {{2, 1, 0, 0}, false, "a stream more than the count"},
      {{1, 1, 0}, false, "version 1"},
      {{2, 1, 1, 4, 0, 0}, false, "a bad delimiter"},
      {{2, 1, 3, 'a', 0}, false, "a letter as punctuation"},
      {{2, 1, 2, 3, 0, 0, 0, '1', 'a', 'b', 0}, false, "`1ab` as an identifier"},
      {{2, 1, 5, 2, 0, 0, 0, 'a', 'b', 0}, false, "`ab` as a literal"},
      {{2, 1, 2, 9, 0, 0, 0, 'a', 0}, false, "text past the end"},
  };
  for (const Case& c : cases) {
    const RequestShape s = moorage::fuzz::scan_request(c.bytes.data(), c.bytes.size());
    // Only `plausible` is compared; the counts are covered by the `a (b) c` request above.
    check(s.plausible == c.plausible, std::string("the shape of a request: ") + c.what);
  }
}

void text_table() {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* what;
  };
  // The count is of top-level bracket groups after lexing, so an empty `[]` is a run of its own,
  // and the `]` inside the string literal closes nothing.
  const Case good[] = {
      {answer("", 0), "no runs"},
      {answer("[fn f() -> u8 { 1 }]", 1), "a run"},
      {answer("[a][b ::][]", 3), "runs, an empty one too"},
      {answer("[#[doc = \"]\"] struct S;]", 1), "a bracket in a string"},
  };
  for (const Case& c : good) {
    const std::string problem = moorage::fuzz::check_text_table(c.bytes.data(), c.bytes.size());
    check(problem.empty(), std::string("rejects ") + c.what + ": " + problem);
  }
  const Case bad[] = {
      {{}, "no answer"},
      {answer("", 0, 1), "version 1"},
      {{2, 1, 0, 0, 0, 9, 0, 0, 0, '['}, "a table cut short"},
      {answer("[a]", 0), "a text table without runs"},
      {answer("", 1), "a counted run with no text"},
      {answer("[a][b]", 1), "a table with more runs than counted"},
      {answer("[a]", 2), "a table with fewer runs than counted"},
      {answer("[a", 1), "an unclosed bracket"},
      {answer("[a]]", 1), "a stray closing bracket"},
      {answer("[(a]", 1), "a parenthesis closed by a bracket"},
      {answer("a [b]", 1), "a token outside the runs"},
      {answer("(a)", 1), "a run in parentheses"},
      {answer("[\"open]", 1), "a run that does not lex"},
      {answer("[a // b]", 1), "a comment that swallows the run's bracket"},
      {answer("[a /*][*/ b][c]", 3), "a comment that joins two runs"},
      {answer("[a\xff]", 1), "a run that is not UTF-8"},
  };
  for (const Case& c : bad) {
    // Any problem will do here; which one the oracle names is not compared.
    check(!moorage::fuzz::check_text_table(c.bytes.data(), c.bytes.size()).empty(),
          std::string("accepts the table of ") + c.what);
  }
}

void output() {
  // Two input trees, `a` at span 1 and `=` at span 2; spans 0 to 2.
  const TokenTree a = TokenTree::ident("a", 1).with_origin(1);
  // Its origin of 2 points at index 1 of `inputs`, so the order of that vector must match the
  // origins.
  const TokenTree eq = TokenTree::punct('=', Spacing::Alone, 2).with_origin(2);
  const std::vector<TokenTree> inputs{a, eq};
  const std::uint32_t spans = 3;
  // This bit is masked off before the range check: `mixed | 2` counts as span 2 and passes, `mixed
  // | 3` as span 3 and is refused.
  const moorage::token::SpanId mixed = 0x8000'0000u;

  // What the core makes, which must pass.
  const TokenStream good[] = {
      {},
      {a, eq, TokenTree::ident("a", 2), TokenTree::ident("r#type", 0), TokenTree::ident("_", 0),
       TokenTree::ident("ñ", 0)},
      {TokenTree::ident("a", mixed | 2), TokenTree::punct('\'', Spacing::Joint, 1)},
      {TokenTree::literal("-1", 0), TokenTree::literal("1.0", 1), TokenTree::literal("'a'", 0),
       TokenTree::literal("b\"x\"", 0)},
      {run_tree("fn f() -> u8"), TokenTree::group(Delimiter::Brace, {a, eq}, 0)},
      {a, eq, run_tree("b ::"), TokenTree::punct(':', Spacing::Joint, 0),
       TokenTree::punct(':', Spacing::Alone, 0), run_tree("c")},
      {TokenTree::group(Delimiter::None, {run_tree("'x"), a}, 1)},
      {run_tree("#[doc = \"x\"] struct S;"), run_tree("")},
  };
  for (const TokenStream& made : good) {
    const std::string problem = problem_of(made, inputs, spans);
    check(problem.empty(), "rejects the output `" + moorage::fuzz::text_of(made) + "`: " + problem);
  }

  struct Case {
    TokenStream made;
    const char* what;
  };
  // A tree with an origin must equal that input tree in kind, text and spans, so a changed copy is
  // refused. Origin 3 means index 2, past the two inputs. The runs `(a` and `)` would balance if
  // joined, but each has to lex alone.
  const Case bad[] = {
      {{TokenTree::ident("b", 1).with_origin(1)}, "a changed tree handed back as the input tree"},
      {{TokenTree::ident("a", 2).with_origin(1)}, "an input tree with another span"},
      {{TokenTree::group(Delimiter::Parenthesis, {}, 1).with_origin(1)},
       "a group that claims to be an identifier"},
      {{a.with_origin(3)}, "an input tree beyond the request"},
      {{TokenTree::ident("a", 3)}, "a span beyond the request"},
      {{TokenTree::ident("a", mixed | 3)}, "a mixed-site span beyond it"},
      {{TokenTree::group(Delimiter::Bracket, {TokenTree::literal("1", 4)}, 0)},
       "a span beyond the request inside a group"},
      {{TokenTree::punct('a', Spacing::Alone, 0)}, "a letter as punctuation"},
      // Lexed alone, these runs are not whole tokens.
      {{run_tree("(a"), run_tree(")")}, "a run that opens a group another closes"},
      {{run_tree("/*"), run_tree("` */")}, "a run that opens a comment"},
      {{run_tree("\"open")}, "a run that opens a string"},
      // The comment swallows what follows it in the table.
      {{run_tree("x //"), TokenTree::ident("y", 0)}, "a run that ends in a line comment"},
  };
  for (const Case& c : bad) {
    check(!problem_of(c.made, inputs, spans).empty(), std::string("accepts ") + c.what);
  }
  // The byte order mark is tried after `r#`, at the end and at the start. The literals are split
  // before `a` because a hex escape takes every hex digit that follows, and `a` is one.
  for (const char* bad : {"1a", "a b", "r#self", "r#_", "", "'a", "a::b", "r#",
                          "r#\xEF\xBB\xBF"
                          "a",
                          "a\xEF\xBB\xBF",
                          "\xEF\xBB\xBF"
                          "a"}) {
    // Span 0 and no origin are valid here, which leaves the text as the only thing to refuse.
    check(!problem_of({TokenTree::ident(bad, 0)}, inputs, spans).empty(),
          std::string("accepts the identifier ") + bad);
  }
  // A literal must be the whole text: `1 ` lexes to one literal, but its text `1` differs from
  // what was given. A minus sign needs a digit right after it, which rules out `-x` and `- 1`, and
  // `true` lexes as an identifier.
  for (const char* bad : {"abc", "1 ", " 1", "-x", "- 1", "\"open", "true", "1 2"}) {
    check(!problem_of({TokenTree::literal(bad, 0)}, inputs, spans).empty(),
          std::string("accepts the literal ") + bad);
  }

  // What the compiler receives: the runs lexed, at the call site; input
  // trees as they are.
  const TokenStream received =
      realized({a, TokenTree::group(Delimiter::Brace, {run_tree("b (c)")}, 1)});
  // The size tests come first, so a short result ends the chain before it is indexed. The brace
  // group keeps its span 1, while the trees lexed from its run sit at span 0.
  const bool as_lexed = received.size() == 2 && received[0].origin() == 1 &&
                        received[1].is_group(Delimiter::Brace) && received[1].span() == 1 &&
                        received[1].stream().size() == 2 && received[1].stream()[0].is_ident("b") &&
                        received[1].stream()[0].span() == 0 &&
                        received[1].stream()[1].is_group(Delimiter::Parenthesis) &&
                        received[1].stream()[1].stream().front().span() == 0;
  check(as_lexed, "what the compiler receives: " + moorage::fuzz::text_of(received));
}

void internal_errors() {
  // With no input trees and a span count of 1, the error may claim no origin and may use no span
  // but 0, where it is placed.
  const std::vector<TokenTree> inputs;
  struct Case {
    const char* message;
    bool internal;
  };
  // The match needs the colon and the space after the prefix, so the last message, which lacks
  // them, does not count as internal.
  const Case cases[] = {
      {"internal error in moorage: oops", true},
      {"expected `struct`", false},
      {"internal error in moorage", false},
  };
  for (const Case& c : cases) {
    // As the compiler would receive it: the error block is mostly text runs.
    const TokenStream error = moorage::token::Error::at(0, c.message).to_compile_error();
    const std::string problem = problem_of(error, inputs, 1);
    check(problem.empty(),
          std::string("the error `") + c.message + "` is a bad answer: " + problem);
    // The runs have to be lexed first: has_internal_error looks for `compile_error`, `!` and a
    // group as trees and does not search inside a text run.
    const TokenStream received = realized(error);
    check(moorage::fuzz::has_internal_error(received) == c.internal,
          std::string("the error `") + c.message + "` counted wrong as internal or not");
  }
}

void compiler_calls() {
  moorage::token::SourceMap spans;
  // The lexer fills `spans` before with_fragments looks positions up in it, so both must get the
  // same map. The first `$` touches its parenthesis, and the pair becomes one invisible group; the
  // space keeps the second `$` and `(c)` apart, which makes three trees.
  const TokenStream fragments =
      moorage::fuzz::with_fragments(lex_text("$(a b) $ (c)", spans), spans);
  check(fragments.size() == 3 && fragments[0].is_group(Delimiter::None) &&
            fragments[0].stream().size() == 2 && fragments[1].is_punct('$'),
        "fragments");

  // Seven trees: two for each attribute, then `struct`, `S` and `;`. The search steps over `doc`,
  // matches the last segment of the path and removes that attribute's two trees, leaving five.
  TokenStream item = lex_text("#[doc = \"x\"] #[path::moorage(project = P)] struct S;", spans);
  TokenStream args;
  check(
      moorage::fuzz::take_attribute(item, "moorage", args) && args.size() == 3 && item.size() == 5,
      "the attribute's arguments");

  TokenStream derived;
  const TokenStream attached = lex_text(
      "#[derive(::moorage::__private::__MoorageInternalDerive)] #[pin(__private())] struct S;",
      spans);
  // The derive attribute has to be gone, so the five trees are the `pin` attribute's two and the
  // struct's three, with `pin` at the front of the bracket group at index 1.
  check(moorage::tools::derive_input(attached, derived) && derived.size() == 5 &&
            derived[1].stream().front().is_ident("pin"),
        "the derive's input");
  check(!moorage::tools::derive_input(lex_text("struct S;", spans), derived),
        "a derive without one");
}

}  // namespace

int main() {
  // Declared first, so it outlives every stream the tests below create.
  const moorage::ArenaScope arena;
  requests();
  text_table();
  output();
  internal_errors();
  compiler_calls();
  // The nonzero exit status is what a calling script can act on; the details are already on
  // stderr.
  if (failures != 0) {
    std::fprintf(stderr, "selftest: %d failures\n", failures);
    return 1;
  }
  std::printf("fuzz oracles: selftest passed\n");
  return 0;
}

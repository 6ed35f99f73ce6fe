// The compiler's part in a macro call (tools/compiler.h), which moorage-expand,
// the fuzz support and the expansion tests all stand on: the spans of what
// a run lexes to, the trees that come back untouched, the derive's input,
// and the order of the calls.
#include "tools/compiler.h"

#include <gtest/gtest.h>

#include "tests/support.h"
#include "token/text.h"

namespace moorage::tools {
namespace {

using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::Text;
using token::TokenStream;
using token::TokenTree;

// Gives a tree that still holds unlexed source text. Each caller passes a string literal, so the
// borrowed characters outlive the tree.
TokenTree run(const char* text) {
  return TokenTree::text_run(Text::borrowed(text));
}

// Appends to one string shared by the whole recursion, so the separator test looks at everything
// written so far. The first tree inside a group therefore gets its space too, and an empty group
// at the call site reads `(@0/0/0 )`.
void compiler_spans_into(const TokenStream& stream, String& out) {
  for (const TokenTree& tree : stream) {
    if (!out.empty()) out += ' ';
    // A run is written without a span and marked `t:`, so one that was left unlexed shows up in
    // the comparison instead of passing for its tokens.
    if (tree.is_text_run()) {
      out += "t:";
      out += tree.text();
      continue;
    }
    if (tree.is_group()) {
      out += "(@";
      out.append_number(tree.span());
      out += '/';
      out.append_number(tree.span_open());
      out += '/';
      out.append_number(tree.span_close());
    } else {
      // Only the character of a punct is written, not its spacing; spacing has to be compared
      // through `test::shape`.
      if (tree.is_punct()) {
        out += tree.punct_char();
      } else {
        out += tree.text();
      }
      out += '@';
      out.append_number(tree.span());
    }
    // Origin 0 means the tree did not come from the input, so nothing is written for it. For a
    // group the mark comes before the contents, as in `(@10/12/13#4 k@11 )`.
    if (tree.origin() != 0) {
      out += '#';
      out.append_number(tree.origin());
    }
    if (tree.is_group()) {
      compiler_spans_into(tree.stream(), out);
      out += " )";
    }
  }
}

// Every tree with its span: `x@3`, a group as `(@span/open/close ... )`
// whatever its delimiter, `#k` after an input tree's, `t:text` for a run.
String spans(const TokenStream& stream) {
  String out;
  compiler_spans_into(stream, out);
  return out;
}

TEST(Compiler, RealizedRunsStandAtTheCallSiteAtEveryDepth) {
  // The three group spans, the inner span and the origin all differ, so a swapped or lost one
  // changes the expected text.
  const TokenTree input_group =
      TokenTree::group(Delimiter::Brace, {TokenTree::ident("k", 11)}, 10, 12, 13).with_origin(4);
  struct Case {
    const char* what;
    TokenStream tokens;
    const char* spans;
  };
  const Case cases[] = {
      {"a run alone", {run("a (b [c]) d")}, "a@0 (@0/0/0 b@0 (@0/0/0 c@0 ) ) d@0"},
      {"a run inside a group of the core's, which keeps its spans",
       {TokenTree::group(Delimiter::Parenthesis, {TokenTree::ident("x", 3), run("y {z}")}, 5, 6,
                         7)},
       "(@5/6/7 x@3 y@0 (@0/0/0 z@0 ) )"},
      {"runs two groups down",
       {TokenTree::group(Delimiter::Bracket,
                         {TokenTree::group(Delimiter::Brace, {run("'a: 'b")}, 2)}, 1)},
       "(@1/1/1 (@2/2/2 '@0 a@0 :@0 '@0 b@0 ) )"},
      {"no runs: every tree as it was, input trees too",
       {TokenTree::ident("x", 3), input_group, TokenTree::punct('+', Spacing::Alone, 9)},
       "x@3 (@10/12/13#4 k@11 ) +@9"},
      {"an input tree next to a run", {input_group, run("::m")}, "(@10/12/13#4 k@11 ) :@0 :@0 m@0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const token::Result<TokenStream> realized = realize_runs(c.tokens);
    // Stops the test here on an error, because the next line dereferences the result.
    ASSERT_TRUE(realized) << realized.error().text();
    EXPECT_EQ(spans(*realized), c.spans);
  }
}

TEST(Compiler, RealizingKeepsTheInputTreesTheCompilerGetsBack) {
  token::SourceMap source;
  std::uint32_t next = 1;
  const TokenStream input = test::as_input(test::lex("a { b (c) }", source), next);
  // The run lexes to a single `+`, so the braced group moves from index 1 of the input to index 2
  // of the result.
  const TokenStream tokens{input[0], run("+"), input[1]};
  const token::Result<TokenStream> realized = realize_runs(tokens);
  ASSERT_TRUE(realized);
  ASSERT_EQ(realized->size(), 3u);
  // Compares what is inside the group; the group's own origin is a separate value and is checked
  // on its own next.
  EXPECT_TRUE((*realized)[2].stream().same_input_trees(input[1].stream()));
  EXPECT_EQ((*realized)[2].origin(), input[1].origin());
  EXPECT_EQ((*realized)[0].origin(), input[0].origin());
  // Joint spacing as the compiler lexes it.
  EXPECT_EQ(test::shape(*realize_runs({run("-> ::")})), "p:-J p:> p::J p::");
}

TEST(Compiler, ARunThatDoesNotLexIsAnErrorNamingIt) {
  for (const char* text : {"(a", "a)", "\"open", "/* a"}) {
    // The run sits inside a group, so the error has to come back out of the nested stream and not
    // only from the top level.
    const TokenStream tokens{TokenTree::group(Delimiter::Brace, {run(text)}, 0)};
    const token::Result<TokenStream> realized = realize_runs(tokens);
    ASSERT_FALSE(realized) << text;
    EXPECT_TRUE(realized.error().text().starts_with("a text run does not lex (")) << text;
    // Together the two checks fix the message around the lexer's reason, which may vary: for `(a`
    // it starts with the fixed words and ends with the text of the run in backquotes.
    EXPECT_TRUE(realized.error().text().ends_with(String("): `") + text + "`"))
        << realized.error().text();
  }
}

TEST(Compiler, TheDeriveSeesTheItemWithoutItsAttribute) {
  struct Case {
    const char* item;
    const char* input;  // compact, or nullptr when the derive is not called
  };
  // A match removes the whole derive attribute, other derives in the list included: `Debug` and
  // `Clone` beside the internal one do not reach the input. The name must be the last segment of a
  // path in the list, and the attribute must lead the first item.
  const Case cases[] = {
      {"#[derive(::moorage::__private::__MoorageInternalDerive)] #[pin(__private())] struct S;",
       "#[pin(__private())]structS;"},
      // Wherever it stands among the leading attributes, whatever the path.
      {"#[doc = \"d\"] #[derive(m::__private::__MoorageInternalDerive)] #[pin(__private(x))] "
       "pub struct S(u8);",
       "#[doc=\"d\"]#[pin(__private(x))]pubstructS(u8);"},
      {"#[derive(__MoorageInternalDerive)] enum E {}", "enumE{}"},
      {"#[derive(Debug, ::m::__MoorageInternalDerive, Clone)] union U {}", "unionU{}"},
      // Not the internal derive, or not where the compiler reads one.
      {"#[derive(Debug)] struct S;", nullptr},
      {"#[derive] struct S;", nullptr},
      {"#[pin(__private(__MoorageInternalDerive))] struct S;", nullptr},
      {"#[derive(Wrapper<__MoorageInternalDerive>)] struct S;", nullptr},
      {"#[derive(__MoorageInternalDerive::X)] struct S;", nullptr},
      {"#[derive(m:::__MoorageInternalDerive)] struct S;", nullptr},
      {"#[derive(m: :__MoorageInternalDerive)] struct S;", nullptr},
      {"struct S; #[derive(__MoorageInternalDerive)] struct T;", nullptr},
      {"#[derive((__MoorageInternalDerive))] struct S;", nullptr},
      {"compile_error! { \"no\" }", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    token::SourceMap source;
    const TokenStream item = test::lex(c.item, source);
    TokenStream input;
    const bool called = derive_input(item, input);
    EXPECT_EQ(called, c.input != nullptr);
    // Both conditions are needed: if the derive is called where none was expected, the check above
    // has already failed and there is no text to compare with.
    if (called && c.input != nullptr) {
      EXPECT_EQ(test::compact(input), c.input);
    }
  }
}

TEST(Compiler, TheAttributeThenTheDeriveOnWhatItGaveBack) {
  token::SourceMap source;
  const TokenStream args = test::lex("project = P", source);
  const TokenStream item = test::lex("struct S;", source);
  struct Case {
    const char* what;
    // What the attribute gives back: a run, or an error.
    const char* attribute;
    // A log of both callbacks in the order they ran; a derive that was not reached leaves no
    // entry.
    const char* calls;
    const char* outcome;
  };
  // In the last case the attribute succeeds but its run `#[derive(` cannot be lexed, so the error
  // comes before any derive call and the log holds the attribute alone.
  const Case cases[] = {
      {"the derive attached",
       "#[derive(::m::__private::__MoorageInternalDerive)] #[pin(__private())] struct S;",
       "attribute(project=P|structS;) derive(#@0 (@0/0/0 pin@0 (@0/0/0 __private@0 (@0/0/0 ) ) "
       ") struct@0 S@0 ;@0)",
       "#[derive(::m::__private::__MoorageInternalDerive)]#[pin(__private())]structS; + "
       "t:const _: () = {};"},
      {"no derive attached", "struct S;", "attribute(project=P|structS;)", "structS;"},
      {"the attribute fails", nullptr, "attribute(project=P|structS;)", "error: refused"},
      {"the attribute's run does not lex", "#[derive(", "attribute(project=P|structS;)",
       "error: a text run does not lex (unclosed delimiter): `#[derive(`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    String calls;
    auto expanded = expand_moorage(
        args, item,
        [&](const TokenStream& a, const TokenStream& i) -> token::Result<TokenStream> {
          // Logged before the refusal below, so a failing attribute still appears in the calls.
          calls += String("attribute(") + test::compact(a) + "|" + test::compact(i) + ")";
          if (c.attribute == nullptr) return token::Error::at(token::call_site, "refused");
          return TokenStream{run(c.attribute)};
        },
        [&](const TokenStream& input) -> token::Result<TokenStream> {
          // Written with spans, unlike the attribute's arguments, to show that the attribute's run
          // was already lexed at the call site, with the derive attribute taken out, when the
          // derive sees it.
          calls += String(" derive(") + spans(input) + ")";
          return TokenStream{run("const _: () = {};")};
        });
    EXPECT_EQ(calls, c.calls);
    String outcome;
    if (!expanded) {
      outcome = String("error: ") + expanded.error().text();
    } else {
      // The item handed back keeps its derive attribute, although the derive's input lacks it.
      outcome = test::compact(expanded->item);
      EXPECT_EQ(expanded->derived, !expanded->generated.empty());
      // What the derive made comes back as it made it.
      if (expanded->derived) outcome += String(" + ") + spans(expanded->generated);
    }
    EXPECT_EQ(outcome, c.outcome);
  }
}

}  // namespace
}  // namespace moorage::tools

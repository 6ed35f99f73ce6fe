// The front end of #[moorage(...)] and the arguments it carries to the
// derive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moorage/args.h"
#include "moorage/attribute.h"
#include "syntax/parse.h"
#include "tests/syntax_support.h"
#include "token/text.h"

namespace moorage::projection {
namespace {

using syntax::Node;
using token::TokenStream;

using test::compact;

// The front end on `item` with `args`, as text, or the error with the text
// it covers.
std::string front_end(const std::string& args, const std::string& item) {
  // Arguments and item are lexed as one text, so a single source map and a single source string
  // can locate an error in either of them. The newline is what separates them, so `args` must not
  // contain a line break of its own.
  const std::string source = args + "\n" + item;
  token::SourceMap spans;
  const TokenStream tokens = test::lex(source, spans);
  // The arguments are the tokens of the first line; the item the rest.
  std::size_t split = 0;
  while (split < tokens.size() && spans.find(tokens[split].span())->start.line == 1)
    ++split;
  auto out = parse_attribute(tokens.slice(0, split), tokens.slice(split, tokens.size()));
  if (!out) return "error: " + test::describe_located(source, spans, out.error());
  return token::to_text(*out);
}

TEST(FrontEnd, AttachesTheDeriveAndTheArgumentsAfterTheItemsOwnAttributes) {
  struct Case {
    const char* args;
    const char* item;
    const char* out;
  };
  // The new attributes go behind the item's own ones and before its visibility. The unknown
  // argument `foo` is carried along without complaint, because arguments are judged only later, by
  // parse_args. `#[path::moorage]` is kept and not taken for a duplicate: only the single-segment
  // `#[moorage]` is rejected as one.
  const Case cases[] = {
      {"", "struct S { a: u8 }",
       "#[derive(::moorage::__private::__MoorageInternalDerive)] #[pin(__private())] "
       "struct S { a: u8 }"},
      {"project = Proj", "#[derive(Debug)] pub struct S<T> { #[pin] f: T }",
       "#[derive(Debug)] #[derive(::moorage::__private::__MoorageInternalDerive)] "
       "#[pin(__private(project = Proj))] pub struct S<T> { #[pin] f: T }"},
      {"foo", "/// doc\n#[repr(C)] enum E { A }",
       "#[doc = \" doc\"] #[repr(C)] #[derive(::moorage::__private::__MoorageInternalDerive)] "
       "#[pin(__private(foo))] enum E { A }"},
      {"", "#[path::moorage] pub(crate) struct S(u8);",
       "#[path::moorage] #[derive(::moorage::__private::__MoorageInternalDerive)] "
       "#[pin(__private())] pub(crate) struct S(u8);"},
  };
  // Both sides pass through the same `compact`, so the expected text need not follow the spacing
  // that to_text chooses.
  for (const Case& c : cases)
    EXPECT_EQ(compact(front_end(c.args, c.item)), compact(c.out)) << c.item;
}

TEST(FrontEnd, KeepsTheArgumentsTokenForTokenWithTheirSpans) {
  token::SourceMap spans;
  const TokenStream args = test::lex("PinnedDrop, project = P", spans);
  const TokenStream item = test::lex("struct S { a: u8 }", spans);
  auto out = parse_attribute(args, item);
  // An ASSERT, since the lines below dereference the result and index into it.
  ASSERT_TRUE(out);
  const token::TokenTree& pin = (*out)[3];  // `#` [derive] `#` [pin(...)]
  // Two steps down: in `[pin(...)]` tree 0 is `pin` and tree 1 its parenthesised group; in that
  // group tree 0 is `__private` and tree 1 the group holding the arguments. A change to the shape
  // of the generated attribute has to be followed here.
  const token::TokenTree& wrapper = pin.stream()[1].stream()[1];
  std::string why;
  EXPECT_TRUE(test::same_tokens(args, wrapper.stream(), &why)) << why;
  // The generated bracket has no source text of its own and carries the call site, while the
  // arguments inside it keep the spans they were written with.
  EXPECT_EQ(pin.span(), token::call_site);
  // The item's own trees come back as they were.
  EXPECT_EQ((*out)[4].origin(), item[0].origin());
}

TEST(FrontEnd, RejectsWhatIsNoStructOrEnumAndMisplacedAttributes) {
  struct Case {
    const char* item;
    const char* error;
  };
  // An item of the wrong kind is located from its visibility to its end, without its attributes:
  // `#[inline] fn f() {}` is reported at `fn f() {}`. A misplaced attribute is located at the
  // whole attribute, arguments included. When `#[pin]` and `#[moorage]` are both present, the
  // `#[pin]` is the one reported.
  const Case cases[] = {
      {"union U { a: u8 }",
       "#[moorage] attribute may only be used on structs or enums @ `union U { a: u8 }`"},
      {"pub fn f() {}",
       "#[moorage] attribute may only be used on structs or enums @ `pub fn f() {}`"},
      {"#[inline] fn f() {}",
       "#[moorage] attribute may only be used on structs or enums @ `fn f() {}`"},
      {"#[pin] struct S { a: u8 }",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[pin]`"},
      {"#[pin] #[moorage] struct S { a: u8 }",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[pin]`"},
      {"#[pin(x)] struct S { a: u8 }",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[pin(x)]`"},
      {"#[moorage] struct S { a: u8 }", "duplicate #[moorage] attribute @ `#[moorage]`"},
      {"#[derive(Debug)] #[moorage(x)] struct S { a: u8 }",
       "duplicate #[moorage] attribute @ `#[moorage(x)]`"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(front_end("", c.item), std::string("error: ") + c.error);
}

// parse_args over `#[pin(__private(ARGS))]`, or over the given attributes.
std::string args_error(const std::string& attrs) {
  // Runs the derive's side of the hand-over: lex the attributes, parse them into nodes, then give
  // parse_args pointers to those nodes. Errors are located in `attrs` itself, so expected
  // locations are quoted from that string.
  token::SourceMap spans;
  const TokenStream tokens = test::lex(attrs, spans);
  syntax::ParseState state;
  syntax::ParseStream input(tokens, state);
  std::vector<Node> nodes;
  EXPECT_TRUE(syntax::parse_outer_attributes(input, nodes)) << attrs;
  utils::Attributes list;
  // The list points into `nodes`, so it is filled only after parsing is done; a later push into
  // the vector could move the nodes and leave the pointers dangling.
  for (const Node& node : nodes)
    list.push_back(&node);
  auto args = parse_args(list);
  if (args) return "ok";
  return test::describe_located(attrs, spans, args.error());
}

std::string arg_error(const std::string& args) {
  // Wraps the arguments just as the front end does, so the cases can list bare arguments and still
  // go through the real attribute parsing.
  return args_error("#[pin(__private(" + args + "))]");
}

TEST(Args, EveryMessageAtItsLocation) {
  struct Case {
    const char* args;
    const char* error;
  };
  // A name clash is reported against the earlier of `project`, `project_ref` and
  // `project_replace`. Exclusive pairs are located at `PinnedDrop` or `UnsafeUnpin` whichever was
  // written first, and the `PinnedDrop` pair wins when both pairs clash. A malformed repeat such
  // as `project = A, project` gets the format error and not the duplicate one. One trailing comma
  // is allowed, an empty argument between commas is not, and the raw `r#project` does not count as
  // `project`.
  const Case cases[] = {
      {"", "ok"},
      {"project = A, project_ref = B, project_replace = C,", "ok"},
      {"project_replace = A", "ok"},
      {"PinnedDrop, UnsafeUnpin", "ok"},
      {"!Unpin", "ok"},
      {"project = A, project_ref = A", "name `A` is already specified by `project` argument @ `A`"},
      {"project_ref = A, project_replace = A",
       "name `A` is already specified by `project_ref` argument @ `A`"},
      {"project = A, project_replace = A",
       "name `A` is already specified by `project` argument @ `A`"},
      {"project_replace, project_replace = X",
       "duplicate `project_replace` argument @ `project_replace = X`"},
      {"project_replace = X, project_replace",
       "duplicate `project_replace` argument @ `project_replace`"},
      {"PinnedDrop, project_replace",
       "arguments `PinnedDrop` and `project_replace` are mutually exclusive @ `PinnedDrop`"},
      {"project_replace = X, PinnedDrop",
       "arguments `PinnedDrop` and `project_replace` are mutually exclusive @ `PinnedDrop`"},
      {"UnsafeUnpin, !Unpin",
       "arguments `UnsafeUnpin` and `!Unpin` are mutually exclusive @ `UnsafeUnpin`"},
      {"!Unpin, UnsafeUnpin",
       "arguments `UnsafeUnpin` and `!Unpin` are mutually exclusive @ `UnsafeUnpin`"},
      {"UnsafeUnpin, !Unpin, PinnedDrop, project_replace",
       "arguments `PinnedDrop` and `project_replace` are mutually exclusive @ `PinnedDrop`"},
      {"!Unpin, !Unpin", "duplicate `!Unpin` argument @ `!Unpin`"},
      {"!Sized", "expected `Unpin` @ `Sized`"},
      {"!(Unpin)", "expected `Unpin` @ `(`"},
      {"PinnedDrop, !", "expected `!Unpin`, found `!` @ `!`"},
      {"PinnedDrop, PinnedDrop", "duplicate `PinnedDrop` argument @ `PinnedDrop`"},
      {"UnsafeUnpin, UnsafeUnpin", "duplicate `UnsafeUnpin` argument @ `UnsafeUnpin`"},
      {"project", "expected `project = <identifier>`, found `project` @ `project`"},
      {"project =", "expected `project = <identifier>`, found `project =` @ `project =`"},
      {"project = 1", "expected identifier @ `1`"},
      {"project = match", "expected identifier, found keyword `match` @ `match`"},
      {"project Foo", "expected `=` @ `Foo`"},
      {"project = A, project = B", "duplicate `project` argument @ `project = B`"},
      {"project_ref = A, project_ref = B", "duplicate `project_ref` argument @ `project_ref = B`"},
      {"project = A, project", "expected `project = <identifier>`, found `project` @ `project`"},
      {"project = A project_ref = B", "expected `,` @ `project_ref`"},
      {",", "expected identifier @ `,`"},
      {"project = A,, PinnedDrop", "expected identifier @ `,`"},
      {"Replace",
       "`Replace` argument was removed, use `project_replace` argument instead @ `Replace`"},
      {"replace", "unexpected argument: replace @ `replace`"},
      {"Pinned_Drop", "unexpected argument: Pinned_Drop @ `Pinned_Drop`"},
      {"r#project = A", "unexpected argument: r#project @ `r#project`"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(arg_error(c.args), c.error) << c.args;
}

TEST(Args, ThePrivateAttributeAndItsCompanions) {
  struct Case {
    const char* attrs;
    const char* error;
  };
  // Without any `pin` attribute there is nothing to point at, so the error falls back to the call
  // site. Of two `pin` attributes, the one without `__private` is the duplicate even when it comes
  // first, as `#[pin(foo)]` shows. A malformed second `pin` is reported for its syntax before it
  // counts as a duplicate. The outer delimiter may also be a square bracket, as the last case
  // shows.
  const Case cases[] = {
      {"#[doc = \"x\"]", "#[moorage] attribute has been removed @ `<call site>`"},
      {"#[pin(__private())] #[moorage]", "duplicate #[moorage] attribute @ `#[moorage]`"},
      {"#[pin]", "expected attribute arguments in parentheses: `pin(...)` @ `pin`"},
      {"#[pin = 1]", "expected `(` @ `=`"},
      {"#[pin(__private(x) y)]", "unexpected token @ `y`"},
      {"#[pin(foo bar)]", "unexpected token @ `bar`"},
      {"#[pin(1)]", "unexpected token @ `1`"},
      {"#[pin(__private())] #[pin(__private())]",
       "duplicate #[pin] attribute @ `#[pin(__private())]`"},
      {"#[pin(__private(project = A))] #[pin(x y)]", "unexpected token @ `y`"},
      {"#[pin(foo)] #[pin(__private())]", "duplicate #[pin] attribute @ `#[pin(foo)]`"},
      {"#[pin(__private(project = A))] #[pin]",
       "expected attribute arguments in parentheses: `pin(...)` @ `pin`"},
      // A `pin` attribute that carries no arguments of ours.
      {"#[pin(foo)]",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[pin(foo)]`"},
      {"#[pin()]",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[pin()]`"},
      {"#[pin(__private)]",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[pin(__private)]`"},
      {"#[pin[__private()]]", "ok"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(args_error(c.attrs), c.error) << c.attrs;
}

TEST(Args, RecordsWhatWasAskedForWithItsSpans) {
  // The column of each recorded span, and what was recorded.
  auto parse = [](const std::string& source, token::SourceMap& spans) {
    const TokenStream tokens = test::lex(source, spans);
    syntax::ParseState state;
    syntax::ParseStream input(tokens, state);
    std::vector<Node> nodes;
    EXPECT_TRUE(syntax::parse_outer_attributes(input, nodes));
    auto args = parse_args({&nodes[0]});
    EXPECT_TRUE(args) << args.error().text();
    return *args;
  };
  token::SourceMap spans;
  // All three sources go into one source map, yet columns are counted within each source: the
  // first argument of the second one is again at column 17.
  auto column = [&](token::SpanId span) { return spans.find(span)->start.column; };

  const Args first = parse("#[pin(__private(PinnedDrop, !Unpin, project = P))]", spans);
  // Columns count from 1. `#[pin(__private(` is 16 characters long, so the first argument starts
  // at column 17; `PinnedDrop, ` takes 12 more, which puts `!Unpin` at 29.
  EXPECT_EQ(column(*first.pinned_drop), 17u);
  EXPECT_EQ(first.unpin_mode.kind, UnpinMode::Negative);
  // The recorded span for `!Unpin` is that of its `!`, not of the word after it.
  EXPECT_EQ(column(first.unpin_mode.span), 29u);
  EXPECT_EQ(first.project->text(), "P");
  EXPECT_FALSE(first.project_ref);
  EXPECT_EQ(first.project_replace.kind(), ProjReplace::Absent);
  // Absent is the one kind tested here without a span; the span therefore has to be checked before
  // it is dereferenced.
  EXPECT_FALSE(first.project_replace.span());

  const Args second = parse("#[pin(__private(UnsafeUnpin, project_replace))]", spans);
  EXPECT_FALSE(second.pinned_drop);
  EXPECT_EQ(second.unpin_mode.kind, UnpinMode::Unsafe);
  EXPECT_EQ(column(second.unpin_mode.span), 17u);
  EXPECT_EQ(second.project_replace.kind(), ProjReplace::Unnamed);
  // Here `UnsafeUnpin, ` takes 13 characters after column 17, so `project_replace` starts at 30. A
  // bare `project_replace` is Unnamed: it has a span for diagnostics but a null ident, so callers
  // must test ident() before using it.
  EXPECT_EQ(column(*second.project_replace.span()), 30u);
  EXPECT_EQ(second.project_replace.ident(), nullptr);

  const Args third = parse("#[pin(__private(project_replace = Own))]", spans);
  EXPECT_EQ(third.project_replace.kind(), ProjReplace::Named);
  EXPECT_EQ(third.project_replace.ident()->text(), "Own");
  // Conditional is what remains when neither `UnsafeUnpin` nor `!Unpin` was given.
  EXPECT_EQ(third.unpin_mode.kind, UnpinMode::Conditional);
}

}  // namespace
}  // namespace moorage::projection

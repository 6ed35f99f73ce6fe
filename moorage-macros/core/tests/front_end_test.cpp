// The front end of #[moorage(...)] and the arguments it carries to the
// derive.

#include <gtest/gtest.h>

#include <cstdint>

#include "projection/args.h"
#include "projection/attribute.h"
#include "syntax/parse.h"
#include "tests/expansion.h"
#include "tests/support.h"
#include "token/text.h"
#include "tools/compiler.h"

namespace moorage::projection {
namespace {

using syntax::Node;
using token::TokenStream;
using token::TokenTree;

using test::compact;

// Each row runs the front end alone on the argument text and the item, and the result is compared
// as text with the spacing of the expectation squeezed out. The third row shows the order to keep:
// the doc comment, already turned into `#[doc = " doc"]`, and `#[repr(C)]` stay in front, then
// come the internal derive and the `pin` attribute that carries `foo`, and the item's keyword
// follows.
TEST(FrontEnd, AttachesTheDeriveAndTheArgumentsAfterTheItemsOwnAttributes) {
  struct Case {
    const char* args;
    const char* item;
    const char* out;
  };
  // The `#[pin(__private())]` is expected even when there are no arguments. The derive's side
  // needs it: `parse_args` answers a list without any `pin` attribute with "#[moorage] attribute
  // has been removed", as the first row of `ThePrivateAttributeAndItsCompanions` shows.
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
      // Only the single name `pin` is the marker.
      {"", "#[moorage::pin] pub(in crate::a) struct S;",
       "#[moorage::pin] #[derive(::moorage::__private::__MoorageInternalDerive)] "
       "#[pin(__private())] pub(in crate::a) struct S;"},
      // `crate = path` names the runtime for the derive too; the derive
      // reads the argument again, so it stays among the others.
      {"crate = m", "struct S { a: u8 }",
       "#[derive(m::__private::__MoorageInternalDerive)] #[pin(__private(crate = m))] "
       "struct S { a: u8 }"},
      {"project = P, crate = ::a::b", "struct S { a: u8 }",
       "#[derive(::a::b::__private::__MoorageInternalDerive)] "
       "#[pin(__private(project = P, crate = ::a::b))] struct S { a: u8 }"},
      {"crate = \"::f::moorage\"", "struct S { a: u8 }",
       "#[derive(::f::moorage::__private::__MoorageInternalDerive)] "
       "#[pin(__private(crate = \"::f::moorage\"))] struct S { a: u8 }"},
      // Whatever else is wrong in the arguments is the derive's to say.
      {"crate = m, foo bar", "struct S { a: u8 }",
       "#[derive(m::__private::__MoorageInternalDerive)] #[pin(__private(crate = m, foo bar))] "
       "struct S { a: u8 }"},
  };
  // A failing row names its item through the trace and its arguments through the message, since
  // several rows share the same item. `EXPECT_EQ` lets the remaining rows run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(test::expand_front_end(c.args, c.item).text(), compact(c.out)) << c.args;
  }
}

// Text alone can't tell a token that was passed through from one rebuilt with the same spelling,
// so this test compares the trees themselves: spans and tokens for the arguments, origins for the
// item.
TEST(FrontEnd, KeepsTheArgumentsAndTheItemAsTheyCame) {
  token::SourceMap spans;
  const TokenStream args = test::lex("PinnedDrop, project = P", spans);
  std::uint32_t next = 1;
  // Only the item goes through `as_input`; the origins checked at the end are the ones its trees
  // hold here, while the arguments are compared with `same_tokens` instead.
  const TokenStream item = test::as_input(test::lex("#[repr(C)] struct S { a: u8 }", spans), next);
  auto attached = parse_attribute(args, item);
  ASSERT_TRUE(attached);
  auto realized = tools::realize_runs(*attached);
  ASSERT_TRUE(realized);
  const TokenStream& out = *realized;
  // `#` [repr(C)], `#` [derive(...)], `#` [pin(__private(...))], the rest.
  ASSERT_EQ(out.size(), item.size() + 4);
  // The item has five trees: `#`, `[repr(C)]`, `struct`, `S` and the braces. Two attributes of two
  // trees each go in after the first two, so out has nine: 2 and 3 are the derive, 4 and 5 the
  // `pin` attribute, and `struct` moves from 2 to 6.
  const TokenTree& pin = out[5];
  ASSERT_EQ(compact(token::to_text(pin)), "[pin(__private(PinnedDrop,project=P))]");
  // The bracket group is made by the front end and has no place in the user's source, so it stands
  // at the call site, unlike the arguments inside it.
  EXPECT_EQ(pin.span(), token::call_site);
  // Two steps down: the bracket holds `pin` and a parenthesized group, and that group holds
  // `__private` and the group whose content must be the arguments, token for token.
  const TokenTree& wrapper = pin.stream()[1].stream()[1];
  String why;
  EXPECT_TRUE(test::same_tokens(args, wrapper.stream(), &why)) << why;
  // The item's own trees come back as they were, so the compiler gets its
  // own tokens back; the attributes in front of it too.
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(out[i].origin(), item[i].origin()) << i;
  // From index 2 on, the item's trees sit four places later in the output because of the two
  // attributes put before them.
  for (std::size_t i = 2; i < item.size(); ++i)
    EXPECT_EQ(out[i + 4].origin(), item[i].origin()) << i;
}

// Each expectation is the message, then ` @ ` and the source text that the error covers, so a
// right message at the wrong place fails too. For `#[inline] fn f() {}` that text begins at `fn`:
// the item's attributes are not part of it.
TEST(FrontEnd, RejectsWhatIsNoStructOrEnumAndMisplacedAttributes) {
  struct Case {
    const char* args;
    const char* item;
    const char* error;
  };
  // Where two things are wrong, the row fixes which one is reported: `#[pin] #[moorage] struct S`
  // complains of `#[pin]`, not of the second `#[moorage]`.
  const Case cases[] = {
      {"", "union U { a: u8 }",
       "#[moorage] attribute may only be used on structs or enums @ `union U { a: u8 }`"},
      {"", "pub fn f() {}",
       "#[moorage] attribute may only be used on structs or enums @ `pub fn f() {}`"},
      {"", "#[inline] fn f() {}",
       "#[moorage] attribute may only be used on structs or enums @ `fn f() {}`"},
      {"", "#[pin] struct S { a: u8 }",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[pin]`"},
      {"", "#[pin] #[moorage] struct S { a: u8 }",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[pin]`"},
      {"", "#[pin(x)] struct S { a: u8 }",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[pin(x)]`"},
      {"", "#[r#pin] struct S { a: u8 }",
       "#[pin] attribute may only be used on fields of structs or variants @ `#[r#pin]`"},
      {"", "#[moorage] struct S { a: u8 }", "duplicate #[moorage] attribute @ `#[moorage]`"},
      {"", "#[derive(Debug)] #[moorage(x)] struct S { a: u8 }",
       "duplicate #[moorage] attribute @ `#[moorage(x)]`"},
      // The derive is named by the runtime's path, so a malformed one is
      // refused here already.
      {"crate", "struct S { a: u8 }", "expected `crate = <path>`, found `crate` @ `crate`"},
      {"crate =, project = P", "struct S { a: u8 }",
       "expected `crate = <path>`, found `crate =` @ `crate =`"},
      {"crate = 1", "struct S { a: u8 }",
       "expected a path, as `crate = moorage` or `crate = \"moorage\"` @ `1`"},
      {"crate = \"a b\"", "struct S { a: u8 }",
       "expected a path in the string, as `crate = \"my_facade::moorage\"` @ `\"a b\"`"},
      {"project = P, crate = m, crate = n", "struct S { a: u8 }",
       "duplicate `crate` argument @ `crate`"},
      // A path cut short where the argument does not end would name the
      // derive wrongly.
      {"crate = a b, project = P", "struct S { a: u8 }", "expected `,` @ `b`"},
      {"crate = a::b c", "struct S { a: u8 }", "expected `,` @ `c`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(test::expand_front_end(c.args, c.item).text(), String("error: ") + c.error) << c.args;
  }
}

// parse_args over the outer attributes in `attrs`: "ok", or the error with
// the text it covers.
String args_result(Str attrs) {
  // Filled by the lexer and needed again at the end, where the error's spans are turned back into
  // pieces of `attrs`.
  token::SourceMap spans;
  const TokenStream tokens = test::lex(attrs, spans);
  syntax::Parser parser(tokens);
  Vec<Node> nodes;
  // These checks are `EXPECT` because the `ASSERT` macros return without a value, which a function
  // returning a String can't do. The second one makes sure that a table row holds nothing but
  // attributes, so no stray token is silently dropped.
  EXPECT_TRUE(syntax::parse_outer_attributes(parser.input(), nodes)) << attrs;
  EXPECT_TRUE(parser.input().empty()) << attrs;
  utils::Attributes list;
  // The list holds pointers into `nodes`, so it is built only once `nodes` has stopped growing; a
  // push_back after this could move the nodes and leave the pointers dangling.
  for (const Node& node : nodes)
    list.push_back(&node);
  auto args = parse_args(list);
  if (args) return "ok";
  return test::describe_located(attrs, spans, args.error());
}

// Covers the argument list on its own, with accepted rows marked "ok". The rows also fix how much
// source each error covers: a second `project` is reported over the whole `project = B`, a second
// `crate` only over the word `crate`, and a name used twice only at its later use.
TEST(Args, EveryMessageAtItsLocation) {
  struct Case {
    const char* args;
    const char* error;
  };
  // Conflicts are reported in a fixed order, not in source order. `UnsafeUnpin, !Unpin,
  // PinnedDrop, project_replace` breaks two rules, and the clash of `PinnedDrop` with
  // `project_replace` wins although the other pair is written first. Within a pair, swapping the
  // two arguments changes neither message nor location.
  const Case cases[] = {
      {"", "ok"},
      {"project = A, project_ref = B, project_replace = C,", "ok"},
      {"project_replace = A", "ok"},
      {"PinnedDrop, UnsafeUnpin", "ok"},
      {"!Unpin", "ok"},
      {"crate = m, project = A", "ok"},
      // Names are read as the compiler reads them: `r#project` is
      // `project`, and `r#A` is `A`.
      {"r#project = A, r#PinnedDrop, !r#Unpin", "ok"},
      {"project = r#A, project_ref = A",
       "name `A` is already specified by `project` argument @ `A`"},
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
      {"crate", "expected `crate = <path>`, found `crate` @ `crate`"},
      {"crate = m x", "expected `,` @ `x`"},
      {"project = A, crate = \"a b\"",
       "expected a path in the string, as `crate = \"my_facade::moorage\"` @ `\"a b\"`"},
      {"crate = m, crate = n", "duplicate `crate` argument @ `crate`"},
  };
  for (const Case& c : cases) {
    // Puts the row into the attribute the front end would attach, so `!Unpin` is read from
    // `#[pin(__private(!Unpin))]`. The first piece is made a String because two plain character
    // pointers can't be joined with `+`.
    EXPECT_EQ(args_result(String("#[pin(__private(") + c.args + "))]"), c.error) << c.args;
  }
}

// Here the rows are whole attribute lists, passed to `args_result` without a wrapper, to cover how
// the one `pin` attribute with `__private` is picked out and what may stand beside it.
TEST(Args, ThePrivateAttributeAndItsCompanions) {
  struct Case {
    const char* attrs;
    const char* error;
  };
  // A malformed `pin` attribute is reported before a duplicate one: `#[pin(x y)]` after the
  // private attribute gives "unexpected token", while a well-formed `#[pin(foo)]` is the
  // duplicate, even when it stands first.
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
      {"#[r#pin(__private())]", "ok"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(args_result(c.attrs), c.error) << c.attrs;
}

// Checks the parsed values rather than the errors. Columns count from 1 within each source text,
// so in `#[pin(__private(` the first argument starts at column 17.
TEST(Args, RecordsWhatWasAskedForWithItsSpans) {
  token::SourceMap spans;
  auto parse = [&](Str source) {
    const TokenStream tokens = test::lex(source, spans);
    syntax::Parser parser(tokens);
    Vec<Node> attrs;
    EXPECT_TRUE(syntax::parse_outer_attributes(parser.input(), attrs));
    // Only the first attribute is handed over. The returned Args are read after the tokens, the
    // parser and the nodes of this call are gone, so they must not point into any of them.
    auto args = parse_args({&attrs[0]});
    EXPECT_TRUE(args) << args.error().text();
    return *moorage::move(args);
  };
  auto column = [&](token::SpanId span) { return spans.find(span)->start.column; };

  const Args first = parse("#[pin(__private(PinnedDrop, !Unpin, project = P))]");
  EXPECT_EQ(column(*first.pinned_drop), 17u);
  EXPECT_EQ(first.unpin_mode.kind, UnpinMode::Negative);
  // The span of `!Unpin` starts at the `!` in column 29, not at the name in column 30.
  EXPECT_EQ(column(first.unpin_mode.span), 29u);
  EXPECT_EQ(first.project->text(), "P");
  EXPECT_EQ(column(first.project->span()), 47u);
  EXPECT_FALSE(first.project_ref);
  EXPECT_EQ(first.project_replace.kind(), ProjReplace::Absent);
  // Without the argument there is no span to give, so callers have to test it before use.
  EXPECT_FALSE(first.project_replace.span());
  // No `crate = path`: the runtime's own name, at the call site.
  EXPECT_EQ(compact(first.krate), "::moorage");
  for (const TokenTree& tree : first.krate)
    EXPECT_EQ(tree.span(), token::call_site);

  const Args second = parse("#[pin(__private(UnsafeUnpin, project_replace, crate = ::a::b))]");
  EXPECT_FALSE(second.pinned_drop);
  EXPECT_EQ(second.unpin_mode.kind, UnpinMode::Unsafe);
  EXPECT_EQ(column(second.unpin_mode.span), 17u);
  EXPECT_EQ(second.project_replace.kind(), ProjReplace::Unnamed);
  // With no name given, the span of the argument is that of the word `project_replace` itself, and
  // `ident()` is null.
  EXPECT_EQ(column(*second.project_replace.span()), 30u);
  EXPECT_EQ(second.project_replace.ident(), nullptr);
  // The path as written, every token at its own span.
  EXPECT_EQ(compact(second.krate), "::a::b");
  // Each `::` is two trees, so `::a::b` makes six: index 0 is the first colon at column 55, 2 is
  // `a` at 57 and 5 is `b` at 60.
  ASSERT_EQ(second.krate.size(), 6u);
  EXPECT_EQ(column(second.krate[0].span()), 55u);
  EXPECT_EQ(column(second.krate[2].span()), 57u);
  EXPECT_EQ(column(second.krate[5].span()), 60u);

  const Args third = parse("#[pin(__private(project_replace = Own, crate = \"f::m\"))]");
  EXPECT_EQ(third.project_replace.kind(), ProjReplace::Named);
  EXPECT_EQ(third.project_replace.ident()->text(), "Own");
  // Even with a name given, the span is that of the keyword at column 17, not of `Own` at column
  // 35.
  EXPECT_EQ(column(*third.project_replace.span()), 17u);
  // Neither `UnsafeUnpin` nor `!Unpin` was written, and this is the mode that then applies.
  EXPECT_EQ(third.unpin_mode.kind, UnpinMode::Conditional);
  // A path in a string stands at the string.
  EXPECT_EQ(compact(third.krate), "f::m");
  for (const TokenTree& tree : third.krate)
    EXPECT_EQ(column(tree.span()), 48u);
}

}  // namespace
}  // namespace moorage::projection

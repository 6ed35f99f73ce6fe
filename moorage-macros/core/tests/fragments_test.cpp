// Every kind of macro_rules! fragment in the places where the compiler
// accepts it, as macro_rules! hands it over: in an invisible group (`$(
// ... )` in the sources), except `ident`, `lifetime` and `tt`, which the
// compiler passes on as their tokens.

#include <gtest/gtest.h>

#include "syntax/full/parse_full.h"
#include "tests/full_support.h"
#include "token/text.h"
#include "tools/extents.h"

namespace moorage::syntax {
namespace {

using token::TokenStream;

// Whether a parsed invisible group stands anywhere under `node`.
bool fragments_keeps_group(const Node& node) {
  // The delimiter is read from the node's own token, so a group in visible delimiters does not
  // count itself, though its children are still searched.
  if (node.is_group() && node.token().is_group(token::Delimiter::None)) return true;
  for (const Node& child : node.children()) {
    if (fragments_keeps_group(child)) return true;
  }
  return false;
}

// One source and what its tree should look like; `kind` serves as a label in failure messages and
// does not steer the parsing.
struct FragmentCase {
  const char* kind;
  const char* source;
  // Whether the tree keeps a group: only a whole type, expression or
  // pattern does.
  bool kept;
};

TEST(Fragments, EveryKindWhereTheCompilerTakesIt) {
  // `kept` depends on where a fragment stands as well as on its kind. A block fragment as a
  // function body, `fn f() $({ 1 })`, leaves no group, while the same kind as a match arm's value,
  // `_ => $({})`, stands as a whole expression and keeps one. One kept group anywhere makes the
  // whole case true: the literal in `#[doc = $("x")]` leaves none, but `A<$(3)>` in the same
  // source does. An empty `$()` is a visibility fragment that matched nothing.
  const FragmentCase cases[] = {
      {"block", "fn f() $({ 1 })", false},
      {"block", "fn f() { if x $({}) else $({}); loop $({}) while x $({}) unsafe $({}) }", false},
      {"block", "fn f() { for x in y $({}) let g = || $({ 2 }); match x { _ => $({}) } }", true},
      {"stmt", "fn f() { $(let x = 1); $(x + 1); $(fn g() {}) $(struct S;) $(x) }", true},
      {"expr", "fn f() { let y = $(a + b) * 2; g($(x), $(&y)); $(x).f()[$(i)]; -$(1) }", true},
      {"expr", "fn f() -> u8 { match $(x) { _ if $(c) => $(1), _ => return $(2) } }", true},
      {"expr", "fn f() { if $(c) {} while $(c) {} for x in $(0..n) {} S { a: $(x) }; }", true},
      {"expr", "fn f() { let r = $(a)..$(b); let c = || $(x); $(a) = $(b); }", true},
      {"expr", "const C: [u8; $(N)] = $([0; N]); static S: u8 = $(1);", true},
      {"expr", "enum E { A = $(1 << 2) } struct S<const N: usize>(A<$(N + 1)>);", true},
      {"expr", "#[doc = $(concat!(\"a\", \"b\"))] fn f() {}", false},
      {"pat", "fn f() { let $(Some(x)) = y; if let $(A | B) = z {} for $((a, b)) in v {} }", true},
      {"pat", "fn f() { match x { $(A::B) | $(_) => {} S { a: $(x), .. } => {} } }", true},
      {"pat_param", "fn f($(x): u8, $((a, b)): (u8, u8)) { let g = |$(y), $(mut z)| y; }", true},
      {"ty", "struct S<T = $(u8)> { a: $(Vec<u8>), b: [$(T); 2], c: &$(dyn Tr) }", true},
      {"ty", "fn f(x: $(u8)) -> $(Option<u8>) where $(T): Copy { let y: $(u8) = x as $(u8); }",
       true},
      {"ty", "impl $(S) {} impl Tr for $(S) {} type A = $(u8); const C: $(u8) = 1;", true},
      {"ty", "fn f() { let x: <$(T) as Tr>::X = Vec::<$(u8)>::new(); }", true},
      {"path", "struct S { a: $(a::B), b: Vec<$(a::C<u8>)> } impl $(a::Tr) for S {}", true},
      {"path", "fn f<T: $(a::Tr)>() { $(a::g)(); let s = $(a::S) { x: 1 }; }", true},
      {"path", "fn f() { match x { $(a::B)(y) => {} $(a::C) { z } => {} $(a::D) => {} } }", true},
      {"path", "#[$(a::b)] pub(in $(crate::m)) fn f() {}", false},
      {"ident", "struct S { x: u8 } fn x() { let x = x; x.x; }", false},
      {"lifetime", "struct S<'a, T: 'a>(&'a T); fn f() { 'a: loop { break 'a; } }", false},
      {"vis", "$(pub) fn f() {} $(pub(crate)) struct S { $(pub) a: u8 } $() struct T;", false},
      {"vis", "impl S { $(pub) fn f() {} $() const C: u8 = 1; } enum E { $() A }", false},
      {"meta", "#[$(derive(Debug))] #[$(doc = \"x\")] #[cfg_attr(x, $(inline))] struct S;", false},
      {"meta", "#![$(allow(dead_code))] fn f() {}", false},
      {"item", "$(fn f() {}) mod m { $(struct S;) } fn g() { $(use a::b;) }", false},
      {"item", "impl S { $(fn f() {}) } trait T { $(fn g();) }", false},
      {"literal", "fn f() { let x = $(1); match x { $(1) => {} $(2)..=$(5) => {} } }", true},
      {"literal", "#[doc = $(\"x\")] struct S<const N: u8 = 3>(A<$(3)>);", true},
      {"tt", "fn f() { m!($ x); a + ( b ); }", false},
  };
  for (const FragmentCase& c : cases) {
    // The trace adds the source to failures, since several cases share a kind.
    SCOPED_TRACE(c.source);
    test::Parsed parsed = test::parse_with_fragments(c.source, parse_file, false, full_grammar());
    if (!parsed.result.ok()) {
      // A failed parse has no tree for the checks below to read, so the case is reported and
      // skipped while the remaining ones still run.
      ADD_FAILURE() << c.kind << ": " << test::describe(parsed.result.error(), parsed.spans);
      continue;
    }
    // Compared in both directions: a group lost from a type, expression or pattern fails just as
    // one left over in an attribute or a visibility does. The dumped tree in the message shows
    // which happened.
    EXPECT_EQ(fragments_keeps_group(*parsed.result), c.kept)
        << c.kind << ": " << test::dump(*parsed.result);
    // Printing the tree must give back the source's tokens. The parsed tokens may still hold
    // groups that the tree no longer has, as in `$(pub) fn f() {}`, so they are not compared as
    // they stand: open_looked_through first adapts them to the printed stream.
    const TokenStream printed = to_tokens(*parsed.result);
    String why;
    // same_tokens fills `why` while the condition is evaluated, and gtest builds the streamed
    // message after that, so the reason is there when it is printed.
    EXPECT_TRUE(test::same_tokens(test::open_looked_through(parsed.tokens, printed), printed, &why))
        << c.kind << ": " << why;
    // What the macro's grammar reads of the same items ends where the full
    // grammar's constructs end.
    Vec<tools::Mismatch> mismatches;
    // check_extents takes these counters by name along with the list; the verdict here rests on
    // the mismatches alone.
    std::size_t items = 0;
    std::size_t runs = 0;
    tools::check_extents(*parsed.result, mismatches, items, runs);
    // An empty list passes. Otherwise each disagreement becomes a failure of its own, with the
    // tokens from both readings one above the other, so that one case can show several at once.
    for (const tools::Mismatch& mismatch : mismatches) {
      ADD_FAILURE() << c.kind << ": " << mismatch.what << ": " << mismatch.reason
                    << "\n  full:  " << token::to_text(mismatch.expected)
                    << "\n  macro: " << token::to_text(mismatch.actual);
    }
  }
}

}  // namespace
}  // namespace moorage::syntax

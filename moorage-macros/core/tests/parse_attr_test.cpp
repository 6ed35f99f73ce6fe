// Attributes, meta items and visibility.

#include <gtest/gtest.h>

#include <string>

#include "syntax/full/parse_full.h"
#include "syntax/parse.h"
#include "tests/full_support.h"

namespace moorage::syntax {
namespace {

using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

using test::DumpCase;
using test::ErrorCase;

// Folds the attribute list into a single Node, so that the error check further down can run the
// list parser in the same way as the parsers that return one node.
Result<Node> outer_attributes(ParseStream& input) {
  return test::collect(input, parse_outer_attributes);
}

TEST(ParseAttr, Attributes) {
  // The arguments stay raw tokens here: `path = a + b` dumps as `= a + b`, with no expression
  // node. A doc comment is already `#` and a bracket group holding `doc = "..."` when it leaves
  // the lexer, so `/// Docs.` dumps like a written `#[doc = " Docs."]`, leading space included.
  const DumpCase cases[] = {
      {"#[inline]", "(Attribute # [(Path (PathSegment inline)) (AttrArgs)])"},
      {"#![allow(dead_code)]",
       "(Attribute # ! [(Path (PathSegment allow)) (AttrArgs (dead_code))])"},
      {"#[::core::prelude::v1::test]",
       "(Attribute # [(Path : : (PathSegment core) : : (PathSegment prelude) : : (PathSegment v1) "
       ": : (PathSegment test)) (AttrArgs)])"},
      {"#[unsafe(no_mangle)]",
       "(Attribute # [(Path (PathSegment unsafe)) (AttrArgs (no_mangle))])"},
      {"#[a[b c]]", "(Attribute # [(Path (PathSegment a)) (AttrArgs [b c])])"},
      {"#[a{}]", "(Attribute # [(Path (PathSegment a)) (AttrArgs {})])"},
      {"#[doc = \"x\"]", "(Attribute # [(Path (PathSegment doc)) (AttrArgs = \"x\")])"},
      {"/// Docs.", "(Attribute # [(Path (PathSegment doc)) (AttrArgs = \" Docs.\")])"},
      {"#[path = a + b]", "(Attribute # [(Path (PathSegment path)) (AttrArgs = a + b)])"},
      // A `$m:meta` fragment, and a `$p:path` one with arguments after it,
      // read through.
      {"#[$(doc = \"x\")]", "(Attribute # [(Path (PathSegment doc)) (AttrArgs = \"x\")])"},
      {"#[$(a::b)(x)]",
       "(Attribute # [(Path (PathSegment a) : : (PathSegment b)) (AttrArgs (x))])"},
  };
  test::check_full_dumps(parse_attribute, cases);

  // Tokens after the last attribute of the list print raw at the end of the Verbatim, which shows
  // where the list stopped. In `#[a] #![b]` the outer list ends in front of the second `#` without
  // consuming it, so `# ! [b]` is left whole for whoever parses inner attributes.
  const DumpCase outer[] = {
      {"", "(Verbatim)"},
      {"#[a] /// b\n#[c] x",
       "(Verbatim (Attribute # [(Path (PathSegment a)) (AttrArgs)]) (Attribute # [(Path "
       "(PathSegment doc)) (AttrArgs = \" b\")]) (Attribute # [(Path (PathSegment c)) "
       "(AttrArgs)]) x)"},
      {"#[a] #![b]", "(Verbatim (Attribute # [(Path (PathSegment a)) (AttrArgs)]) # ! [b])"},
  };
  test::check_full_list_dumps(parse_outer_attributes, outer, true);

  // The mirror case: a doc comment written `//! b` counts as inner, and the list stops in front of
  // the outer `#[c]`.
  const DumpCase inner[] = {
      {"#![a] //! b\n#[c]",
       "(Verbatim (Attribute # ! [(Path (PathSegment a)) (AttrArgs)]) (Attribute # ! [(Path "
       "(PathSegment doc)) (AttrArgs = \" b\")]) # [c])"},
  };
  test::check_full_list_dumps(parse_inner_attributes, inner, true);
}

TEST(ParseAttr, Visibility) {
  // There is a Visibility node in every result, an empty one when nothing was written, and then no
  // token is consumed. Parentheses join `pub` only if they hold exactly `crate`, `self` or
  // `super`, or start with `in`. One token of lookahead is not enough: `pub(crate::A)` and
  // `pub(crate, u8)` also begin with `crate`, yet their parentheses must remain for the field
  // type.
  const DumpCase cases[] = {
      {"", "(Verbatim (Visibility))"},
      {"pub", "(Verbatim (Visibility pub))"},
      {"pub(crate) fn", "(Verbatim (Visibility pub (crate)) fn)"},
      {"pub(self)", "(Verbatim (Visibility pub (self)))"},
      {"pub(super)", "(Verbatim (Visibility pub (super)))"},
      {"pub(in a::b)",
       "(Verbatim (Visibility pub (in (Path (PathSegment a) : : (PathSegment b)))))"},
      {"pub(in crate)", "(Verbatim (Visibility pub (in (Path (PathSegment crate)))))"},
      // Not a restriction: the parentheses belong to a tuple field's type.
      {"pub (u8, u16)", "(Verbatim (Visibility pub) (u8, u16))"},
      {"pub(crate::A)", "(Verbatim (Visibility pub) (crate::A))"},
      {"pub(crate, u8)", "(Verbatim (Visibility pub) (crate, u8))"},
      {"crate", "(Verbatim (Visibility) crate)"},
      // `$vis:vis` fragments, empty ones too, read through: an empty one
      // is no token at all.
      // The empty one stays where it was, in front of `x`, and prints as
      // nothing.
      {"$() x", "(Verbatim (Visibility)  x)"},
      {"$(pub)", "(Verbatim (Visibility pub))"},
      {"$(pub(crate))", "(Verbatim (Visibility pub (crate)))"},
      {"$($(pub))", "(Verbatim (Visibility pub))"},
      {"$($())", "(Verbatim (Visibility))"},
      // What follows stays whole in its group.
      {"$(u8)", "(Verbatim (Visibility) u8)"},
      {"$(pub u8)", "(Verbatim (Visibility pub) u8)"},
      {"$($(u8))", "(Verbatim (Visibility) u8)"},
  };
  test::check_full_prefix_dumps(parse_visibility, cases);
}

TEST(ParseAttr, MetaLists) {
  // Commas are kept as children, so a trailing one shows in the dump and an empty list is valid.
  // In `$(a)(b)` the path comes from inside the fragment and its arguments from after it, and both
  // end up in one Meta.
  const DumpCase cases[] = {
      {"", "(MetaList)"},
      {"C", "(MetaList (Meta (Path (PathSegment C))))"},
      {"C, packed(2),",
       "(MetaList (Meta (Path (PathSegment C))) , (Meta (Path (PathSegment packed)) (2)) ,)"},
      {"a::b, ::c, d[x], e{y}, unsafe(no_mangle)",
       "(MetaList (Meta (Path (PathSegment a) : : (PathSegment b))) , (Meta (Path : : "
       "(PathSegment c))) , (Meta (Path (PathSegment d)) [x]) , (Meta (Path (PathSegment e)) "
       "{y}) , (Meta (Path (PathSegment unsafe)) (no_mangle)))"},
      // Fragments are read through.
      {"$(C), $(packed(2)), $(a)(b)",
       "(MetaList (Meta (Path (PathSegment C))) , (Meta (Path (PathSegment packed)) (2)) , (Meta "
       "(Path (PathSegment a)) (b)))"},
  };
  test::check_full_dumps(parse_meta_list, cases);
}

TEST(ParseAttr, NameValueMetasTakeExpressions) {
  // Unlike the arguments of a whole attribute, the value after `=` is parsed here: `8` becomes an
  // ExprLit and `Name` an ExprPath.
  const DumpCase cases[] = {
      {"C, align = 8",
       "(MetaList (Meta (Path (PathSegment C))) , (Meta (Path (PathSegment align)) = (ExprLit "
       "8)))"},
      {"project = Name, doc = \"x\",",
       "(MetaList (Meta (Path (PathSegment project)) = (ExprPath (Path (PathSegment Name)))) , "
       "(Meta (Path (PathSegment doc)) = (ExprLit \"x\")) ,)"},
  };
  test::check_full_dumps(parse_meta_list, cases);
}

TEST(ParseAttr, Errors) {
  // Where input runs out inside a group, the error points at the closing delimiter: in `#[]` that
  // is the `]` at column 3. A lone `#` has no such delimiter after it, so the error falls back to
  // the call site.
  const ErrorCase attrs[] = {
      {"x", "expected `#` @ 1:1"},
      {"#", "unexpected end of input, expected `[` @ call site"},
      {"#x", "expected `[` @ 1:2"},
      {"#(a)", "expected `[` @ 1:2"},
      {"#[]", "unexpected end of input, expected identifier @ 1:3"},
      {"#[a b]", "unexpected token @ 1:5"},
      {"#[a(b) c]", "unexpected token @ 1:8"},
      {"#[a = ]", "unexpected end of input, expected expression @ 1:7"},
      // A simple path ends before a `::` that no name follows (a use tree
      // goes on there), so what follows is left over.
      {"#[a::]", "unexpected token @ 1:4"},
      {"#[a::\"b\"]", "unexpected token @ 1:4"},
      {"#[\"a\"]", "expected identifier @ 1:3"},
      {"#[$(a b)]", "unexpected token @ 1:7"},
  };
  test::check_full_errors(parse_attribute, attrs);

  // A `#` followed by `!` ends the outer list quietly, but a `#` followed by anything else than a
  // bracket is an error, not a leftover.
  const ErrorCase outer[] = {
      {"#[a] #b", "expected `[` @ 1:7"},
  };
  test::check_full_errors(outer_attributes, outer);

  // Once `in` is seen the parentheses must be a restriction. A bad path is then reported instead
  // of leaving the group as a tuple field's type.
  const ErrorCase vis[] = {
      {"pub(in)", "unexpected end of input, expected identifier @ 1:7"},
      {"pub(in a b)", "unexpected token @ 1:10"},
      {"pub(in a::)", "unexpected token @ 1:9"},
      {"pub(in 1)", "expected identifier @ 1:8"},
      {"$(pub(in))", "unexpected end of input, expected identifier @ 1:9"},
  };
  test::check_full_errors(parse_visibility, vis);

  // Two fragments side by side are still two metas: `$(a)$(b)` fails at `b`, column 7, for want of
  // a comma. A second comma in a row fails as a missing name, since a meta has to start there.
  const ErrorCase metas[] = {
      {"C packed", "expected `,` @ 1:3"},    {"\"x\"", "expected identifier @ 1:1"},
      {"C,,", "expected identifier @ 1:3"},  {"a::", "expected `,` @ 1:2"},
      {"(a::)", "expected `,` @ 1:3", true}, {"(a b)", "expected `,` @ 1:4", true},
      {"$(a b)", "expected `,` @ 1:5"},      {"$(a)$(b)", "expected `,` @ 1:7"},
  };
  test::check_full_errors(parse_meta_list, metas);
}

TEST(ParseAttr, DeepInvisibleGroupsAreReadThrough) {
  // macro_rules! can wrap a fragment in as many invisible groups as it has
  // levels. The cursor steps through them without a recursion of its own,
  // so however many there are, the fragment reads as its tokens.
  const TokenStream pub{TokenTree::ident("pub", 0)};
  const TokenStream meta{TokenTree::ident("a", 0)};
  TokenStream deep_vis = pub;
  TokenStream deep_meta = meta;
  // Built by hand because the lexer refuses text nested more than 512 levels deep. Each pass puts
  // one more invisible group around the previous stream.
  for (int i = 0; i < 10000; ++i) {
    deep_vis = TokenStream{TokenTree::group(Delimiter::None, deep_vis, 0)};
    deep_meta = TokenStream{TokenTree::group(Delimiter::None, deep_meta, 0)};
  }
  // Built after the loop, so that the visible bracket holds the fully wrapped meta.
  const TokenStream deep_attr{TokenTree::punct('#', token::Spacing::Alone, 0),
                              TokenTree::group(Delimiter::Bracket, deep_meta, 0)};
  // The table only points at the streams above, which must outlive the loop below.
  const struct {
    const TokenStream* tokens;
    ParseFn parse;
    const char* dump;
  } cases[] = {
      {&deep_vis, parse_visibility, "(Visibility pub)"},
      {&deep_meta, parse_meta, "(Meta (Path (PathSegment a)))"},
      {&deep_attr, parse_attribute, "(Attribute # [(Path (PathSegment a)) (AttrArgs)])"},
  };
  for (const auto& c : cases) {
    Result<Node> result = parse_all(*c.tokens, c.parse, full_grammar());
    ASSERT_TRUE(result.ok()) << result.error().text();
    // The expected dumps show no trace of the 10000 wrappers.
    EXPECT_EQ(test::dump(*result), c.dump);
  }
}

}  // namespace
}  // namespace moorage::syntax

// Attributes, meta items and visibility.

#include <gtest/gtest.h>

#include <string>

#include "syntax/parse.h"
#include "tests/syntax_support.h"

namespace moorage::syntax {
namespace {

using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

using test::DumpCase;
using test::ErrorCase;

Result<Node> outer_then_rest(ParseStream& input) {
  return test::collect_then_rest(input, parse_outer_attributes);
}

Result<Node> inner_then_rest(ParseStream& input) {
  return test::collect_then_rest(input, parse_inner_attributes);
}

TEST(ParseAttr, Attributes) {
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
      // A `$m:meta` fragment, and a `$p:path` one with arguments after it.
      {"#[$(doc = \"x\")]", "(Attribute # [<<(Path (PathSegment doc)) (AttrArgs = \"x\")>>])"},
      {"#[$(a::b)(x)]",
       "(Attribute # [(Path <<(Path (PathSegment a) : : (PathSegment b))>>) (AttrArgs (x))])"},
  };
  test::check_dumps(parse_attribute, cases);

  const DumpCase outer[] = {
      {"", "(Verbatim)"},
      {"#[a] /// b\n#[c] x",
       "(Verbatim (Attribute # [(Path (PathSegment a)) (AttrArgs)]) (Attribute # [(Path "
       "(PathSegment doc)) (AttrArgs = \" b\")]) (Attribute # [(Path (PathSegment c)) "
       "(AttrArgs)]) x)"},
      {"#[a] #![b]", "(Verbatim (Attribute # [(Path (PathSegment a)) (AttrArgs)]) # ! [b])"},
  };
  test::check_dumps(outer_then_rest, outer);

  const DumpCase inner[] = {
      {"#![a] //! b\n#[c]",
       "(Verbatim (Attribute # ! [(Path (PathSegment a)) (AttrArgs)]) (Attribute # ! [(Path "
       "(PathSegment doc)) (AttrArgs = \" b\")]) # [c])"},
  };
  test::check_dumps(inner_then_rest, inner);
}

TEST(ParseAttr, Visibility) {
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
      // `$vis:vis` fragments, empty ones too.
      {"$() x", "(Verbatim (Visibility <<(Visibility)>>) x)"},
      {"$(pub)", "(Verbatim (Visibility <<(Visibility pub)>>))"},
      {"$(pub(crate))", "(Verbatim (Visibility <<(Visibility pub (crate))>>))"},
      {"$($(pub))", "(Verbatim (Visibility <<(Visibility <<(Visibility pub)>>)>>))"},
      {"$($())", "(Verbatim (Visibility <<(Visibility <<(Visibility)>>)>>))"},
      // Any other invisible group is left where it is.
      {"$(u8)", "(Verbatim (Visibility) u8)"},
      {"$(pub u8)", "(Verbatim (Visibility) pub u8)"},
      {"$(pub(in))", "(Verbatim (Visibility) pub(in))"},
      {"$($(u8))", "(Verbatim (Visibility) u8)"},
  };
  test::check_dumps([](ParseStream& input) { return test::then_rest(input, parse_visibility); },
                    cases);
}

TEST(ParseAttr, MetaLists) {
  const DumpCase cases[] = {
      {"", "(MetaList)"},
      {"C", "(MetaList (Meta (Path (PathSegment C))))"},
      {"C, packed(2),",
       "(MetaList (Meta (Path (PathSegment C))) , (Meta (Path (PathSegment packed)) (2)) ,)"},
      {"a::b, ::c, d[x], e{y}, unsafe(no_mangle)",
       "(MetaList (Meta (Path (PathSegment a) : : (PathSegment b))) , (Meta (Path : : "
       "(PathSegment c))) , (Meta (Path (PathSegment d)) [x]) , (Meta (Path (PathSegment e)) "
       "{y}) , (Meta (Path (PathSegment unsafe)) (no_mangle)))"},
      {"$(C), $(packed(2)), $(a)(b)",
       "(MetaList (Meta <<(Meta (Path (PathSegment C)))>>) , (Meta <<(Meta (Path (PathSegment "
       "packed)) (2))>>) , (Meta (Path <<(Path (PathSegment a))>>) (b)))"},
  };
  test::check_dumps(parse_meta_list, cases);
}

TEST(ParseAttr, NameValueMetasTakeExpressions) {
  const DumpCase cases[] = {
      {"C, align = 8",
       "(MetaList (Meta (Path (PathSegment C))) , (Meta (Path (PathSegment align)) = (ExprLit "
       "8)))"},
      {"project = Name, doc = \"x\",",
       "(MetaList (Meta (Path (PathSegment project)) = (ExprPath (Path (PathSegment Name)))) , "
       "(Meta (Path (PathSegment doc)) = (ExprLit \"x\")) ,)"},
  };
  test::check_dumps(parse_meta_list, cases);
}

TEST(ParseAttr, Errors) {
  const ErrorCase attrs[] = {
      {"x", "expected `#` @ 1:1"},
      {"#", "unexpected end of input, expected `[` @ call site"},
      {"#x", "expected `[` @ 1:2"},
      {"#(a)", "expected `[` @ 1:2"},
      {"#[]", "unexpected end of input, expected identifier @ 1:3"},
      {"#[a b]", "unexpected token @ 1:5"},
      {"#[a(b) c]", "unexpected token @ 1:8"},
      {"#[a = ]", "unexpected end of input, expected expression @ 1:7"},
      {"#[a::]", "unexpected end of input, expected identifier @ 1:6"},
      {"#[a::\"b\"]", "expected identifier @ 1:6"},
      {"#[\"a\"]", "expected identifier @ 1:3"},
      {"#[$(a b)]", "unexpected token @ 1:7"},
  };
  test::check_errors(parse_attribute, attrs);

  const ErrorCase outer[] = {
      {"#[a] #b", "expected `[` @ 1:7"},
  };
  test::check_errors(outer_then_rest, outer);

  const ErrorCase vis[] = {
      {"pub(in)", "unexpected end of input, expected identifier @ 1:7"},
      {"pub(in a b)", "unexpected token @ 1:10"},
      {"pub(in a::)", "unexpected token @ 1:9"},
      {"pub(in 1)", "expected identifier @ 1:8"},
  };
  test::check_errors(parse_visibility, vis);

  const ErrorCase metas[] = {
      {"C packed", "expected `,` @ 1:3"},
      {"\"x\"", "expected identifier @ 1:1"},
      {"C,,", "expected identifier @ 1:3"},
      {"a::", "unexpected end of input, expected identifier @ call site"},
      {"(a::)", "unexpected end of input, expected identifier @ 1:5", true},
      {"(a b)", "expected `,` @ 1:4", true},
      {"$(a b)", "expected meta item @ 1:2"},
      {"$(a)$(b)", "expected `,` @ 1:6"},
  };
  test::check_errors(parse_meta_list, metas);
}

TEST(ParseAttr, DeepInvisibleGroupsAreRefusedNotACrash) {
  // macro_rules! can wrap a fragment in as many invisible groups as it has
  // levels; past the depth limit these are refused.
  const TokenStream pub{TokenTree::ident("pub", 0)};
  const TokenStream meta{TokenTree::ident("a", 0)};
  TokenStream deep_vis = pub;
  TokenStream deep_meta = meta;
  for (int i = 0; i < 10000; ++i) {
    deep_vis = TokenStream{TokenTree::group(Delimiter::None, deep_vis, 0)};
    deep_meta = TokenStream{TokenTree::group(Delimiter::None, deep_meta, 0)};
  }
  EXPECT_FALSE(parse_all(deep_vis, parse_visibility).ok());
  EXPECT_FALSE(parse_all(deep_meta, parse_meta).ok());
  const TokenStream deep_attr{TokenTree::punct('#', token::Spacing::Alone, 0),
                              TokenTree::group(Delimiter::Bracket, deep_meta, 0)};
  Result<Node> attr = parse_all(deep_attr, parse_attribute);
  ASSERT_FALSE(attr.ok());
  EXPECT_NE(attr.error().text().find("nested more than"), std::string::npos) << attr.error().text();
}

}  // namespace
}  // namespace moorage::syntax

// Attributes, meta items and visibility.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "syntax/parse.h"
#include "tests/syntax_support.h"

namespace moorage::syntax {
namespace {

using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

// The lexer cannot write what macro_rules! hands over, so test sources spell
// it: `$( ... )` is an invisible group around its content, `$crate` the one
// identifier.
TokenStream attr_test_mark(const TokenStream& in) {
  TokenStream out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const TokenTree& tree = in[i];
    const TokenTree* next = i + 1 < in.size() ? &in[i + 1] : nullptr;
    if (tree.is_punct('$') && next != nullptr && next->is_group(Delimiter::Parenthesis)) {
      out.push_back(TokenTree::group(Delimiter::None, attr_test_mark(next->stream()), next->span(),
                                     next->span_open(), next->span_close()));
      ++i;
    } else if (tree.is_punct('$') && next != nullptr && next->is_ident("crate")) {
      out.push_back(TokenTree::ident("$crate", tree.span()));
      ++i;
    } else if (tree.is_group()) {
      out.push_back(TokenTree::group(tree.delimiter(), attr_test_mark(tree.stream()), tree.span(),
                                     tree.span_open(), tree.span_close()));
    } else {
      out.push_back(tree);
    }
  }
  return out;
}

test::Parsed attr_test_parse(std::string_view source, ParseFn parse) {
  test::Parsed parsed;
  parsed.tokens = attr_test_mark(test::lex(source, parsed.spans));
  parsed.result = parse_all(parsed.tokens, parse);
  return parsed;
}

struct DumpCase {
  const char* source;
  const char* dump;
};

// Every case parses to `dump` and prints back as exactly its input tokens.
void attr_test_dumps(const DumpCase* cases, std::size_t count, ParseFn parse) {
  for (std::size_t i = 0; i < count; ++i) {
    const DumpCase& c = cases[i];
    test::Parsed parsed = attr_test_parse(c.source, parse);
    if (!parsed.result.ok()) {
      ADD_FAILURE() << c.source << ": " << test::describe(parsed.result.error(), parsed.spans);
      continue;
    }
    EXPECT_EQ(test::dump(*parsed.result), c.dump) << c.source;
    std::string why;
    EXPECT_TRUE(test::same_tokens(parsed.tokens, to_tokens(*parsed.result), &why))
        << c.source << ": " << why;
  }
}

struct ErrorCase {
  const char* source;
  const char* error;  // "message @ line:column"
  // Parse the content of the group `source` is, so that the end of input
  // is its closing delimiter.
  bool in_group = false;
};

void attr_test_errors(const ErrorCase* cases, std::size_t count, ParseFn parse) {
  for (std::size_t i = 0; i < count; ++i) {
    const ErrorCase& c = cases[i];
    test::Parsed parsed;
    parsed.tokens = attr_test_mark(test::lex(c.source, parsed.spans));
    if (c.in_group) {
      ASSERT_EQ(parsed.tokens.size(), 1u) << c.source;
      const TokenTree& group = parsed.tokens[0];
      parsed.result = parse_all(group.stream(), parse, group.span_close());
    } else {
      parsed.result = parse_all(parsed.tokens, parse);
    }
    if (parsed.result.ok()) {
      ADD_FAILURE() << c.source << ": parsed as " << test::dump(*parsed.result);
      continue;
    }
    EXPECT_EQ(test::describe(parsed.result.error(), parsed.spans), c.error) << c.source;
  }
}

// `parse`, then whatever it left, as leaves: shows where it stops.
Result<Node> attr_test_then_rest(ParseStream& input, ParseFn parse) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY_ASSIGN(Node node, parse(input));
  out.children().push_back(std::move(node));
  input.rest(out.children());
  return out;
}

Result<Node> attr_test_outer_then_rest(ParseStream& input) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY(parse_outer_attributes(input, out.children()));
  input.rest(out.children());
  return out;
}

Result<Node> attr_test_inner_then_rest(ParseStream& input) {
  Node out(NodeKind::Verbatim);
  MOORAGE_TRY(parse_inner_attributes(input, out.children()));
  input.rest(out.children());
  return out;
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
  attr_test_dumps(cases, std::size(cases), parse_attribute);

  const DumpCase outer[] = {
      {"", "(Verbatim)"},
      {"#[a] /// b\n#[c] x",
       "(Verbatim (Attribute # [(Path (PathSegment a)) (AttrArgs)]) (Attribute # [(Path "
       "(PathSegment doc)) (AttrArgs = \" b\")]) (Attribute # [(Path (PathSegment c)) "
       "(AttrArgs)]) x)"},
      {"#[a] #![b]", "(Verbatim (Attribute # [(Path (PathSegment a)) (AttrArgs)]) # ! [b])"},
  };
  attr_test_dumps(outer, std::size(outer), attr_test_outer_then_rest);

  const DumpCase inner[] = {
      {"#![a] //! b\n#[c]",
       "(Verbatim (Attribute # ! [(Path (PathSegment a)) (AttrArgs)]) (Attribute # ! [(Path "
       "(PathSegment doc)) (AttrArgs = \" b\")]) # [c])"},
  };
  attr_test_dumps(inner, std::size(inner), attr_test_inner_then_rest);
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
  attr_test_dumps(cases, std::size(cases),
                  [](ParseStream& input) { return attr_test_then_rest(input, parse_visibility); });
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
  attr_test_dumps(cases, std::size(cases), parse_meta_list);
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
  attr_test_dumps(cases, std::size(cases), parse_meta_list);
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
  attr_test_errors(attrs, std::size(attrs), parse_attribute);

  const ErrorCase outer[] = {
      {"#[a] #b", "expected `[` @ 1:7"},
  };
  attr_test_errors(outer, std::size(outer), attr_test_outer_then_rest);

  const ErrorCase vis[] = {
      {"pub(in)", "unexpected end of input, expected identifier @ 1:7"},
      {"pub(in a b)", "unexpected token @ 1:10"},
      {"pub(in a::)", "unexpected token @ 1:9"},
      {"pub(in 1)", "expected identifier @ 1:8"},
  };
  attr_test_errors(vis, std::size(vis), parse_visibility);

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
  attr_test_errors(metas, std::size(metas), parse_meta_list);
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

/*
 * Runs tables of sources through a parser under the full grammar and checks two things for each:
 * the dump of the tree, and that printing the tree gives its tokens back. The tree may have
 * dropped some invisible groups, so the source tokens are first opened up to match what was
 * printed and only then compared. Whole parses and prefix parses have one checking function each,
 * and the table functions loop over it; the initializer-list overloads forward to the span ones.
 */
#include "tests/full_support.h"

#include <gtest/gtest.h>

#include <functional>

#include "syntax/full/parse_full.h"

namespace moorage::test {

using syntax::Node;
using syntax::NodeKind;
using syntax::ParseFn;
using syntax::ParseStream;
using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

// Walks both streams in step. With `a ⟦b c⟧ d` printed as `a b c d`, the group meets `b`, is
// replaced by its content, and `b`, `c` and `d` are then placed at 1, 2 and 3.
TokenStream open_looked_through(const TokenStream& tokens, const TokenStream& printed) {
  // The trees still to place, the next one last.
  Vec<const TokenTree*> pending;
  // Pushed backwards so that `back()` is the next tree in source order; the same holds for a
  // group's content below.
  for (std::size_t i = tokens.size(); i-- > 0;)
    pending.push_back(&tokens[i]);
  TokenStream out;
  std::size_t at = 0;
  while (!pending.empty()) {
    const TokenTree* tree = pending.back();
    pending.pop_back();
    // Null once `printed` has run out; the remaining trees are still copied, so output that is too
    // short shows as a difference.
    const TokenTree* there = at < printed.size() ? &printed[at] : nullptr;
    // The opening span tells nested invisible groups apart: if only the inner one was printed, the
    // outer must not be taken for it.
    const bool kept = there != nullptr && there->is_group(Delimiter::None) &&
                      there->span_open() == tree->span_open();
    if (tree->is_group(Delimiter::None) && !kept) {
      for (std::size_t i = tree->stream().size(); i-- > 0;)
        pending.push_back(&tree->stream()[i]);
      // `at` stays put, because opening a group places nothing yet.
      continue;
    }
    if (tree->is_group() && there != nullptr && there->is_group()) {
      out.push_back(TokenTree::group(tree->delimiter(),
                                     open_looked_through(tree->stream(), there->stream()),
                                     tree->span(), tree->span_open(), tree->span_close()));
    } else {
      out.push_back(*tree);
    }
    ++at;
  }
  return out;
}

void expect_full_dump(Str source, ParseFn parse, Str expected, bool brief_dump) {
  Parsed parsed = parse_with_fragments(source, parse, false, syntax::full_grammar());
  // The result has no value to dump after an error, so this row ends here and the table goes on.
  if (!parsed.result.ok()) {
    ADD_FAILURE() << source << ": " << describe(parsed.result.error(), parsed.spans);
    return;
  }
  const String full = dump(*parsed.result);
  EXPECT_EQ(brief_dump ? brief(full) : full, expected) << source;
  const TokenStream printed = syntax::to_tokens(*parsed.result);
  String why;
  EXPECT_TRUE(same_tokens(open_looked_through(parsed.tokens, printed), printed, &why))
      << source << ": " << why;
}

void check_full_dumps(ParseFn parse, std::span<const DumpCase> cases) {
  for (const DumpCase& c : cases)
    expect_full_dump(c.source, parse, c.dump);
}

void check_full_dumps(ParseFn parse, std::initializer_list<DumpCase> cases) {
  check_full_dumps(parse, std::span<const DumpCase>(cases.begin(), cases.size()));
}

void check_full_brief_dumps(ParseFn parse, std::span<const DumpCase> cases) {
  for (const DumpCase& c : cases)
    expect_full_dump(c.source, parse, c.dump, true);
}

void check_full_brief_dumps(ParseFn parse, std::initializer_list<DumpCase> cases) {
  check_full_brief_dumps(parse, std::span<const DumpCase>(cases.begin(), cases.size()));
}

namespace {

// The prefix tables: `read` appends what it reads to the Verbatim node.
void full_expect_prefix(Str source,
                        const std::function<token::Status(ParseStream&, Vec<Node>&)>& read,
                        Str expected, bool rest) {
  token::SourceMap spans;
  const TokenStream tokens = lex_with_fragments(source, spans);
  syntax::Parser parser(tokens, token::call_site, syntax::full_grammar());
  ParseStream& input = parser.input();
  Node out(NodeKind::Verbatim);
  token::Status status = read(input, out.children());
  // With `rest` false, leftover input is an error, so the later `input.rest` has nothing to add.
  if (status.ok() && !rest) status = input.expect_end();
  if (!status.ok()) {
    ADD_FAILURE() << source << ": " << describe(status.error(), spans);
    return;
  }
  // Must come before the leftover leaves are appended, as those were not made by the parse under
  // test.
  for (const Node& node : out.children())
    syntax::check_layout(node);
  input.rest(out.children());
  EXPECT_EQ(dump(out), expected) << source;
  const TokenStream printed = syntax::to_tokens(out);
  String why;
  EXPECT_TRUE(same_tokens(open_looked_through(tokens, printed), printed, &why))
      << source << ": " << why;
}

}  // namespace

void check_full_prefix_dumps(ParseFn parse, std::span<const DumpCase> cases) {
  for (const DumpCase& c : cases) {
    // Wraps a parser of one node as a reader that appends to a list, and lets leftover input
    // follow.
    full_expect_prefix(
        c.source,
        [parse](ParseStream& input, Vec<Node>& into) -> token::Status {
          MOORAGE_TRY_ASSIGN(Node node, parse(input));
          into.push_back(moorage::move(node));
          return token::Ok{};
        },
        c.dump, true);
  }
}

void check_full_prefix_dumps(ParseFn parse, std::initializer_list<DumpCase> cases) {
  check_full_prefix_dumps(parse, std::span<const DumpCase>(cases.begin(), cases.size()));
}

void check_full_list_dumps(ListParseFn parse, std::span<const DumpCase> cases, bool rest) {
  for (const DumpCase& c : cases)
    full_expect_prefix(c.source, parse, c.dump, rest);
}

void check_full_errors(ParseFn parse, std::span<const ErrorCase> cases) {
  check_errors(parse, cases, syntax::full_grammar());
}

void check_full_errors(ParseFn parse, std::initializer_list<ErrorCase> cases) {
  check_full_errors(parse, std::span<const ErrorCase>(cases.begin(), cases.size()));
}

Parsed parse_full_text(Str source, ParseFn parse) {
  Parsed parsed;
  // Uses plain `lex`, not `lex_with_fragments` as the prefix tables do. The result is returned
  // unchecked, so the caller must test it before use.
  parsed.tokens = test::lex(source, parsed.spans);
  parsed.result = syntax::parse_all(parsed.tokens, parse, syntax::full_grammar());
  return parsed;
}

}  // namespace moorage::test

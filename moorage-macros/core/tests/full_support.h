// What the tests of the tools' full grammar share: the support's parser
// tables run under full_grammar().
//
// The full grammar reads through the invisible groups of fragments except
// where one holds a whole type, expression or pattern, so a tree prints
// the groups it keeps and the content of the others. The tables here hold
// it to exactly that.
#pragma once

#include <initializer_list>
#include <span>

#include "syntax/cursor.h"
#include "tests/support.h"
#include "token/token_tree.h"

namespace moorage::test {

// `tokens` with every invisible group that `printed` does not hold in the
// same place (with the same spans) opened up: what printing a tree parsed
// from `tokens` gives back when the tree keeps the groups of `printed`.
token::TokenStream open_looked_through(const token::TokenStream& tokens,
                                       const token::TokenStream& printed);

// `source`, its fragments made real, parses under full_grammar() to `dump`
// (as `brief` writes it with `brief_dump`) and prints back as exactly its
// tokens, the groups the tree reads through opened.
void expect_full_dump(Str source, syntax::ParseFn parse, Str dump, bool brief_dump = false);

void check_full_dumps(syntax::ParseFn parse, std::span<const DumpCase> cases);
void check_full_dumps(syntax::ParseFn parse, std::initializer_list<DumpCase> cases);
void check_full_brief_dumps(syntax::ParseFn parse, std::span<const DumpCase> cases);
void check_full_brief_dumps(syntax::ParseFn parse, std::initializer_list<DumpCase> cases);
// `source`, its fragments made real, read under full_grammar() as far as
// `parse` goes: the dump is `(Verbatim`, what `parse` gave, the leaves of
// what it left, `)`. What `parse` gave is held to the layouts of its
// kinds, and all of it prints back as the tokens it came from.
void check_full_prefix_dumps(syntax::ParseFn parse, std::span<const DumpCase> cases);
void check_full_prefix_dumps(syntax::ParseFn parse, std::initializer_list<DumpCase> cases);
// The same for a parse that appends what it reads to a list (outer
// attributes, bounds, a qualified path); `rest` says whether the leaves of
// what it left follow, or it must use up the input.
void check_full_list_dumps(ListParseFn parse, std::span<const DumpCase> cases, bool rest);

// check_errors under full_grammar().
void check_full_errors(syntax::ParseFn parse, std::span<const ErrorCase> cases);
void check_full_errors(syntax::ParseFn parse, std::initializer_list<ErrorCase> cases);

// All of `source` parsed under full_grammar(), for the tests that look at the
// result themselves.
Parsed parse_full_text(Str source, syntax::ParseFn parse);

}  // namespace moorage::test

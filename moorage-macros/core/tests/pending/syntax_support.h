// Helpers for tests of the syntax layer: lex and parse text, look at trees.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/node.h"
#include "syntax/parse_stream.h"
#include "token/source_map.h"
#include "token/token_tree.h"

namespace moorage::test {

// `source` lexed, with its spans recorded in `spans`; an empty stream (and a
// failed test) when it does not lex.
token::TokenStream lex(std::string_view source, token::SourceMap& spans);

struct Parsed {
  token::SourceMap spans;
  token::TokenStream tokens;
  token::Result<syntax::Node> result = token::Error::at(0, "not parsed");
};

// All of `source`, parsed with `parse`, which must use it up.
Parsed parse(std::string_view source, syntax::ParseFn parse);

// The tree as an S-expression: a construct as `(Kind child...)`, a leaf as
// its text, a parsed group as its delimiters around its children:
//   `&'a T` as a type: (TypeReference & (Lifetime ' a) (TypePath (Path (PathSegment T))))
std::string dump(const syntax::Node& node);

// Text without spaces or line breaks: tables that compare generated tokens
// compare them, not their layout.
std::string compact(std::string_view text);
std::string compact(const token::TokenStream& tokens);

// The first message of `error` and where it starts: "expected `,` @ 1:7".
std::string describe(const token::Error& error, const token::SourceMap& spans);

// The source text an error covers, from the start of its first message's
// start span to the end of its end span: what a user sees underlined.
std::string located_text(std::string_view source, const token::SourceMap& spans,
                         const token::Error& error);

// "message @ `located text`", the form error tables compare against.
std::string describe_located(std::string_view source, const token::SourceMap& spans,
                             const token::Error& error);

// Whether `actual` holds exactly the trees of `expected`: kinds, text,
// spacing, delimiters and spans, at every depth. `why` says where not.
bool same_tokens(const token::TokenStream& expected, const token::TokenStream& actual,
                 std::string* why);

// ---- parser tables ----------------------------------------------------------

// The lexer cannot write what macro_rules! hands over, so test sources spell
// it: `$( ... )` is an invisible group around its content, `$crate` the one
// identifier. Everything else comes back as it was.
token::TokenStream with_fragments(const token::TokenStream& tokens);

// `source` lexed, its fragments made real (with_fragments), and parsed with
// `parse`: all of it, or with `in_group` the content of the one group the
// source is, so that the end of input is that group's closing delimiter.
Parsed parse_with_fragments(std::string_view source, syntax::ParseFn parse, bool in_group = false);

// A dump with single-name paths written as the name alone: `a` for
// (ExprPath (Path (PathSegment a))), so that tables of expressions, patterns
// and statements show structure.
std::string brief(std::string dump);

// `source`, its fragments made real, parses with `parse` to `dump` and
// prints back as exactly the tokens it was parsed from.
void expect_dump(std::string_view source, syntax::ParseFn parse, std::string_view dump);

// `source`, its fragments made real, does not parse with `parse`, and the
// error is `error`: "message @ line:column" (see `describe`). `in_group` as
// for parse_with_fragments.
void expect_error(std::string_view source, syntax::ParseFn parse, std::string_view error,
                  bool in_group = false);

struct DumpCase {
  const char* source;
  const char* dump;
};

struct ErrorCase {
  const char* source;
  const char* error;  // "message @ line:column"
  // Parse the content of the group `source` is, so that the end of input
  // is its closing delimiter.
  bool in_group = false;
};

// expect_dump for every case. The overloads for lists let a table stand in
// the call.
void check_dumps(syntax::ParseFn parse, std::span<const DumpCase> cases);
void check_dumps(syntax::ParseFn parse, std::initializer_list<DumpCase> cases);
// The same, with the dumps compared as `brief` writes them.
void check_brief_dumps(syntax::ParseFn parse, std::span<const DumpCase> cases);
void check_brief_dumps(syntax::ParseFn parse, std::initializer_list<DumpCase> cases);
// expect_error for every case.
void check_errors(syntax::ParseFn parse, std::span<const ErrorCase> cases);
void check_errors(syntax::ParseFn parse, std::initializer_list<ErrorCase> cases);

// `parse`, then whatever it left, as leaves of one Verbatim node: shows where
// a construct stops.
token::Result<syntax::Node> then_rest(syntax::ParseStream& input, syntax::ParseFn parse);

// A parser that appends what it reads (outer attributes, bounds) to a list.
using ListParseFn = token::Status (*)(syntax::ParseStream&, std::vector<syntax::Node>&);
// What `parse` appends, as the children of one Verbatim node.
token::Result<syntax::Node> collect(syntax::ParseStream& input, ListParseFn parse);
// The same, then whatever it left, as leaves.
token::Result<syntax::Node> collect_then_rest(syntax::ParseStream& input, ListParseFn parse);

}  // namespace moorage::test

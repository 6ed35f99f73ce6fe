// What the core's tests share: lexing and parsing text, looking at trees,
// describing errors where they are, comparing tokens exactly, and printing
// the core's strings in GoogleTest's messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>

#include "base/fault.h"
#include "base/str.h"
#include "base/string.h"
#include "base/vec.h"
#include "syntax/cursor.h"
#include "syntax/node.h"
#include "token/error.h"
#include "token/source_map.h"
#include "token/token_tree.h"

// ---- printing in GoogleTest ---------------------------------------------------

namespace moorage {

// Without these GoogleTest would print a Str as the list of its characters
// (it has begin() and end()), and could not print a String at all.
void PrintTo(Str text, std::ostream* out);
void PrintTo(const String& text, std::ostream* out);
std::ostream& operator<<(std::ostream& out, Str text);
std::ostream& operator<<(std::ostream& out, const String& text);

}  // namespace moorage

namespace testing::internal {

// Compared with one of the core's strings, a C string prints as text, as it
// does compared with a std::string; GoogleTest would print its address.
template <>
class FormatForComparison<const char*, moorage::Str> {
 public:
  static std::string Format(const char* value) { return PrintToString(value); }
};
template <>
class FormatForComparison<const char*, moorage::String> {
 public:
  static std::string Format(const char* value) { return PrintToString(value); }
};
template <>
class FormatForComparison<char*, moorage::Str> {
 public:
  static std::string Format(char* value) { return PrintToString(value); }
};
template <>
class FormatForComparison<char*, moorage::String> {
 public:
  static std::string Format(char* value) { return PrintToString(value); }
};

}  // namespace testing::internal

// Expects the expression to raise an internal fault (base/fault.h). Every
// test runs inside an arena of its own (support.cpp), so the expression may
// allocate.
#define EXPECT_FAULT(...) \
  EXPECT_NE(::moorage::catch_fault([&] { (void)(__VA_ARGS__); }), nullptr) << #__VA_ARGS__

namespace moorage::test {

// A view of a standard string, for the tests that build text with one.
inline Str str(const std::string& text) {
  return Str(text.data(), text.size());
}

// ---- lexing -------------------------------------------------------------------

// `source` lexed, with its spans recorded in `spans`; an empty stream (and a
// failed test) when it does not lex.
token::TokenStream lex(Str source, token::SourceMap& spans);

// The lexer cannot write what macro_rules! hands over, so test sources spell
// it: `$( ... )` is an invisible group around its content, `$crate` the one
// identifier. Everything else comes back as it was.
token::TokenStream with_fragments(const token::TokenStream& tokens);
// `source` lexed, its fragments made real.
token::TokenStream lex_with_fragments(Str source, token::SourceMap& spans);
// `tokens` as the compiler hands them over: every tree, at any depth, an
// input tree, numbered in order from `next`.
token::TokenStream as_input(const token::TokenStream& tokens, std::uint32_t& next);

// The contents of a file under tests/data, e.g. "lexer/groups.rs"; empty
// (and a failed test) when it cannot be read.
String read_test_data(Str path);

// ---- looking at tokens ----------------------------------------------------------

// The trees one by one, spans aside, at every depth: `i:name` identifiers,
// `p:+` alone and `p:+J` joint punctuation, `l:text` literals, `t:text`
// text runs, groups in their own delimiters (`<` `>` for an invisible one),
// all separated by single spaces: `a::b(c)` is `i:a p::J p:: i:b ( i:c )`.
String shape(const token::TokenStream& stream);

// Text without spaces or line breaks: tables that compare generated tokens
// compare them, not their layout. A text run counts as its text.
String compact(Str text);
String compact(const token::TokenStream& tokens);
// The same, with every invisible group written as test sources spell it,
// `$( ... )`: what shows whether a fragment kept its grouping.
String compact_fragments(const token::TokenStream& tokens);

// Whether `actual` holds exactly the trees of `expected`: kinds, text,
// spacing, delimiters and spans, at every depth. `why` says where not.
bool same_tokens(const token::TokenStream& expected, const token::TokenStream& actual, String* why);

// ---- errors ----------------------------------------------------------------------

// The first message of `error` and where it starts: "expected `,` @ 1:7".
String describe(const token::Error& error, const token::SourceMap& spans);

// The source text an error covers, from the start of its first message's
// start span to the end of its end span: what a user sees underlined.
// "<call site>" when the message is at the call site.
String located_text(Str source, const token::SourceMap& spans, const token::Error& error);

// "message @ `located text`", the form error tables compare against.
String describe_located(Str source, const token::SourceMap& spans, const token::Error& error);

// ---- parsing ------------------------------------------------------------------------

struct Parsed {
  token::SourceMap spans;
  token::TokenStream tokens;
  token::Result<syntax::Node> result = token::Error::at(token::call_site, "not parsed");
};

// All of `source`, parsed with `parse` under `grammar`, which must use it
// up. Fragments are not made real (see parse_with_fragments).
Parsed parse(Str source, syntax::ParseFn parse,
             const syntax::Grammar& grammar = syntax::macro_grammar());

// `source` lexed, its fragments made real (with_fragments), and parsed with
// `parse`: all of it, or with `in_group` the content of the one group the
// source is, so that the end of input is that group's closing delimiter.
Parsed parse_with_fragments(Str source, syntax::ParseFn parse, bool in_group = false,
                            const syntax::Grammar& grammar = syntax::macro_grammar());

// The tree as an S-expression: a construct as `(Kind child...)`, a leaf as
// its text, a parsed group as its delimiters around its children (`<<` `>>`
// for an invisible one):
//   `&'a T` as a type: (TypeReference & (Lifetime ' a) (TypePath (Path (PathSegment T))))
String dump(const syntax::Node& node);

// A dump with single-name paths written as the name alone: `a` for
// (ExprPath (Path (PathSegment a))), so that tables of expressions, patterns
// and statements show structure.
String brief(Str dump);

// ---- parser tables --------------------------------------------------------------------

// `source`, its fragments made real, parses with `parse` to `dump` and
// prints back as exactly the tokens it was parsed from.
void expect_dump(Str source, syntax::ParseFn parse, Str dump,
                 const syntax::Grammar& grammar = syntax::macro_grammar());

// `source`, its fragments made real, does not parse with `parse`, and the
// error is `error`: "message @ line:column" (see `describe`). `in_group` as
// for parse_with_fragments.
void expect_error(Str source, syntax::ParseFn parse, Str error, bool in_group = false,
                  const syntax::Grammar& grammar = syntax::macro_grammar());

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
void check_dumps(syntax::ParseFn parse, std::span<const DumpCase> cases,
                 const syntax::Grammar& grammar = syntax::macro_grammar());
void check_dumps(syntax::ParseFn parse, std::initializer_list<DumpCase> cases,
                 const syntax::Grammar& grammar = syntax::macro_grammar());
// The same, with the dumps compared as `brief` writes them.
void check_brief_dumps(syntax::ParseFn parse, std::span<const DumpCase> cases,
                       const syntax::Grammar& grammar = syntax::macro_grammar());
void check_brief_dumps(syntax::ParseFn parse, std::initializer_list<DumpCase> cases,
                       const syntax::Grammar& grammar = syntax::macro_grammar());
// expect_error for every case.
void check_errors(syntax::ParseFn parse, std::span<const ErrorCase> cases,
                  const syntax::Grammar& grammar = syntax::macro_grammar());
void check_errors(syntax::ParseFn parse, std::initializer_list<ErrorCase> cases,
                  const syntax::Grammar& grammar = syntax::macro_grammar());

// `parse`, then whatever it left, as leaves of one Verbatim node: shows where
// a construct stops.
token::Result<syntax::Node> then_rest(syntax::ParseStream& input, syntax::ParseFn parse);

// A parser that appends what it reads (outer attributes, bounds) to a list.
using ListParseFn = token::Status (*)(syntax::ParseStream&, Vec<syntax::Node>&);
// What `parse` appends, as the children of one Verbatim node.
token::Result<syntax::Node> collect(syntax::ParseStream& input, ListParseFn parse);
// The same, then whatever it left, as leaves.
token::Result<syntax::Node> collect_then_rest(syntax::ParseStream& input, ListParseFn parse);

}  // namespace moorage::test

// Helpers for tests of the syntax layer: lex and parse text, look at trees.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace moorage::test

// Rust's keywords: their names for the code that tests for one, their
// classes, and the checks made of the classes, all from the one list in
// token/keywords.def.
//
// A keyword is an identifier with exactly its spelling: `r#match` is a raw
// identifier, never a keyword, so the checks compare the text as written.
#pragma once

#include <cstdint>

#include "base/str.h"

namespace moorage {

// The spelling of each keyword, by a name that the compiler checks:
// `input.peek_ident(kw::where)`, `tree.is_ident(kw::self_type)`.
namespace kw {

#define MOORAGE_KEYWORD(name, spelling, kind, since) inline constexpr Str name = spelling;
#include "token/keywords.def"
#undef MOORAGE_KEYWORD

// `_`: no keyword, but an identifier that names nothing and that no raw
// identifier may spell.
inline constexpr Str underscore = "_";

}  // namespace kw

namespace token {

enum class KeywordClass : std::uint8_t {
  // Keywords wherever they stand.
  Strict,
  // The strict keywords a path may start with (`self`, `Self`, `super`,
  // `crate`), which not even a raw identifier may spell.
  Path,
  // Reserved for later use: no construct has them, and no name may be one.
  Reserved,
  // Keywords only where the grammar has a place for them, names elsewhere.
  Weak,
};

enum class Edition : std::uint8_t { Rust2015, Rust2018, Rust2021, Rust2024 };

struct Keyword {
  Str spelling;
  KeywordClass kind;
  // The first edition in which the word is a keyword of its class.
  Edition since;
};

// Every keyword, in the order of the list.
inline constexpr Keyword keywords[] = {
#define MOORAGE_KEYWORD(name, spelling, kind, since) {kw::name, KeywordClass::kind, Edition::since},
#include "token/keywords.def"
#undef MOORAGE_KEYWORD
};

// The keyword spelt exactly `text`, or nullptr.
inline const Keyword* find_keyword(Str text) {
  for (const Keyword& keyword : keywords) {
    if (keyword.spelling == text) return &keyword;
  }
  return nullptr;
}

// The keywords of every edition and the words reserved in every edition:
// identifiers that cannot name a thing unless written raw. The words that
// only later editions reserve (`async`, `await`, `dyn`, `try`, `gen`) are
// names in 2015 code, and the compiler has already judged the input by
// the edition it was written in, so they are not among them; nor are the
// weak keywords.
inline bool is_keyword(Str text) {
  const Keyword* keyword = find_keyword(text);
  return keyword != nullptr && keyword->kind != KeywordClass::Weak &&
         keyword->since == Edition::Rust2015;
}

// `self`, `Self`, `super` or `crate`.
inline bool is_path_keyword(Str text) {
  const Keyword* keyword = find_keyword(text);
  return keyword != nullptr && keyword->kind == KeywordClass::Path;
}

// Whether a raw identifier or a raw lifetime may spell `name`: anything
// but `_` and the path keywords.
inline bool can_be_raw(Str name) {
  return name != kw::underscore && !is_path_keyword(name);
}

}  // namespace token
}  // namespace moorage

// Names for what generated code declares: items, locals and bindings.
//
// Items cannot be hygienic, and bindings are not safe from the user's names
// either: a constant, a unit struct or a const parameter of the same name in
// scope turns a binding into a pattern. So every name generated code
// declares is chosen against every identifier the macro's input writes
// (the item with its attributes and arguments): a generated item can then
// never capture a path the user wrote, nor a user's generic parameter a
// generated one. Names that no input shows but a program might still
// declare elsewhere (a constant in scope) are taken from a prefix no
// plausible program uses.
#pragma once

#include "base/str.h"
#include "base/string.h"
#include "base/vec.h"
#include "token/token_tree.h"

namespace moorage::utils {

class NameSet {
 public:
  // Every identifier in `tokens`, at any depth, by the name it reads as
  // (`r#x` is `x`).
  void add(const token::TokenStream& tokens);

  // Whether some identifier of the input reads as `name`.
  bool contains(Str name) const;
  // Whether some identifier of the input starts with `prefix`.
  bool any_starts_with(Str prefix) const;

  // `base`, with underscores appended until it is no name of the input.
  String fresh(Str base) const;
  // The same as an identifier at `span`.
  token::TokenTree fresh_ident(Str base, token::SpanId span = token::call_site) const;
  // `base`, with underscores appended until no name of the input starts
  // with it: names made from it by appending stay fresh too.
  String fresh_prefix(Str base) const;

 private:
  Vec<Str> names_;
};

// `prefix` followed by `suffix`, as an identifier at the call site.
token::TokenTree prefixed_ident(Str prefix, Str suffix);
// `prefix` followed by the decimal digits of `number`.
token::TokenTree prefixed_ident(Str prefix, std::size_t number);

}  // namespace moorage::utils

/*
 * Collects the identifiers of the input and derives names that avoid them. Add all tokens before
 * asking for a name: a later `add` does not revise one already given. Chosen names are not
 * recorded, so the same base yields the same name again.
 */
#include "utils/names.h"

namespace moorage::utils {

using token::TokenStream;
using token::TokenTree;

void NameSet::add(const TokenStream& tokens) {
  for (const TokenTree& tree : tokens) {
    if (tree.is_group()) {
      add(tree.stream());
    } else if (tree.is_ident()) {
      names_.push_back(tree.unraw());
    }
  }
}

bool NameSet::contains(Str name) const {
  for (const Str written : names_) {
    if (written == name) return true;
  }
  return false;
}

bool NameSet::any_starts_with(Str prefix) const {
  for (const Str written : names_) {
    if (written.starts_with(prefix)) return true;
  }
  return false;
}

String NameSet::fresh(Str base) const {
  String name(base);
  while (contains(name.view()))
    name += '_';
  return name;
}

TokenTree NameSet::fresh_ident(Str base, token::SpanId span) const {
  return TokenTree::ident(fresh(base).view(), span);
}

String NameSet::fresh_prefix(Str base) const {
  String prefix(base);
  // With `this_a` in the input, `this` and `this_` both fail and `this__` is returned, where
  // `fresh` would keep `this`.
  while (any_starts_with(prefix.view()))
    prefix += '_';
  return prefix;
}

TokenTree prefixed_ident(Str prefix, Str suffix) {
  String name(prefix);
  name += suffix;
  return TokenTree::ident(name.view(), token::call_site);
}

TokenTree prefixed_ident(Str prefix, std::size_t number) {
  String name(prefix);
  name.append_number(number);
  return TokenTree::ident(name.view(), token::call_site);
}

}  // namespace moorage::utils

// The template builder: token streams written as the Rust code they hold.
//
//   quote("impl #impl_generics _moorage::__private::Unpin for #ident #ty_generics #where {}",
//         {{"impl_generics", impl_generics}, {"ident", ident}, {"ty_generics", ty_generics},
//          {"where", where_clause}})
//
// A template is Rust source text: identifiers (`r#` for raw ones),
// punctuation (characters written together are joint, so `::` and `->` are
// what the compiler would make of them), lifetimes, integer literals and
// delimited groups. `#name` is replaced by the tokens of the argument named
// `name`, which keep their own spans; `#` before anything else (`#[`, `#!`)
// is plain punctuation. Every fixed token carries the call site, or the
// span given to `quote_spanned`.
//
// Templates are written in this code, not by users: a malformed one is a bug
// and throws std::logic_error, which the entry reports as an internal error.
// They are string literals, and the tokens borrow their text: a Template can
// only be made from a `const char*`, which in this code is always one.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::quote {

// The text of a template: a string literal.
struct Template {
  Template(const char* literal) : text(literal) {}  // NOLINT(google-explicit-constructor)
  std::string_view text;
};

// One interpolated piece of a template.
struct Arg {
  Arg(std::string_view name, token::TokenStream tokens) : name(name), tokens(std::move(tokens)) {}
  Arg(std::string_view name, const token::TokenTree& tree) : name(name), tokens{tree} {}
  Arg(std::string_view name, const syntax::Node& node)
      : name(name), tokens(syntax::to_tokens(node)) {}

  std::string_view name;
  token::TokenStream tokens;
};

token::TokenStream quote(Template text, std::initializer_list<Arg> args = {});
token::TokenStream quote_spanned(token::SpanId span, Template text,
                                 std::initializer_list<Arg> args = {});

// Appends the template's tokens to `out`: for building a stream piece by
// piece, in loops.
void append(token::TokenStream& out, Template text, std::initializer_list<Arg> args = {});
void append_spanned(token::TokenStream& out, token::SpanId span, Template text,
                    std::initializer_list<Arg> args = {});

// A new identifier from `pattern`, whose one `{}` is replaced by the text of
// `ident` without a raw prefix; it carries the span of `ident`:
// format_ident("__{}Projection", Foo) is `__FooProjection` at `Foo`.
token::TokenTree format_ident(std::string_view pattern, const token::TokenTree& ident);
// The same with a number's decimal text, at `span`: format_ident("__field{}", 2).
token::TokenTree format_ident(std::string_view pattern, std::size_t number,
                              token::SpanId span = token::call_site);

}  // namespace moorage::quote

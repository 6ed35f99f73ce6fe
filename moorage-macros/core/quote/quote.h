// The template builder: token streams written as the Rust code they hold.
//
//   quote("impl #impl_generics ::moorage::__private::Unpin for #ident #ty_generics {}",
//         {{"impl_generics", impl_generics}, {"ident", ident}, {"ty_generics", ty_generics}})
//
// A template is Rust source text: identifiers (`r#` for raw ones),
// punctuation (characters written together are joint, so `::` and `->` are
// what the compiler would make of them), lifetimes, integer literals and
// delimited groups. `#name` is replaced by the tokens of the argument named
// `name`, which keep their own spans; `#` before anything else (`#[`, `#!`)
// is plain punctuation.
//
// A template is a string literal. It is never lexed here: one pass over
// its `#`s and delimiters (found by the C library's strpbrk) splits it into
// runs of fixed text, the groups that hold an argument, and the arguments.
// A run of fixed text (a group without arguments included) becomes one text
// run (token/token_tree.h), which the compiler lexes itself; `quote_spanned`
// lexes the runs here instead, giving every fixed token the span asked for.
// The split costs less at every call than doing it in constant evaluation
// cost the build. A malformed template is an internal fault; every template
// runs in the tests, whose builds also check every character of it
// (MOORAGE_CHECK_TEMPLATES).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "base/str.h"
#include "syntax/node.h"
#include "token/token_tree.h"

namespace moorage::quote {

// One interpolated piece of a template: a name and what it stands for.
// It refers to the tokens rather than holding them, so that building the
// argument list of a template copies nothing. A temporary stays alive until
// the end of the full expression, so a list written in the call can hold
// one; a list kept in a variable must refer to variables only.
struct Arg {
  Arg(Str name, const token::TokenStream& tokens) : name(name), kind(Stream), tokens(&tokens) {}
  Arg(Str name, const token::TokenTree& tree) : name(name), kind(Tree), tree(&tree) {}
  Arg(Str name, const syntax::Node& node) : name(name), kind(Syntax), node(&node) {}

  // Appends what the argument stands for to `out`.
  void append_to(token::TokenStream& out) const;

  Str name;
  enum Kind : std::uint8_t { Stream, Tree, Syntax } kind;
  union {
    const token::TokenStream* tokens;
    const token::TokenTree* tree;
    const syntax::Node* node;
  };
};

// ---- using a template -----------------------------------------------------------

// The template's tokens: fixed text as text runs at the call site.
token::TokenStream quote(const char* text, std::initializer_list<Arg> args = {});
// The same as trees, never text runs: for the few generated tokens the core
// reads back as syntax itself.
token::TokenStream quote_trees(const char* text, std::initializer_list<Arg> args = {});
// Every fixed token at `span` instead of the call site.
token::TokenStream quote_spanned(const char* text, token::SpanId span,
                                 std::initializer_list<Arg> args = {});
// Appends the template's tokens to `out`: for building a stream piece by
// piece, in loops.
void append(token::TokenStream& out, const char* text, std::initializer_list<Arg> args = {});
void append_spanned(token::TokenStream& out, const char* text, token::SpanId span,
                    std::initializer_list<Arg> args = {});

// Rust source text as tokens at `span`: whole tokens, balanced groups, no
// placeholders. What quote_spanned does with the fixed text of a template.
void lex_fixed(token::TokenStream& out, Str text, token::SpanId span);

// A new identifier from `pattern`, whose one `{}` is replaced by the text of
// `ident` without a raw prefix; it carries the span of `ident`:
// format_ident("__{}Projection", Foo) is `__FooProjection` at `Foo`.
token::TokenTree format_ident(Str pattern, const token::TokenTree& ident);
// The same with a number's decimal text, at `span`: format_ident("__field{}", 2).
token::TokenTree format_ident(Str pattern, std::size_t number,
                              token::SpanId span = token::call_site);

}  // namespace moorage::quote

// The template builder: token streams written as the Rust code they hold.
//
//   quote<"impl #impl_generics ::moorage::__private::Unpin for #ident #ty_generics {}">(
//       {{"impl_generics", impl_generics}, {"ident", ident}, {"ty_generics", ty_generics}})
//
// A template is Rust source text: identifiers (`r#` for raw ones),
// punctuation (characters written together are joint, so `::` and `->` are
// what the compiler would make of them), lifetimes, integer literals and
// delimited groups. `#name` is replaced by the tokens of the argument named
// `name`, which keep their own spans; `#` before anything else (`#[`, `#!`)
// is plain punctuation.
//
// Templates are compiled when the core is compiled: the compiler splits
// each one into runs of fixed text, the groups that hold an argument, and
// the arguments, and a malformed template does not build. At the call site
// a run of fixed text becomes one text run (token/token_tree.h), which the
// compiler lexes itself; `quote_spanned` lexes the runs here instead,
// giving every fixed token the span asked for.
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

// ---- compiling a template ---------------------------------------------------

// The template text as a template argument.
template <std::size_t N>
struct Source {
  // NOLINTNEXTLINE(google-explicit-constructor): written as a literal.
  consteval Source(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      chars[i] = text[i];
  }
  constexpr Str str() const { return Str(chars, N - 1); }
  char chars[N];
};

struct Op {
  enum Kind : std::uint8_t { Text, Arg, Open, Close };
  Kind kind;
  token::Delimiter delimiter;
  // Text: the fixed text; Arg: the argument's name. Offsets into the
  // template.
  std::uint32_t start;
  std::uint32_t length;
};

namespace detail {

constexpr bool ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
constexpr bool ident_char(char c) {
  return ident_start(c) || (c >= '0' && c <= '9');
}
constexpr bool space(char c) {
  return c == ' ' || c == '\n' || c == '\t';
}
constexpr bool punct(char c) {
  for (const char p : "=<>!~+-*/%^&|@.,;:#$?'") {
    if (p != '\0' && p == c) return true;
  }
  return false;
}
constexpr bool opens(char c) {
  return c == '(' || c == '[' || c == '{';
}
constexpr bool closes(char c) {
  return c == ')' || c == ']' || c == '}';
}
constexpr token::Delimiter delimiter_of(char c) {
  return c == '(' || c == ')'   ? token::Delimiter::Parenthesis
         : c == '[' || c == ']' ? token::Delimiter::Bracket
                                : token::Delimiter::Brace;
}
// `#name` at `at`.
constexpr bool placeholder(Str text, std::size_t at) {
  return text.data()[at] == '#' && at + 1 < text.size() && ident_start(text.data()[at + 1]);
}

// A malformed template: reaching this in a constant expression stops the
// build, naming the function in the compiler's error.
inline void malformed_template() {}

// The index after the group that opens at `at`, and whether an argument
// stands anywhere inside it.
struct GroupScan {
  std::size_t end;
  bool has_placeholder;
};
consteval GroupScan scan_group(Str text, std::size_t at) {
  std::size_t depth = 0;
  bool found = false;
  for (std::size_t i = at; i < text.size(); ++i) {
    const char c = text.data()[i];
    if (opens(c)) ++depth;
    if (closes(c) && --depth == 0) return GroupScan{i + 1, found};
    if (placeholder(text, i)) found = true;
  }
  malformed_template();  // unclosed group
  return GroupScan{text.size(), found};
}

// Calls `emit(op)` for each op of the template, in order.
template <class Emit>
consteval void compile(Str text, Emit emit) {
  const char* s = text.data();
  std::size_t at = 0;
  std::size_t run_start = 0;
  bool in_run = false;
  std::size_t depth = 0;
  auto flush = [&](std::size_t end) {
    if (in_run) {
      // Trailing white space is no part of the run.
      while (end > run_start && space(s[end - 1]))
        --end;
      emit(Op{Op::Text, token::Delimiter::None, static_cast<std::uint32_t>(run_start),
              static_cast<std::uint32_t>(end - run_start)});
      in_run = false;
    }
  };
  auto text_from = [&](std::size_t start) {
    if (!in_run) {
      run_start = start;
      in_run = true;
    }
  };
  while (at < text.size()) {
    const char c = s[at];
    if (space(c)) {
      ++at;
    } else if (placeholder(text, at)) {
      flush(at);
      std::size_t end = at + 1;
      while (end < text.size() && ident_char(s[end]))
        ++end;
      emit(Op{Op::Arg, token::Delimiter::None, static_cast<std::uint32_t>(at + 1),
              static_cast<std::uint32_t>(end - at - 1)});
      at = end;
    } else if (opens(c)) {
      const GroupScan group = scan_group(text, at);
      if (!group.has_placeholder) {
        text_from(at);
        at = group.end;
      } else {
        flush(at);
        emit(Op{Op::Open, delimiter_of(c), static_cast<std::uint32_t>(at), 1});
        ++depth;
        ++at;
      }
    } else if (closes(c)) {
      if (depth == 0) malformed_template();  // unbalanced
      flush(at);
      emit(Op{Op::Close, delimiter_of(c), static_cast<std::uint32_t>(at), 1});
      --depth;
      ++at;
    } else if (ident_start(c) || (c >= '0' && c <= '9') || punct(c)) {
      text_from(at);
      ++at;
    } else {
      malformed_template();  // a character that is no token
      ++at;
    }
  }
  flush(at);
  if (depth != 0) malformed_template();  // unclosed group
}

consteval std::size_t count_ops(Str text) {
  std::size_t count = 0;
  compile(text, [&](Op) { ++count; });
  return count;
}

template <std::size_t Count>
struct OpList {
  Op ops[Count == 0 ? 1 : Count];
  std::size_t count;
};

template <std::size_t Count, std::size_t N>
consteval OpList<Count> compile_ops(const Source<N>& source) {
  OpList<Count> list{};
  list.count = 0;
  compile(source.str(), [&](Op op) { list.ops[list.count++] = op; });
  return list;
}

template <Source S>
struct Compiled {
  static constexpr std::size_t count = count_ops(S.str());
  static constexpr OpList<count> list = compile_ops<count>(S);
};

// Builds the stream of a compiled template. The fixed text becomes text runs
// when `runs` holds, and trees at `span` otherwise.
void instantiate(token::TokenStream& out, Str text, const Op* ops, std::size_t count,
                 token::SpanId span, bool runs, std::initializer_list<Arg> args);

}  // namespace detail

// ---- using a template -----------------------------------------------------------

template <Source S>
token::TokenStream quote(std::initializer_list<Arg> args = {}) {
  using C = detail::Compiled<S>;
  token::TokenStream out;
  detail::instantiate(out, S.str(), C::list.ops, C::list.count, token::call_site, true, args);
  return out;
}

// The same as trees, never text runs: for the few generated tokens the core
// reads back as syntax itself.
template <Source S>
token::TokenStream quote_trees(std::initializer_list<Arg> args = {}) {
  using C = detail::Compiled<S>;
  token::TokenStream out;
  detail::instantiate(out, S.str(), C::list.ops, C::list.count, token::call_site, false, args);
  return out;
}

// Every fixed token at `span` instead of the call site.
template <Source S>
token::TokenStream quote_spanned(token::SpanId span, std::initializer_list<Arg> args = {}) {
  using C = detail::Compiled<S>;
  token::TokenStream out;
  detail::instantiate(out, S.str(), C::list.ops, C::list.count, span, span == token::call_site,
                      args);
  return out;
}

// Appends the template's tokens to `out`: for building a stream piece by
// piece, in loops.
template <Source S>
void append(token::TokenStream& out, std::initializer_list<Arg> args = {}) {
  using C = detail::Compiled<S>;
  detail::instantiate(out, S.str(), C::list.ops, C::list.count, token::call_site, true, args);
}

template <Source S>
void append_spanned(token::TokenStream& out, token::SpanId span,
                    std::initializer_list<Arg> args = {}) {
  using C = detail::Compiled<S>;
  detail::instantiate(out, S.str(), C::list.ops, C::list.count, span, span == token::call_site,
                      args);
}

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

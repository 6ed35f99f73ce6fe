/*
 * Replaces `Self` by a concrete type and `self` by `__self` in runs of tokens, without building a
 * syntax tree. A Walk is a cursor over one level of tokens with an output of its own; the grammar
 * functions move it, copy or emit, and step into a group by starting another Walk on its content.
 * The walks of one rewrite share a WalkState, whose `too_deep` flag stops them all and becomes an
 * error in replace_run. A level without a change hands back its input stream, which is how visit
 * knows to leave a node alone.
 */
#include "utils/replace_receiver.h"

#include "syntax/cursor.h"
#include "syntax/views.h"

namespace moorage::utils {

using syntax::Node;
using syntax::NodeKind;
using token::Delimiter;
using token::Spacing;
using token::SpanId;
using token::Text;
using token::TokenStream;
using token::TokenTree;

namespace {

TokenTree rewrite_punct(char ch, Spacing spacing, SpanId span) {
  return TokenTree::punct(ch, spacing, span);
}

// The Joint spacing of the first colon is what makes the two one `::`; Walk::punct applies the
// same test when it reads an operator.
void rewrite_push_path_sep(TokenStream& out, SpanId span) {
  out.push_back(rewrite_punct(':', Spacing::Joint, span));
  out.push_back(rewrite_punct(':', Spacing::Alone, span));
}

}  // namespace

// ---- the self type ----------------------------------------------------------

SelfType::SelfType(TokenStream tokens) : tokens_(moorage::move(tokens)) {}

TokenStream SelfType::type_form(SpanId span) const {
  return respan_tokens(tokens_, span);
}

// Writes the self type as an expression path: `Foo<Vec<T>>` becomes `Foo::<Vec<T>>`. Only a `<` at
// depth 0 right after an identifier gets the `::`, so the inner list of `Vec` stays as written.
TokenStream SelfType::expr_form(SpanId span) const {
  const TokenStream flat = syntax::open_invisible(tokens_);
  TokenStream out;
  std::size_t depth = 0;
  for (std::size_t i = 0; i < flat.size(); ++i) {
    const TokenTree& tree = flat[i];
    // A list of generic arguments right after a segment's name gets its
    // `::`; a `<` at the start is a qualified self.
    if (tree.is_punct('<') && depth == 0 && i > 0 && flat[i - 1].is_ident()) {
      rewrite_push_path_sep(out, token::call_site);
    }
    if (tree.is_punct('<')) ++depth;
    // The `>` of a `->`, as in `Foo<fn() -> T>`, closes no list. Counting it would bring `depth`
    // back to 0 too early, and a later `<` in the same list would get a `::`.
    if (tree.is_punct('>') && depth > 0 && !(i > 0 && flat[i - 1].is_punct('-'))) --depth;
    out.push_back(tree.with_span(span));
  }
  return out;
}

TokenStream respan_tokens(const TokenStream& tokens, SpanId span) {
  TokenStream out;
  out.reserve(tokens.size());
  for (const TokenTree& tree : tokens)
    out.push_back(tree.with_span(span));
  return out;
}

// Looks inside groups too. A true answer makes walk_macro_group copy the whole macro group
// untouched.
bool contains_fn(const TokenStream& tokens) {
  for (const TokenTree& tree : tokens) {
    if (tree.is_ident("fn")) return true;
    if (tree.is_group() && contains_fn(tree.stream())) return true;
  }
  return false;
}

// Returns false and leaves `ident` alone for anything but `self`. walk_macro_tokens branches on
// the result; walk_path has already made the test and ignores it.
bool prepend_underscore_to_self(TokenTree& ident) {
  if (!ident.is_ident("self")) return false;
  ident = TokenTree::ident(Text::borrowed("__self"), ident.span());
  return true;
}

namespace {

// ---- the walk over one level of tokens ---------------------------------------

enum class PathKind { Type, Trait, Expr, Pat };

class Walk;
using WalkFn = void (*)(Walk&);

// What every walk of one rewrite shares: the self type and the depth of
// nesting, bounded like the parser's.
struct WalkState {
  const SelfType* self_ty;
  std::size_t depth = 0;
  bool too_deep = false;
  // Where the walk went too deep.
  SpanId deep_at = token::call_site;
};

// A cursor over one level of tokens and the output built from it. The input is held by pointer and
// must outlive the walk. References from `at` and `current` point into that input, not into the
// output, so they still hold after the cursor has moved on.
class Walk {
 public:
  Walk(WalkState& state, const TokenStream& in) : state_(&state), in_(&in) {}

  // Also true once any walk of this rewrite has gone too deep, so the loops that test it stop and
  // the recursion unwinds.
  bool done() const { return pos_ >= in_->size() || state_->too_deep; }
  const TokenTree* at(std::size_t n = 0) const {
    return pos_ + n < in_->size() ? &(*in_)[pos_ + n] : nullptr;
  }
  // The tree at the cursor, which a walk reads only when it is not done:
  // reading past the end is a fault, never a read out of bounds.
  const TokenTree& current() const {
    check(pos_ < in_->size(), "the Self rewrite read past the end of its tokens");
    return (*in_)[pos_];
  }
  bool ident(Str text, std::size_t n = 0) const {
    const TokenTree* tree = at(n);
    return tree != nullptr && tree->is_ident(text);
  }
  // Matches an operator spelled over several trees: each character but the last must be Joint. The
  // spacing of the last is not looked at, so `<` also matches the start of `<=` or `<<`. Callers
  // that care test the longer operator first or exclude it.
  bool punct(Str chars, std::size_t n = 0) const {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const TokenTree* tree = at(n + i);
      if (tree == nullptr || !tree->is_punct(chars[i])) return false;
      if (i + 1 < chars.size() && tree->spacing() != Spacing::Joint) return false;
    }
    return !chars.empty();
  }
  bool group(Delimiter delimiter, std::size_t n = 0) const {
    const TokenTree* tree = at(n);
    return tree != nullptr && tree->is_group(delimiter);
  }
  // A lifetime is two trees, a Joint apostrophe and an identifier, which is why callers take it
  // with copy(2).
  bool lifetime(std::size_t n = 0) const {
    const TokenTree* tree = at(n);
    const TokenTree* next = at(n + 1);
    return tree != nullptr && tree->is_punct('\'') && tree->spacing() == Spacing::Joint &&
           next != nullptr && next->is_ident();
  }
  std::size_t position() const { return pos_; }

  void copy(std::size_t count = 1) {
    for (std::size_t i = 0; i < count && pos_ < in_->size(); ++i)
      out_.push_back((*in_)[pos_++]);
  }
  // Drops input without marking a change. An emit has to follow, or finish would return the input
  // with the skipped trees still in it.
  void skip(std::size_t count) { pos_ += count; }
  void emit(const TokenStream& tokens) {
    out_.append(tokens);
    changed_ = true;
  }
  void emit(TokenTree tree) {
    out_.push_back(moorage::move(tree));
    changed_ = true;
  }

  // The group at the cursor, its content walked by `walk`.
  void nested(WalkFn walk);
  // The rewrite of `tokens` by `walk`: `tokens` itself when unchanged.
  static TokenStream run(WalkState& state, const TokenStream& tokens, WalkFn walk);

  const SelfType& self_ty() const { return *state_->self_ty; }
  WalkState& state() { return *state_; }

  // Whether a deeper walk may start; past the limit the rewrite fails.
  bool enter() {
    // The count goes up even when the answer is no, so each call needs its leave. Only the first
    // overrun sets `deep_at`; the walks that unwind afterwards cannot move the reported place.
    if (++state_->depth > syntax::max_parse_depth && !state_->too_deep) {
      state_->too_deep = true;
      const TokenTree* tree = at();
      if (tree != nullptr) state_->deep_at = tree->is_group() ? tree->span_open() : tree->span();
    }
    return !state_->too_deep;
  }
  void leave() { --state_->depth; }

  // Without a change the collected copy is dropped and the input stream returned, which
  // same_input_trees can then recognise. The output is moved out, so this is for the end of a walk
  // only.
  TokenStream finish() { return changed_ ? moorage::move(out_) : *in_; }

 private:
  WalkState* state_;
  const TokenStream* in_;
  std::size_t pos_ = 0;
  TokenStream out_;
  bool changed_ = false;
};

// Calls `walk` again and again until the level is used up, so a walk function handles a single
// element, such as one type and its comma. The forced copy below guarantees progress, and with it
// an end, on tokens the grammar cannot place.
TokenStream Walk::run(WalkState& state, const TokenStream& tokens, WalkFn walk) {
  Walk inner(state, tokens);
  while (!inner.done()) {
    const std::size_t before = inner.position();
    walk(inner);
    // Whatever the grammar here does not know goes through as it is.
    if (inner.position() == before) inner.copy();
  }
  return inner.finish();
}

// The cursor must be on a group. When its content comes back unchanged the original tree is copied
// and no change is recorded, so an untouched group does not make its parents rebuild theirs.
// Otherwise a new group takes over the delimiter and all three spans.
void Walk::nested(WalkFn walk) {
  const TokenTree& tree = current();
  TokenStream content = run(*state_, tree.stream(), walk);
  if (content.same_input_trees(tree.stream())) {
    copy();
    return;
  }
  ++pos_;
  emit(TokenTree::group(tree.delimiter(), moorage::move(content), tree.span(), tree.span_open(),
                        tree.span_close()));
}

// ---- forward declarations of the grammar walks ---------------------------------

// `plus`: whether a top-level `+` continues the type (a 2015 trait object);
// after `as` it is an operator.
void walk_type(Walk& w, bool plus = true);
void walk_bounds(Walk& w);
// `no_struct`: a brace after a path opens a block, not a struct literal, as in the condition of an
// `if`. `statement`: a block-like operand ends the expression, as it does at the start of a
// statement or a match arm's body.
void walk_expr(Walk& w, bool no_struct, bool statement);
void walk_pat(Walk& w, bool top_alternatives);
void walk_stmts(Walk& w);
void walk_macro_tokens(Walk& w);

// A WalkFn takes nothing but the walk, so these wrappers fix the flags for reading a whole stream:
// types may go on after a `+`, struct literals are allowed, patterns may have alternatives.
void walk_type_all(Walk& w) {
  walk_type(w);
}
void walk_bounds_all(Walk& w) {
  walk_bounds(w);
}
void walk_expr_all(Walk& w) {
  walk_expr(w, false, false);
}
void walk_pat_all(Walk& w) {
  walk_pat(w, true);
}

// `walk`, one level deeper, or nothing past the depth limit.
template <class F>
void walk_deeper(Walk& w, F walk) {
  // `leave` runs even when `enter` refuses, since `enter` has raised the depth in both cases.
  if (w.done()) return;
  if (w.enter()) walk();
  w.leave();
}

// A raw identifier is a plain name even when its text is a keyword. Of the real keywords only the
// four below can begin a path segment here, and `_` is no name at all.
bool walk_is_path_word(const TokenTree& tree) {
  if (!tree.is_ident()) return false;
  if (tree.is_raw() || !syntax::is_keyword(tree.text())) return !tree.is_ident("_");
  return tree.is_ident("self") || tree.is_ident("super") || tree.is_ident("crate") ||
         tree.is_ident("Self");
}

bool walk_at_path_start(const Walk& w) {
  if (w.punct("::") || w.punct("<")) return true;
  const TokenTree* tree = w.at();
  return tree != nullptr && (walk_is_path_word(*tree) || tree->is_ident("$crate"));
}

// ---- macro calls -----------------------------------------------------------

void walk_macro_tokens(Walk& w) {
  // Handles one tree per call. A macro's input need not follow Rust's grammar, so identifiers are
  // judged by themselves: `self` is renamed and `Self` replaced wherever they stand, groups
  // included.
  const TokenTree& tree = w.current();
  if (tree.is_group()) {
    w.nested(walk_macro_tokens);
    return;
  }
  if (!tree.is_ident()) {
    w.copy();
    return;
  }
  TokenTree ident = tree;
  if (prepend_underscore_to_self(ident)) {
    w.skip(1);
    w.emit(ident);
    return;
  }
  if (!ident.is_ident("Self")) {
    w.copy();
    return;
  }
  const SpanId span = ident.span();
  w.skip(1);
  const bool colon =
      w.at() != nullptr && w.at()->is_punct(':') && w.current().spacing() == Spacing::Joint;
  // `Self::new()` becomes `<Foo<T>>::new()`, while a `Self` with no `::` after it becomes plain
  // `Foo<T>`. The `::` is only looked at here; the following calls copy it.
  if (colon && w.at(1) != nullptr && w.at(1)->is_punct(':')) {
    w.emit(rewrite_punct('<', Spacing::Alone, span));
    w.emit(w.self_ty().type_form(span));
    w.emit(rewrite_punct('>', Spacing::Alone, span));
  } else {
    w.emit(w.self_ty().type_form(span));
  }
}

// The group of a macro call at the cursor, by the token rule unless it
// holds a `fn`.
void walk_macro_group(Walk& w) {
  // A `fn` among the tokens may declare a `self` of its own, which a token-by-token rename could
  // not tell from the outer one.
  if (contains_fn(w.current().stream())) {
    w.copy();
    return;
  }
  w.nested(walk_macro_tokens);
}

// ---- paths -----------------------------------------------------------------

void walk_generic_args(Walk& w);

// The rest of a path after its first segment's name: `::` segments and
// generic arguments, walked.
void walk_path_rest(Walk& w, PathKind kind) {
  for (;;) {
    if (w.punct("::")) {
      w.copy(2);
      if (w.punct("<")) {
        walk_generic_args(w);
      } else if (w.at() != nullptr && w.at()->is_ident()) {
        w.copy();
      } else {
        return;
      }
      continue;
    }
    // Only in a type or trait path does a `<` without `::` open generic arguments. In an
    // expression `a < b` is a comparison, which walk_expr takes as an operator.
    const bool type_like = kind == PathKind::Type || kind == PathKind::Trait;
    if (type_like && w.punct("<") && !w.punct("<=") && !w.punct("<-")) {
      walk_generic_args(w);
      continue;
    }
    if (type_like && w.group(Delimiter::Parenthesis)) {
      // `Fn(A, B) -> C`.
      w.nested([](Walk& inner) {
        walk_type(inner);
        if (inner.punct(",")) inner.copy();
      });
      if (w.punct("->")) {
        w.copy(2);
        walk_type(w);
      }
      return;
    }
    return;
  }
}

// Where the path that starts at the cursor (past a leading `Self`) ends, for
// the look at what follows it.
std::size_t walk_path_end(const Walk& w, std::size_t n, PathKind kind) {
  // Only looks ahead; the cursor stays. For `Self::Foo::<T> {` the count starts at 1, after
  // `Self`, goes to 4 past `Foo` and to 9 past the `>`, so the brace is found at 9. For a `Self`
  // alone the answer is 1.
  for (;;) {
    if (w.punct("::", n)) {
      n += 2;
      if (w.punct("<", n)) {
        std::size_t depth = 0;
        while (w.at(n) != nullptr) {
          // Both trees of a `->` are passed over at once, so that its `>` does not close the
          // argument list.
          if (w.punct("->", n)) {
            n += 2;
            continue;
          }
          if (w.at(n)->is_punct('<')) ++depth;
          if (w.at(n)->is_punct('>') && --depth == 0) {
            ++n;
            break;
          }
          ++n;
        }
      } else if (w.at(n) != nullptr && w.at(n)->is_ident()) {
        ++n;
      } else {
        // A `::` with neither a name nor arguments after it is not counted as part of the path.
        return n - 2;
      }
      continue;
    }
    (void)kind;
    return n;
  }
}

// A path at the cursor (`<`, `::` or a name first), by the rules for
// `kind`; the macro call case is the caller's.
void walk_path(Walk& w, PathKind kind, bool no_struct = false) {
  if (w.done()) return;  // cut off: `<T as` at the end
  if (w.punct("<")) {
    // A qualified self: `<T as Trait>::x`. Its type is a type, its trait a
    // trait; the path after it takes no `Self` rule.
    w.copy();
    walk_type(w);
    if (w.ident("as")) {
      w.copy();
      // A level of its own: `<A as <B as ...` nests without a type.
      walk_deeper(w, [&] { walk_path(w, PathKind::Trait); });
    }
    if (w.punct(">")) w.copy();
    walk_path_rest(w, kind);
    return;
  }
  if (w.punct("::")) {
    w.copy(2);
    if (w.at() != nullptr && w.at()->is_ident()) w.copy();
    walk_path_rest(w, kind);
    return;
  }
  const TokenTree& first = w.current();
  // A `Self` with arguments of its own, `Self<T>` or `Self(T)` in a type and `Self::<T>`
  // elsewhere, is not replaced and falls through to the plain copy at the end. The offsets count
  // trees: `Self` is 0, the `::` is 1 and 2, so the `<` is 3.
  const bool args_on_self = kind == PathKind::Type
                                ? (w.punct("<", 1) || w.group(Delimiter::Parenthesis, 1))
                                : (w.punct("::", 1) && w.punct("<", 3));
  if (first.is_ident("Self") && kind != PathKind::Trait && !args_on_self) {
    const SpanId span = first.span();
    const std::size_t end = walk_path_end(w, 1, kind);
    const bool lone = end == 1;
    const TokenTree* after = w.at(end);
    // Stable Rust takes no qualified path such as `<Foo<T>>::Var` in front of a struct literal or
    // a struct or tuple pattern. There `Self::Var { x }` has to become `Foo::<T>::Var { x }`.
    // Under `no_struct` the brace belongs to a block, so the qualified form is used.
    const bool struct_like =
        after != nullptr &&
        ((kind == PathKind::Expr && after->is_group(Delimiter::Brace) && !no_struct) ||
         (kind == PathKind::Pat &&
          (after->is_group(Delimiter::Brace) || after->is_group(Delimiter::Parenthesis))));
    if (kind == PathKind::Type && lone) {
      w.skip(1);
      w.emit(w.self_ty().type_form(span));
      return;
    }
    if (struct_like || lone) {
      // The self type's path in expression form, then what came after
      // `Self` behind a new `::`.
      w.skip(1);
      w.emit(w.self_ty().expr_form(span));
      if (!lone) {
        // What follows is known to be `::` and a name: `Self::<` was ruled out by `args_on_self`,
        // and walk_path_end does not count a dangling `::`. The old separator is dropped for a new
        // one at the call site.
        w.skip(2);
        TokenStream sep;
        rewrite_push_path_sep(sep, token::call_site);
        w.emit(sep);
        w.copy();
        walk_path_rest(w, kind);
      }
      return;
    }
    // An associated item: `Self::Item` becomes `<Foo<T>>::Item`. The original `::` is still ahead
    // and goes through walk_path_rest.
    w.skip(1);
    w.emit(rewrite_punct('<', Spacing::Alone, span));
    w.emit(w.self_ty().type_form(span));
    w.emit(rewrite_punct('>', Spacing::Alone, span));
    walk_path_rest(w, kind);
    return;
  }
  // `self::helper` names a module and is kept; only the receiver value becomes `__self`.
  if (first.is_ident("self") && kind != PathKind::Trait && !w.punct("::", 1)) {
    TokenTree renamed = first;
    prepend_underscore_to_self(renamed);
    w.skip(1);
    w.emit(renamed);
    walk_path_rest(w, kind);
    return;
  }
  w.copy();
  walk_path_rest(w, kind);
}

// `<...>`: types, lifetimes, const arguments, bindings and constraints.
// The types inside count the nesting; the list itself does not.
void walk_generic_args(Walk& w) {
  w.copy();  // `<`
  {
    // Nested lists are taken by walk_type, so the first `>` seen at this level is the closing one.
    // In `Vec<Option<T>>` the inner call takes one `>` of the `>>` and leaves the other for the
    // outer.
    while (!w.done() && !w.punct(">")) {
      const std::size_t before = w.position();
      if (w.lifetime()) {
        w.copy(2);
      } else if (w.group(Delimiter::Brace)) {
        w.nested(walk_stmts);
      } else if (w.current().is_literal() ||
                 (w.punct("-") && w.at(1) != nullptr && w.at(1)->is_literal())) {
        w.copy(w.punct("-") ? 2 : 1);
      } else if (w.current().is_ident() && !w.current().is_ident("Self") &&
                 ((w.punct("=", 1) && !w.punct("==", 1)) ||
                  (w.punct(":", 1) && !w.punct("::", 1)))) {
        // Decided before the copy, which moves the cursor past the sign. `Item = Self` goes on as
        // a type, `Item: From<Self>` as bounds.
        const bool binding = w.punct("=", 1);
        w.copy(2);
        binding ? walk_type(w) : walk_bounds(w);
      } else {
        walk_type(w);
      }
      if (w.punct(",")) w.copy();
      // Nothing above matched, so one tree is copied to keep the loop from standing still.
      if (w.position() == before) w.copy();
    }
  }
  if (w.punct(">")) w.copy();
}

// ---- types -----------------------------------------------------------------

// `for<'a, 'b>`: copied as it is.
void walk_binder(Walk& w) {
  w.copy(2);  // `for` `<`
  while (!w.done() && !w.punct(">"))
    w.copy();
  if (w.punct(">")) w.copy();
}

// A 2015 `dyn` is a name unless a bound follows it.
bool walk_dyn_keyword(const Walk& w) {
  if (!w.ident("dyn")) return false;
  if (w.punct("::", 1) || w.punct("<", 1)) return false;
  const TokenTree* next = w.at(1);
  return next != nullptr && (next->is_ident() || next->is_punct('?') || next->is_punct('\'') ||
                             next->is_group(Delimiter::Parenthesis) || next->is_punct('~'));
}

void walk_type(Walk& w, bool plus) {
  if (w.done()) return;
  walk_deeper(w, [&] {
    const TokenTree& tree = w.current();
    if (tree.is_group(Delimiter::None)) {
      w.nested(walk_type_all);
    } else if (tree.is_group(Delimiter::Parenthesis)) {
      w.nested([](Walk& inner) {
        walk_type(inner);
        if (inner.punct(",")) inner.copy();
      });
    } else if (tree.is_group(Delimiter::Bracket)) {
      w.nested([](Walk& inner) {
        walk_type(inner);
        if (inner.punct(";")) {
          inner.copy();
          walk_expr(inner, false, false);
        }
      });
    } else if (tree.is_punct('&')) {
      w.copy();
      // `&&T` is two references. The first `&` is taken here, and the recursion takes the second
      // along with its lifetime and `mut`.
      if (w.punct("&")) return walk_type(w);
      if (w.lifetime()) w.copy(2);
      if (w.ident("mut")) w.copy();
      walk_type(w);
    } else if (tree.is_punct('*')) {
      w.copy();
      if (w.ident("const") || w.ident("mut")) w.copy();
      walk_type(w);
    } else if (tree.is_punct('!') || tree.is_ident("_")) {
      w.copy();
    } else if (tree.is_ident("for") && w.punct("<", 1)) {
      walk_binder(w);
      walk_type(w);
    } else if (tree.is_ident("fn") || tree.is_ident("unsafe") || tree.is_ident("extern")) {
      // Passes over qualifiers such as `unsafe extern "C" fn` up to the parameter list.
      while (!w.done() && !w.group(Delimiter::Parenthesis))
        w.copy();
      if (w.group(Delimiter::Parenthesis)) {
        w.nested([](Walk& inner) {
          if (inner.punct("#")) inner.copy(2);
          // A named parameter, `x: T`. The test for `::` is needed because `:` also matches its
          // first colon, and `x::T` is a type without a name.
          if (inner.at() != nullptr && (inner.at()->is_ident()) && inner.punct(":", 1) &&
              !inner.punct("::", 1)) {
            inner.copy(2);
          }
          if (inner.punct("...")) {
            inner.copy(3);
          } else {
            walk_type(inner);
          }
          if (inner.punct(",")) inner.copy();
        });
      }
      if (w.punct("->")) {
        w.copy(2);
        walk_type(w);
      }
    } else if (tree.is_ident("impl") || walk_dyn_keyword(w)) {
      w.copy();
      walk_bounds(w);
    } else if (walk_at_path_start(w)) {
      // A call such as `name!(Self)` goes by the macro rule instead of the type grammar. With a
      // longer path, `a::name!(Self)`, the `!` is met after walk_path below.
      if (w.current().is_ident() && w.punct("!", 1) && !w.punct("!=", 1) && w.at(2) != nullptr &&
          w.at(2)->is_group()) {
        w.copy(2);
        walk_macro_group(w);
        return;
      }
      walk_path(w, PathKind::Type);
      if (w.punct("!") && !w.punct("!=") && w.at(1) != nullptr && w.at(1)->is_group()) {
        w.copy();
        walk_macro_group(w);
        return;
      }
      // A 2015 trait object: `Trait + Send`.
      if (plus && w.punct("+")) {
        w.copy();
        walk_bounds(w);
      }
    }
  });
}

void walk_bounds(Walk& w) {
  // Each round takes one bound: modifiers and binder first, then a lifetime, a parenthesized
  // bound, a `use<...>` list or a trait path. Only a `+` starts another round. The trait's own
  // name is not replaced, but its arguments are: `From<Self>` becomes `From<Foo<T>>`.
  walk_deeper(w, [&] {
    for (;;) {
      if (w.done()) return;
      const std::size_t before = w.position();
      if (w.punct("?") || (w.punct("~") && w.ident("const", 1))) w.copy(w.punct("?") ? 1 : 2);
      if (w.ident("const") && !w.punct("::", 1)) w.copy();
      if (w.ident("for") && w.punct("<", 1)) walk_binder(w);
      if (w.lifetime()) {
        w.copy(2);
      } else if (w.group(Delimiter::Parenthesis)) {
        w.nested(walk_bounds_all);
      } else if (w.ident("use") && w.punct("<", 1)) {
        w.copy(2);
        while (!w.done() && !w.punct(">"))
          w.copy();
        if (w.punct(">")) w.copy();
      } else if (walk_at_path_start(w)) {
        walk_path(w, PathKind::Trait);
      }
      if (!w.punct("+")) {
        if (w.position() == before) return;
        return;
      }
      w.copy();
    }
  });
}

// ---- patterns ----------------------------------------------------------------

void walk_pat_list(Walk& w) {
  walk_pat(w, true);
  if (w.punct(",")) w.copy();
}

void walk_field_pats(Walk& w) {
  while (w.punct("#") && w.group(Delimiter::Bracket, 1))
    w.copy(2);
  if (w.punct("..")) {
    w.copy(2);
    return;
  }
  while (w.ident("box") || w.ident("ref") || w.ident("mut"))
    w.copy();
  // The field's name or tuple index is copied, not walked. A shorthand `x` ends here; in `x: pat`
  // only the part after the colon is a pattern.
  if (w.at() != nullptr && (w.current().is_ident() || w.at()->is_literal())) w.copy();
  if (w.punct(":") && !w.punct("::")) {
    w.copy();
    walk_pat(w, true);
  }
  if (w.punct(",")) w.copy();
}

// One pattern without alternatives.
void walk_pat_atom(Walk& w) {
  if (w.done()) return;
  walk_deeper(w, [&] {
    const TokenTree& tree = w.current();
    if (tree.is_group(Delimiter::None)) {
      w.nested(walk_pat_all);
    } else if (tree.is_punct('&')) {
      w.copy();
      if (w.ident("mut")) w.copy();
      walk_pat_atom(w);
      return;
    } else if (tree.is_group(Delimiter::Parenthesis) || tree.is_group(Delimiter::Bracket)) {
      w.nested(walk_pat_list);
    } else if (tree.is_ident("_") || tree.is_literal() || tree.is_ident("true") ||
               tree.is_ident("false")) {
      w.copy();
    } else if (tree.is_punct('-') && w.at(1) != nullptr && w.at(1)->is_literal()) {
      w.copy(2);
    } else if (w.punct("..")) {
      w.copy(w.punct("..=") ? 3 : 2);
      // An end is optional: the `..` in `[a, .., b]` stands alone, while `..=5` or `..=Self::MAX`
      // has one to walk.
      if (w.at() != nullptr &&
          (w.current().is_literal() || walk_at_path_start(w) || w.punct("-"))) {
        walk_pat_atom(w);
      }
      return;
    } else if (tree.is_ident("ref") || tree.is_ident("mut") || tree.is_ident("box")) {
      w.copy();
      walk_pat_atom(w);
      return;
    } else if (walk_at_path_start(w)) {
      if (tree.is_ident() && w.punct("!", 1) && w.at(2) != nullptr && w.at(2)->is_group()) {
        w.copy(2);
        walk_macro_group(w);
        return;
      }
      if (tree.is_ident() && !tree.is_ident("Self") && !w.punct("::", 1) &&
          !w.group(Delimiter::Parenthesis, 1) && !w.group(Delimiter::Brace, 1)) {
        // A binding, `x @ pat` included.
        w.copy();
        if (w.punct("@")) {
          w.copy();
          walk_pat_atom(w);
        }
      } else {
        // Takes `Self(a, b)` and `Self::Var { x }` too. walk_path replaces the head and leaves the
        // group at the cursor, so its sub-patterns are walked here.
        walk_path(w, PathKind::Pat);
        if (w.group(Delimiter::Parenthesis)) {
          w.nested(walk_pat_list);
        } else if (w.group(Delimiter::Brace)) {
          w.nested(walk_field_pats);
        }
      }
    } else {
      return;
    }
    // A range: `a..=b`, `a...b`, `a..`.
    if (w.punct("..")) {
      // Also reached after a single name copied as a binding, which may turn out to be a constant:
      // `MIN..=MAX`.
      w.copy(w.punct("..=") || w.punct("...") ? 3 : 2);
      if (w.at() != nullptr &&
          (w.current().is_literal() || walk_at_path_start(w) || w.punct("-"))) {
        walk_pat_atom(w);
      }
    }
  });
}

// Closure parameters pass false for `top_alternatives`, because there the next `|` closes the
// parameter list. Inside parentheses or brackets alternatives are allowed again, as walk_pat_list
// passes true.
void walk_pat(Walk& w, bool top_alternatives) {
  if (top_alternatives && w.punct("|")) w.copy();
  walk_pat_atom(w);
  while (top_alternatives && w.punct("|") && !w.punct("||")) {
    w.copy();
    walk_pat_atom(w);
  }
}

// ---- expressions ---------------------------------------------------------------

void walk_exprs(Walk& w) {
  // One element of a call, tuple, array or index. The `;` is for `[value; count]`, whose count is
  // then the next element.
  walk_expr(w, false, false);
  if (w.punct(",") || w.punct(";")) w.copy();
}

void walk_field_inits(Walk& w) {
  while (w.punct("#") && w.group(Delimiter::Bracket, 1))
    w.copy(2);
  if (w.punct("..")) {
    w.copy(2);
    if (!w.done() && !w.punct(",")) walk_expr(w, false, false);
    return;
  }
  // As in patterns, the field's name is copied and only the value after the colon is walked.
  if (w.at() != nullptr && (w.current().is_ident() || w.at()->is_literal())) w.copy();
  if (w.punct(":") && !w.punct("::")) {
    w.copy();
    walk_expr(w, false, false);
  }
  if (w.punct(",")) w.copy();
}

void walk_arms(Walk& w) {
  while (w.punct("#") &&
         (w.group(Delimiter::Bracket, 1) || (w.punct("!", 1) && w.group(Delimiter::Bracket, 2)))) {
    w.copy(w.punct("!", 1) ? 3 : 2);
  }
  walk_pat(w, true);
  if (w.ident("if")) {
    w.copy();
    walk_expr(w, false, false);
  }
  if (w.punct("=>")) {
    w.copy(2);
    // With `statement` set, a block body ends its arm without a comma. In `A => {} (b, c) => 1`
    // the `(b, c)` would otherwise be read as the arguments of a call.
    walk_expr(w, false, true);
  }
  if (w.punct(",")) w.copy();
}

// Whether an expression can start at the cursor (after `return`, `break`).
bool walk_expr_starts(const Walk& w) {
  // Tests for the tokens that end an expression; anything else counts as a start. The `else`
  // matters for `let ... else`, the `=>` for match guards.
  const TokenTree* tree = w.at();
  if (tree == nullptr) return false;
  if (tree->is_punct(',') || tree->is_punct(';') || w.punct("=>")) return false;
  if (tree->is_punct('=') || tree->is_ident("else")) return false;
  return true;
}

void walk_closure(Walk& w) {
  while (w.ident("const") || w.ident("static") || w.ident("async") || w.ident("move"))
    w.copy();
  // `||` has to be tested first, since `|` would match its first half and look for parameters.
  if (w.punct("||")) {
    w.copy(2);
  } else if (w.punct("|")) {
    w.copy();
    while (!w.done() && !w.punct("|")) {
      const std::size_t before = w.position();
      while (w.punct("#") && w.group(Delimiter::Bracket, 1))
        w.copy(2);
      walk_pat(w, false);
      if (w.punct(":") && !w.punct("::")) {
        w.copy();
        walk_type(w);
      }
      if (w.punct(",")) w.copy();
      if (w.position() == before) w.copy();
    }
    if (w.punct("|")) w.copy();
  }
  if (w.punct("->")) {
    w.copy(2);
    walk_type(w);
  }
  walk_expr(w, false, false);
}

bool walk_closure_starts(const Walk& w) {
  std::size_t n = 0;
  if (w.ident("for") && w.punct("<", 1)) return false;
  // The qualifiers alone decide nothing, as `const` and `async` can also open a block. Only a `|`
  // after them makes it a closure.
  while (w.ident("const", n) || w.ident("static", n) || w.ident("async", n) || w.ident("move", n))
    ++n;
  return w.punct("|", n);
}

void walk_block(Walk& w) {
  if (w.group(Delimiter::Brace)) w.nested(walk_stmts);
}

void walk_if(Walk& w) {
  w.copy();  // `if`
  // Under `no_struct` the brace in `if a == B { ... }` is left for walk_block and not taken as the
  // fields of a `B` literal.
  walk_expr(w, true, false);
  walk_block(w);
  if (w.ident("else")) {
    w.copy();
    if (w.ident("if")) {
      // Each `else if` recurses and so counts as a level: a long chain can reach the depth limit
      // just as nested blocks can.
      walk_deeper(w, [&] { walk_if(w); });
    } else {
      walk_block(w);
    }
  }
}

// One operand, with what only the start of an expression can be. Returns
// whether it was block-like (it then ends a statement).
bool walk_operand(Walk& w, bool no_struct) {
  // Labels and `box` go before an operand: a loop, so that a chain of them
  // costs no stack, and cut-off input (`box` at the end) stops here.
  for (;;) {
    // A label is three trees: the apostrophe, its name and the colon.
    if (w.lifetime() && w.punct(":", 2)) {
      w.copy(3);
    } else if (w.ident("box")) {
      w.copy();
    } else {
      break;
    }
  }
  if (w.done()) return false;
  const TokenTree& tree = w.current();
  if (tree.is_group(Delimiter::None)) {
    w.nested(walk_expr_all);
    return false;
  }
  if (tree.is_literal() || tree.is_ident("true") || tree.is_ident("false") || tree.is_ident("_")) {
    w.copy();
    return false;
  }
  if (tree.is_group(Delimiter::Brace)) {
    w.nested(walk_stmts);
    return true;
  }
  if (tree.is_group(Delimiter::Parenthesis) || tree.is_group(Delimiter::Bracket)) {
    w.nested(walk_exprs);
    return false;
  }
  if (walk_closure_starts(w)) {
    walk_closure(w);
    return false;
  }
  if (tree.is_ident("if")) {
    walk_if(w);
    return true;
  }
  if (tree.is_ident("match")) {
    w.copy();
    walk_expr(w, true, false);
    if (w.group(Delimiter::Brace)) w.nested(walk_arms);
    return true;
  }
  if (tree.is_ident("loop")) {
    w.copy();
    walk_block(w);
    return true;
  }
  if (tree.is_ident("while")) {
    w.copy();
    walk_expr(w, true, false);
    walk_block(w);
    return true;
  }
  if (tree.is_ident("for") && !w.punct("<", 1)) {
    w.copy();
    walk_pat(w, true);
    if (w.ident("in")) w.copy();
    walk_expr(w, true, false);
    walk_block(w);
    return true;
  }
  if ((tree.is_ident("unsafe") || tree.is_ident("const") || tree.is_ident("try")) &&
      w.group(Delimiter::Brace, 1)) {
    w.copy();
    walk_block(w);
    return true;
  }
  if (tree.is_ident("async") &&
      (w.group(Delimiter::Brace, 1) || (w.ident("move", 1) && w.group(Delimiter::Brace, 2)))) {
    w.copy(w.ident("move", 1) ? 2 : 1);
    walk_block(w);
    return true;
  }
  // The `let` of a condition; a `let` statement is taken by walk_stmts before it gets here. A
  // further `&& let ...` is read by the walk of the scrutinee, as an operator and its next
  // operand.
  if (tree.is_ident("let")) {
    w.copy();
    walk_pat(w, true);
    if (w.punct("=")) {
      w.copy();
      walk_expr(w, true, false);
    }
    return false;
  }
  if (tree.is_ident("return") || tree.is_ident("break") || tree.is_ident("yield") ||
      tree.is_ident("become")) {
    w.copy();
    // `tree` still refers to the `break` although the cursor has passed it, because it points into
    // the input.
    if (tree.is_ident("break") && w.lifetime()) w.copy(2);
    if (walk_expr_starts(w)) walk_expr(w, no_struct, false);
    return false;
  }
  if (tree.is_ident("continue")) {
    w.copy();
    if (w.lifetime()) w.copy(2);
    return false;
  }
  if (walk_at_path_start(w)) {
    // A macro call: its path is left alone, its tokens go by the token rule.
    std::size_t n = w.punct("::") ? 2 : 0;
    // Steps over `name::` three trees at a time. For `a::b!(x)`, `n` goes from 0 to 3, where `b`
    // stands; the `!` is at 4 and the group at 5, so copying n + 2 trees puts the cursor on the
    // group.
    while (w.at(n) != nullptr && w.at(n)->is_ident() && w.punct("::", n + 1))
      n += 3;
    if (w.at(n) != nullptr && w.at(n)->is_ident() && w.punct("!", n + 1) && !w.punct("!=", n + 1) &&
        w.at(n + 2) != nullptr && w.at(n + 2)->is_group()) {
      w.copy(n + 2);
      walk_macro_group(w);
      return false;
    }
    walk_path(w, PathKind::Expr, no_struct);
    // walk_path has replaced the name by now; the braces of a struct literal are still at the
    // cursor.
    if (w.group(Delimiter::Brace) && !no_struct) w.nested(walk_field_inits);
    return false;
  }
  // An unknown token passes as an operand, so that walk_expr moves on.
  w.copy();
  return false;
}

// A binary operator at the cursor: how many punctuation characters it takes.
std::size_t walk_binary_operator(const Walk& w) {
  // `=>` ends a match arm's pattern or guard; it is no `=`.
  if (w.punct("=>")) return 0;
  // The first match wins and punct also accepts a prefix, so a longer operator must stand before
  // the shorter ones it starts with: `<<=`, then `<<`, then `<`.
  static constexpr Str operators[] = {
      "<<=", ">>=", "...", "..=", "&&", "||", "==", "!=", "<=", ">=", "<<",
      ">>",  "+=",  "-=",  "*=",  "/=", "%=", "^=", "&=", "|=", "..", "+",
      "-",   "*",   "/",   "%",   "^",  "&",  "|",  "<",  ">",  "=",
  };
  for (const Str op : operators) {
    if (w.punct(op)) return op.size();
  }
  return 0;
}

// Reads operands and binary operators in one flat loop, without precedence, since the rewrite only
// needs to know where each operand starts. A long `a + b + c` therefore costs a single level of
// depth; nested operands and groups cost more.
void walk_expr(Walk& w, bool no_struct, bool statement) {
  walk_deeper(w, [&] {
    for (;;) {
      if (w.done()) return;
      // Prefix operators and a leading range.
      while (w.punct("&") || w.punct("*") || w.punct("!") || w.punct("-")) {
        // `raw` is an ordinary name unless `const` or `mut` follows: `&raw const x` takes a raw
        // pointer, `&raw` borrows a variable.
        const bool reference = w.punct("&");
        w.copy();
        if (reference && w.ident("raw") && (w.ident("const", 1) || w.ident("mut", 1))) {
          w.copy(2);
        } else if (reference && w.ident("mut")) {
          w.copy();
        }
      }
      if (w.punct("..")) {
        w.copy(w.punct("..=") ? 3 : 2);
        // A range without an end, such as a lone `..`. In `for i in .. { }` the brace is the
        // loop's body, so the walk stops in front of it.
        if (!walk_expr_starts(w) || (w.group(Delimiter::Brace) && no_struct)) return;
      }
      // Also ends a range such as `a..` before a comma or the end of the group, its operator
      // having been copied in the round before.
      if (w.done() || !walk_expr_starts(w)) return;
      const bool block_like = walk_operand(w, no_struct);
      // In `if a {} *b = c;` the `*b` begins a new statement and is no multiplication. A `?` or a
      // method call does continue the block, as in `match x { ... }.len()`.
      if (block_like && statement && !(w.punct("?") || (w.punct(".") && !w.punct("..")))) return;
      // Postfix operators.
      for (;;) {
        if (w.punct("?")) {
          w.copy();
        } else if (w.punct(".") && !w.punct("..")) {
          w.copy();
          // The name after the dot is copied by itself, and only the arguments of
          // `.collect::<Vec<Self>>()` are walked. A tuple index is a literal, hence the second
          // test.
          if (w.at() != nullptr && (w.current().is_ident() || w.at()->is_literal())) w.copy();
          if (w.punct("::") && w.punct("<", 2)) {
            w.copy(2);
            walk_generic_args(w);
          }
        } else if (w.group(Delimiter::Parenthesis) || w.group(Delimiter::Bracket)) {
          w.nested(walk_exprs);
        } else {
          break;
        }
      }
      if (w.ident("as")) {
        w.copy();
        walk_type(w, false);
      }
      const std::size_t op = walk_binary_operator(w);
      if (op == 0) return;
      w.copy(op);
    }
  });
}

// ---- statements ------------------------------------------------------------------

// Whether an item starts at the n-th token (past its attributes).
bool walk_item_starts(const Walk& w, std::size_t n) {
  // A raw identifier such as `r#fn` is a name and starts no item.
  const TokenTree* tree = w.at(n);
  if (tree == nullptr || !tree->is_ident() || tree->is_raw()) return false;
  static constexpr Str always[] = {"fn",  "struct", "enum", "impl", "trait", "mod",
                                   "use", "extern", "type", "pub",  "macro"};
  for (const Str word : always) {
    if (tree->is_ident(word)) return true;
  }
  if (tree->is_ident("static") || tree->is_ident("const")) {
    // `const { ... }`, `static || ...` and `const move || ...` are expressions, so their contents
    // must be walked and not copied as an item.
    if (w.punct("|", n + 1) || w.group(Delimiter::Brace, n + 1) || w.ident("move", n + 1) ||
        w.ident("static", n + 1)) {
      return false;
    }
    if (w.ident("async", n + 1)) return !(w.punct("|", n + 2) || w.ident("move", n + 2));
    return true;
  }
  if (tree->is_ident("unsafe")) {
    return w.ident("fn", n + 1) || w.ident("impl", n + 1) || w.ident("trait", n + 1) ||
           w.ident("extern", n + 1) || w.ident("mod", n + 1) || w.ident("auto", n + 1);
  }
  if (tree->is_ident("async")) {
    return w.ident("fn", n + 1) || w.ident("unsafe", n + 1) || w.ident("extern", n + 1);
  }
  // `union` is a keyword only in front of a name. `union = 3` or `union.x` stays an expression.
  if (tree->is_ident("union")) {
    const TokenTree* name = w.at(n + 1);
    return name != nullptr && name->is_ident() &&
           (name->is_raw() || !syntax::is_keyword(name->text()));
  }
  if (tree->is_ident("auto")) return w.ident("trait", n + 1);
  if (tree->is_ident("default")) {
    return w.ident("impl", n + 1) || w.ident("fn", n + 1) || w.ident("unsafe", n + 1) ||
           w.ident("async", n + 1) || w.ident("const", n + 1) || w.ident("type", n + 1);
  }
  return false;
}

// A nested item, which keeps its own `Self` and `self`: copied up to its
// `;` or through its braces. Only a `macro_rules!` definition is rewritten,
// by the macro rule.
void walk_item(Walk& w, std::size_t attrs) {
  w.copy(attrs);
  if (w.ident("macro_rules") && w.punct("!", 1)) {
    // Takes `macro_rules`, `!` and the macro's name, which leaves the cursor on the group of
    // rules.
    w.copy(3);
    if (w.at() != nullptr && w.at()->is_group()) {
      // Read before the group is consumed: only a definition in parentheses or brackets has a `;`
      // of its own.
      const bool braced = w.group(Delimiter::Brace);
      walk_macro_group(w);
      if (!braced && w.punct(";")) w.copy();
    }
    return;
  }
  // `depth` keeps braces inside generics from ending the item: in `struct S<const N: usize = { 1
  // }> { }` the first pair stands at depth 1. `value` is set by a top-level `=`, after which
  // braces belong to the value and `<` no longer counts: `const A: P = P { x: 1 };` ends at its
  // `;`.
  std::size_t depth = 0;
  bool value = false;
  while (!w.done()) {
    const TokenTree& tree = w.current();
    // The `>` of a return arrow must not lower `depth`, so both trees go through together.
    if (!value && w.punct("->")) {
      w.copy(2);
      continue;
    }
    if (tree.is_punct(';') && (depth == 0 || value)) {
      w.copy();
      return;
    }
    if (!value && depth == 0 && tree.is_group(Delimiter::Brace)) {
      w.copy();
      if (w.punct(";")) w.copy();
      return;
    }
    if (!value && tree.is_punct('<')) ++depth;
    if (!value && tree.is_punct('>') && depth > 0) --depth;
    if (!value && depth == 0 && tree.is_punct('=') && !w.punct("=>")) value = true;
    w.copy();
  }
}

// Takes one statement per call; Walk::run repeats it over a block. Items are told apart first,
// because they keep their own `self` and `Self`, then `let`, and what is left is an expression.
void walk_stmts(Walk& w) {
  if (w.punct(";")) {
    w.copy();
    return;
  }
  // Inner attributes at the top of a block stand for themselves.
  if (w.punct("#") && w.punct("!", 1) && w.group(Delimiter::Bracket, 2)) {
    w.copy(3);
    return;
  }
  std::size_t attrs = 0;
  // Only counted here, two trees each. walk_item copies them itself, and the other statements have
  // them copied below.
  while (w.punct("#", attrs) && w.group(Delimiter::Bracket, attrs + 1))
    attrs += 2;
  if (walk_item_starts(w, attrs) || (attrs == 0 && w.ident("macro_rules") && w.punct("!", 1) &&
                                     w.at(2) != nullptr && w.at(2)->is_ident())) {
    walk_item(w, attrs);
    return;
  }
  w.copy(attrs);
  if (w.ident("let")) {
    w.copy();
    walk_pat(w, true);
    if (w.punct(":") && !w.punct("::")) {
      w.copy();
      walk_type(w);
    }
    if (w.punct("=") && !w.punct("==")) {
      w.copy();
      // Stops by itself in front of an `else`, which is no operator, so the block of a `let ...
      // else` is found next.
      walk_expr(w, false, false);
      if (w.ident("else")) {
        w.copy();
        walk_block(w);
      }
    }
    if (w.punct(";")) w.copy();
    return;
  }
  // A block-like statement ends at its brace without a `;`, and the next call takes up what
  // follows it.
  walk_expr(w, false, true);
  if (w.punct(";")) w.copy();
}

}  // namespace

// ---- the rewrite -------------------------------------------------------------------

namespace {

token::Result<TokenStream> replace_run(const SelfType& self_ty, const TokenStream& tokens,
                                       WalkFn walk) {
  // A fresh state for each run, so depth is counted from the start of the given tokens and not
  // from where they stand in the file.
  WalkState state{&self_ty};
  TokenStream out = Walk::run(state, tokens, walk);
  // The output is incomplete in this case, as the walks stopped midway, and is dropped for an
  // error at the place where the limit was passed.
  if (state.too_deep) {
    String text("moorage cannot read code nested more than ");
    text.append_number(syntax::max_parse_depth);
    text += " levels deep";
    return token::Error::too_deep(state.deep_at, moorage::move(text));
  }
  return out;
}

}  // namespace

// This and the five methods after it differ only in the grammar that reads the top level. From
// there the walks call one another, so an expression's types, patterns and macro calls are covered
// as well.
token::Result<TokenStream> ReplaceSelf::type(const TokenStream& tokens) const {
  return replace_run(*self_ty_, tokens, walk_type_all);
}

token::Result<TokenStream> ReplaceSelf::bounds(const TokenStream& tokens) const {
  return replace_run(*self_ty_, tokens, walk_bounds_all);
}

token::Result<TokenStream> ReplaceSelf::expr(const TokenStream& tokens) const {
  return replace_run(*self_ty_, tokens, walk_expr_all);
}

token::Result<TokenStream> ReplaceSelf::pat(const TokenStream& tokens) const {
  return replace_run(*self_ty_, tokens, walk_pat_all);
}

token::Result<TokenStream> ReplaceSelf::stmts(const TokenStream& tokens) const {
  return replace_run(*self_ty_, tokens, walk_stmts);
}

token::Result<TokenStream> ReplaceSelf::macro_tokens(const TokenStream& tokens) const {
  return replace_run(*self_ty_, tokens, walk_macro_tokens);
}

namespace {

// The leaves of a run of tokens, as a stream, and back.
TokenStream replace_leaves(const Node& node) {
  TokenStream out;
  out.reserve(node.children().size());
  for (const Node& leaf : node.children())
    out.push_back(leaf.token());
  return out;
}

// The new children are flat leaves; a group becomes one leaf that holds its whole content as a
// token.
void replace_set_leaves(Node& node, const TokenStream& tokens) {
  Vec<Node>& children = node.children();
  children.clear();
  for (const TokenTree& tree : tokens)
    children.push_back(Node::leaf(tree));
}

}  // namespace

// Rewrites the tree in place. A node that holds a run of tokens picks the rule for its kind and is
// handled below the switch. A block is done inside its case, a few kinds are left alone, and any
// other node is only a way to its children.
token::Status ReplaceSelf::visit(Node& node) const {
  token::Result<TokenStream> (ReplaceSelf::*rule)(const TokenStream&) const = nullptr;
  switch (node.kind()) {
    case NodeKind::TypeTokens:
      rule = &ReplaceSelf::type;
      break;
    case NodeKind::BoundsTokens:
      rule = &ReplaceSelf::bounds;
      break;
    case NodeKind::ExprTokens:
      rule = &ReplaceSelf::expr;
      break;
    case NodeKind::PatTokens:
      rule = &ReplaceSelf::pat;
      break;
    case NodeKind::Block: {
      // The block's first child must be its brace group. Its statements are read from that token's
      // stream, and a change replaces the token.
      Node& braces = node.at(0);
      const TokenTree& group = braces.token();
      MOORAGE_TRY_ASSIGN(const TokenStream content, stmts(group.stream()));
      if (!content.same_input_trees(group.stream())) {
        braces.set_token(TokenTree::group(group.delimiter(), content, group.span(),
                                          group.span_open(), group.span_close()));
      }
      return token::Ok{};
    }
    case NodeKind::Attribute:
    case NodeKind::Visibility:
    case NodeKind::Lifetime:
    case NodeKind::Token:
      return token::Ok{};
    default:
      for (Node& child : node.children())
        MOORAGE_TRY(visit(child));
      return token::Ok{};
  }
  const TokenStream before = replace_leaves(node);
  MOORAGE_TRY_ASSIGN(const TokenStream after, (this->*rule)(before));
  // Children are rebuilt only after a real change, so a run without `self` or `Self` keeps its
  // nodes.
  if (!after.same_input_trees(before)) replace_set_leaves(node, after);
  return token::Ok{};
}

}  // namespace moorage::utils

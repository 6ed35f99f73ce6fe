/*
 * Reads the arguments that reach the derive wrapped as `pin(__private(...))` on the item.
 * `parse_args` finds the `pin` attribute among the item's attributes, `args_read_pin_attribute`
 * unwraps it, and `args_parse` turns the inner tokens into an `Args`. The parse has two phases: a
 * loop that records each argument and refuses repeats, then checks between arguments, which can
 * only run once all of them are known. Arguments may therefore come in any order, and the first
 * error ends the reading.
 */
#include "projection/args.h"

#include "syntax/views.h"
#include "token/keywords.h"
#include "utils/crate_path.h"

namespace moorage::projection {

using syntax::AttributeView;
using syntax::Node;
using syntax::ParseStream;
using token::Error;
using token::Spacing;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

// The span is that of the `project_replace` argument; `name_` is left unset, so it may be relied
// on only for the named kind.
ProjReplace ProjReplace::unnamed(SpanId span) {
  ProjReplace replace;
  replace.kind_ = Unnamed;
  replace.span_ = span;
  return replace;
}

ProjReplace ProjReplace::named(SpanId span, TokenTree name) {
  ProjReplace replace;
  replace.kind_ = Named;
  replace.span_ = span;
  replace.name_ = moorage::move(name);
  return replace;
}

// Empty when the argument was not given, so the result serves both as a presence test and as a
// place for errors.
Maybe<SpanId> ProjReplace::span() const {
  if (kind_ == Absent) return {};
  return span_;
}

namespace {

// "`{name} = <identifier>`"-style texts name the argument as written.
String args_message(Str before, Str name, Str after) {
  String text(before);
  text += name;
  text += after;
  return text;
}

// The arguments inside one `pin` attribute: present only when it holds the
// private wrapper `__private(...)`.
struct PinContent {
  // Unset means that the attribute was well formed but not the private wrapper, which is left for
  // the caller to judge; `end` then keeps its default.
  Maybe<TokenStream> args;
  SpanId end = token::call_site;
};

token::Result<PinContent> args_read_pin_attribute(const Node& attr) {
  const AttributeView view(attr);
  switch (view.form()) {
    case AttributeView::Form::Bare:
      return syntax::error_at(view.path(),
                              "expected attribute arguments in parentheses: `pin(...)`");
    case AttributeView::Form::NameValue:
      return Error::at(view.eq_token()->span(), "expected `(`");
    case AttributeView::Form::List:
      break;
  }
  const TokenTree& list = *view.list();
  syntax::Parser parser(list.stream(), list.span_close());
  ParseStream& input = parser.input();
  PinContent content;
  // The identifier is tried on a fork, so a failed attempt consumes nothing and `expect_end` below
  // still sees the offending token.
  if (input.fork().parse_ident().ok()) {
    const TokenTree& ident = input.advance();
    // `pin()` and `pin(foo)` both get past this with `args` unset and no error, whereas
    // `pin(__private(a) b)` fails at `expect_end` because of the leftover `b`.
    if (ident.is_ident("__private") && input.peek_group(token::Delimiter::Parenthesis)) {
      // The arguments as they came, fragments and all.
      const TokenTree& group = input.advance();
      content.end = group.span_close();
      content.args = group.stream();
    }
  }
  MOORAGE_TRY(input.expect_end());
  return content;
}

// `name = Value` after the identifier `name`, with the duplicate test.
token::Result<TokenTree> args_read_value(ParseStream& input, const TokenTree& name,
                                         bool already_given) {
  const Str text = name.text();
  // Input that ends early gets a message quoting what was written: a final `project` yields
  // "expected `project = <identifier>`, found `project`", and a final `project =` yields the same
  // with "found `project =`". If another token follows instead, `expect_punct` or `parse_ident`
  // reports it.
  if (input.empty()) {
    String message = args_message("expected `", text, " = <identifier>`, found `");
    message += text;
    message += "`";
    return Error::at(name.span(), moorage::move(message));
  }
  Vec<Node> eq;
  MOORAGE_TRY(input.expect_punct("=", eq));
  if (input.empty()) {
    String message = args_message("expected `", text, " = <identifier>`, found `");
    message += text;
    message += " =`";
    return Error::spanning(name.span(), eq[0].token().span(), moorage::move(message));
  }
  MOORAGE_TRY_ASSIGN(Node value, input.parse_ident());
  // Tested only after the value is read, so that the error can span from the name through the
  // value; a malformed repeat reports its own fault first.
  if (already_given) {
    return Error::spanning(name.span(), value.token().span(),
                           args_message("duplicate `", text, "` argument"));
  }
  return value.token();
}

// Names compare as the compiler reads them: `r#Foo` is `Foo`.
bool args_same_name(const TokenTree& a, const TokenTree& b) {
  return a.unraw() == b.unraw();
}

token::Result<Args> args_parse(const TokenStream& tokens, SpanId end) {
  syntax::Parser parser(tokens, end);
  ParseStream& input = parser.input();
  // The spans double as "already given" flags and as places for the later errors, so each is set
  // only once its argument has been accepted.
  Maybe<SpanId> pinned_drop, unsafe_unpin, not_unpin, replace_span;
  Maybe<TokenTree> project, project_ref, replace_name;
  Maybe<TokenStream> krate;

  while (!input.empty()) {
    if (input.peek()->is_punct('!')) {
      const TokenTree bang = input.advance();
      if (input.empty()) return Error::at(bang.span(), "expected `!Unpin`, found `!`");
      if (!input.peek()->is_name("Unpin")) return input.error("expected `Unpin`");
      const TokenTree unpin = input.advance();
      if (not_unpin) {
        return Error::spanning(bang.span(), unpin.span(), "duplicate `!Unpin` argument");
      }
      // Keeps the span of the `!` alone, which then stands for the whole argument in `unpin_mode`.
      not_unpin = bang.span();
    } else if (input.peek_ident(kw::crate)) {
      const TokenTree keyword = input.advance();
      MOORAGE_TRY_ASSIGN(TokenStream path, utils::read_crate_path(input, keyword));
      if (krate) return Error::at(keyword.span(), "duplicate `crate` argument");
      krate = moorage::move(path);
    } else {
      MOORAGE_TRY_ASSIGN(Node ident_node, input.parse_ident());
      const TokenTree& ident = ident_node.token();
      // Compared without the raw prefix, so `r#project` selects the same argument as `project`.
      const Str text = ident.unraw();
      if (text == "PinnedDrop") {
        if (pinned_drop) return Error::at(ident.span(), "duplicate `PinnedDrop` argument");
        pinned_drop = ident.span();
      } else if (text == "UnsafeUnpin") {
        if (unsafe_unpin) return Error::at(ident.span(), "duplicate `UnsafeUnpin` argument");
        unsafe_unpin = ident.span();
      } else if (text == "project") {
        // `has_value()` is read before the assignment, so it tells whether an earlier `project`
        // was given.
        MOORAGE_TRY_ASSIGN(project, args_read_value(input, ident, project.has_value()));
      } else if (text == "project_ref") {
        MOORAGE_TRY_ASSIGN(project_ref, args_read_value(input, ident, project_ref.has_value()));
      } else if (text == "project_replace") {
        // The value is optional here, so repeats are tracked by `replace_span` and not by
        // `replace_name`: after a bare `project_replace`, a second one is refused with or without
        // a value. Setting the span after both branches also guarantees that a name never exists
        // without a span.
        if (input.peek_punct("=")) {
          MOORAGE_TRY_ASSIGN(replace_name, args_read_value(input, ident, replace_span.has_value()));
        } else if (replace_span) {
          return Error::at(ident.span(), "duplicate `project_replace` argument");
        }
        replace_span = ident.span();
      } else if (text == "Replace") {
        return Error::at(ident.span(),
                         "`Replace` argument was removed, use `project_replace` argument instead");
      } else {
        return Error::at(ident.span(), args_message("unexpected argument: ", ident.text(), ""));
      }
    }
    // Lets the last argument go without a comma; a trailing one is accepted too, since the loop
    // condition then sees empty input.
    if (input.empty()) break;
    Vec<Node> comma;
    MOORAGE_TRY(input.expect_punct(",", comma));
  }

  // Compares the given names pairwise, because each names a generated type and two equal names
  // would clash. With `project = A, project_ref = r#A` the error points at the second name. If
  // neither of these two is given, `project_replace` has nothing to be compared with.
  if (project || project_ref) {
    if (project && project_ref && args_same_name(*project, *project_ref)) {
      return Error::at(project_ref->span(),
                       args_message("name `", project_ref->text(),
                                    "` is already specified by `project` argument"));
    }
    if (replace_name && project && args_same_name(*replace_name, *project)) {
      return Error::at(replace_name->span(),
                       args_message("name `", replace_name->text(),
                                    "` is already specified by `project` argument"));
    }
    if (replace_name && project_ref && args_same_name(*replace_name, *project_ref)) {
      return Error::at(replace_name->span(),
                       args_message("name `", replace_name->text(),
                                    "` is already specified by `project_ref` argument"));
    }
  }
  // Kept outside the loop so that the pair is caught whichever argument comes first.
  if (pinned_drop && replace_span) {
    return Error::at(*pinned_drop,
                     "arguments `PinnedDrop` and `project_replace` are mutually exclusive");
  }

  Args args;
  args.pinned_drop = pinned_drop;
  args.project = project;
  args.project_ref = project_ref;
  // The name takes precedence; dereferencing `replace_span` is sound because the loop sets it in
  // the same pass as the name.
  if (replace_name) {
    args.project_replace = ProjReplace::named(*replace_span, *replace_name);
  } else if (replace_span) {
    args.project_replace = ProjReplace::unnamed(*replace_span);
  }
  // Must come before the two assignments below: with both given, the second would silently
  // overwrite the first.
  if (unsafe_unpin && not_unpin) {
    return Error::at(*unsafe_unpin, "arguments `UnsafeUnpin` and `!Unpin` are mutually exclusive");
  }
  if (unsafe_unpin) args.unpin_mode = UnpinMode{UnpinMode::Unsafe, *unsafe_unpin};
  if (not_unpin) args.unpin_mode = UnpinMode{UnpinMode::Negative, *not_unpin};
  args.krate = krate ? *krate : utils::default_crate_path();
  return args;
}

}  // namespace

token::Result<Args> parse_args(const utils::Attributes& attrs) {
  if (const Node* again = utils::find(attrs, "moorage")) {
    return syntax::error_at(*again, "duplicate #[moorage] attribute");
  }
  utils::Attributes pins;
  for (const Node* attr : attrs) {
    if (AttributeView(*attr).has_name("pin")) pins.push_back(attr);
  }
  // With no `pin` attribute there are neither arguments to read nor tokens to point at, hence the
  // empty stream.
  if (pins.empty()) return Error::spanning(TokenStream{}, "#[moorage] attribute has been removed");

  MOORAGE_TRY_ASSIGN(PinContent first, args_read_pin_attribute(*pins[0]));
  if (pins.size() > 1) {
    // The second attribute is read only for its errors, so a malformed one is reported before the
    // duplicate.
    MOORAGE_TRY(args_read_pin_attribute(*pins[1]));
    // Blames the attribute that is not the wrapper: if the first holds the arguments the second is
    // the extra one, otherwise the first is.
    return syntax::error_at(first.args ? *pins[1] : *pins[0], "duplicate #[pin] attribute");
  }
  if (!first.args) {
    // A `pin` attribute on the item that is not the one the front end
    // writes: the derive was applied by hand, or the marker misplaced.
    return syntax::error_at(*pins[0], pin_not_on_a_field);
  }
  return args_parse(*first.args, first.end);
}

}  // namespace moorage::projection

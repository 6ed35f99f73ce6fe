/*
 * Turns the tokens of a struct or enum into the projection code generated for it. parse_derive
 * parses the item, rewrites its Self types in place, has Context::create settle arguments, names,
 * lifetime and generics, then runs the checks and the generators on that one Context. The Context
 * keeps pointers into the parsed item, so the item has to outlive it. The checks must come before
 * the generators, since they record the pinned fields in the Context.
 */
#include "projection/derive/context.h"

#include "projection/derive/check.h"
#include "projection/derive/enums.h"
#include "projection/derive/structs.h"
#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "utils/lifetimes.h"
#include "utils/names.h"
#include "utils/replace_self.h"

namespace moorage::projection {

using syntax::DeriveInputView;
using syntax::Node;
using syntax::NodeKind;
using token::Error;
using token::TokenStream;
using token::TokenTree;

namespace {

// `'name` as a lifetime's two tokens at the call site.
TokenStream context_lifetime(const String& name) {
  // The name arrives with its apostrophe, which substr(1) drops: 'pin becomes a joint apostrophe
  // followed by the identifier pin.
  return TokenStream{TokenTree::punct('\'', token::Spacing::Joint, token::call_site),
                     TokenTree::ident(name.view().substr(1), token::call_site)};
}

// `__{ident}Projection` and the other names made from the type's name, at
// the type's name, chosen against the input.
TokenTree context_named_after(const utils::NameSet& names, Str pattern, const TokenTree& ident) {
  // For a type Foo, the pattern __{}Projection makes __FooProjection; fresh_ident then settles it
  // against the names in the set.
  const TokenTree made = quote::format_ident(pattern, ident);
  return names.fresh_ident(made.text(), ident.span());
}

GeneratedNames context_names(const utils::NameSet& names, const TokenTree& ident) {
  GeneratedNames out;
  out.witness = context_named_after(names, "__{}", ident);
  out.ban = context_named_after(names, "{}MustNotImplDrop", ident);
  out.packed_check = names.fresh_ident("__assert_not_repr_packed");
  // One prefix serves all the locals, so a single check against the input covers them, and the
  // enum bindings built on it later.
  const String prefix = names.fresh_prefix("__moorage_");
  out.this_ = utils::prefixed_ident(prefix, "this");
  out.replacement = utils::prefixed_ident(prefix, "replacement");
  out.guard = utils::prefixed_ident(prefix, "guard");
  out.result = utils::prefixed_ident(prefix, "result");
  out.overwrite = utils::prefixed_ident(prefix, "Overwrite");
  out.drop_in_place = utils::prefixed_ident(prefix, "DropInPlace");
  out.binding = prefix;
  return out;
}

}  // namespace

token::Result<Context> Context::create(UserType user_type, TypeKind kind, const TokenStream& item) {
  MOORAGE_TRY_ASSIGN(Args args, parse_args(user_type.attrs));

  const TokenTree& ident = user_type.ident;
  const TokenTree* const given[] = {args.project.get(), args.project_ref.get(),
                                    args.project_replace.ident()};
  // An entry is null when its argument was not given or carries no name. Comparing unraw names
  // makes r#Foo clash with Foo, while the message keeps the spelling the user wrote.
  for (const TokenTree* name : given) {
    if (name != nullptr && name->unraw() == ident.unraw()) {
      String text("name `");
      text += name->text();
      text += "` is the same as the original type name";
      return Error::at(name->span(), moorage::move(text));
    }
  }

  utils::NameSet names;
  names.add(item);

  Context cx;
  String lifetime("'pin");
  utils::determine_lifetime_name(lifetime, item);
  cx.projected.lifetime = context_lifetime(lifetime);

  // A copy, because the next call adds the lifetime to it, while the user's own generics must stay
  // as declared for the impls on the user's type.
  cx.projected.generics = *user_type.generics;
  // The type generics come from the user's list, without the new lifetime: Foo<T> yields the
  // predicate Foo<T>: 'pin.
  const TokenStream bound =
      utils::insert_lifetime_and_bound(cx.projected.generics, cx.projected.lifetime,
                                       syntax::type_generics(*user_type.generics), ident);
  cx.projected.where_clause = syntax::where_with(*user_type.where_clause, bound);

  cx.projected.own_name = args.project_replace.ident() != nullptr
                              ? *args.project_replace.ident()
                              : context_named_after(names, "__{}ProjectionOwned", ident);
  // Recorded separately because the names below are filled in either way and no longer tell
  // whether the user chose them.
  cx.has_project = args.project.has_value();
  cx.has_project_ref = args.project_ref.has_value();
  cx.projected.vis = utils::determine_visibility(*user_type.vis);
  cx.projected.mut_name =
      args.project ? *args.project : context_named_after(names, "__{}Projection", ident);
  cx.projected.ref_name =
      args.project_ref ? *args.project_ref : context_named_after(names, "__{}ProjectionRef", ident);
  cx.names = context_names(names, ident);

  cx.kind = kind;
  cx.pinned_drop = args.pinned_drop;
  cx.unpin_mode = args.unpin_mode;
  cx.project_replace = args.project_replace;
  cx.krate = moorage::move(args.krate);
  // Moved last: ident refers into user_type, and the steps above still read its generics and
  // visibility.
  cx.user_type = moorage::move(user_type);
  return cx;
}

token::Result<TokenStream> parse_derive(const TokenStream& input) {
  MOORAGE_TRY_ASSIGN(Node item, syntax::parse_all(input, syntax::parse_derive_input));
  const DeriveInputView view(item);

  // The item's own type, `Foo<'a, T>`, takes the place of every `Self` in its
  // generics and fields, so that the types copied into the projections name
  // the item and not themselves; and every macro_rules! fragment in them
  // keeps its grouping wherever it is copied to.
  TokenStream self_tokens{view.ident()};
  // Taken before the replacement below starts changing the generics.
  self_tokens.append(syntax::type_generics(view.generics()));
  const utils::SelfType self_ty(self_tokens);
  const utils::ReplaceSelf replace(&self_ty);
  MOORAGE_TRY(replace.visit(view.generics()));
  MOORAGE_TRY(replace.visit(view.where_clause()));
  if (item.is(NodeKind::ItemEnum)) {
    MOORAGE_TRY(replace.visit(view.variants_group()));
  } else if (Node* fields = view.fields()) {
    MOORAGE_TRY(replace.visit(*fields));
  }

  if (item.is(NodeKind::ItemUnion)) {
    return syntax::error_at(item, "#[moorage] attribute may only be used on structs or enums");
  }

  UserType user_type{view.attrs(), &view.vis(), view.ident(), &view.generics(),
                     &view.where_clause()};
  // Unions have already returned, so whatever is not an enum here is a struct.
  const TypeKind kind = item.is(NodeKind::ItemEnum) ? TypeKind::Enum : TypeKind::Struct;
  MOORAGE_TRY_ASSIGN(Context cx, Context::create(moorage::move(user_type), kind, input));

  GenerateTokens generate;
  if (kind == TypeKind::Struct) {
    // A unit struct passes null fields, which this check rejects, so generate_struct always
    // receives a real node.
    MOORAGE_TRY(check_struct(cx, view.fields()));
    generate_struct(cx, view.fields(), generate);
  } else {
    MOORAGE_TRY(check_enum(cx, item));
    generate_enum(cx, item, generate);
  }
  return moorage::move(generate).into_tokens(cx);
}

}  // namespace moorage::projection

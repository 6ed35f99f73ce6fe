/*
 * Drives the derive from parsed item to finished output. `parse_derive` first rewrites `Self` in
 * the tree, then collects views of that tree into a `UserType`, from which `Context::create`
 * settles the names, lifetime and generics that the generators share. The struct or enum generator
 * then fills a `GenerateTokens`, and `into_tokens` consumes it last.
 */
#include "moorage/derive/context.h"

#include "moorage/derive/enums.h"
#include "moorage/derive/structs.h"
#include "quote/quote.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "utils/lifetimes.h"
#include "utils/replace_receiver.h"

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
  // The name arrives with its apostrophe, so `'pin` becomes a joint `'` followed by the identifier
  // `pin`.
  return TokenStream{TokenTree::punct('\'', token::Spacing::Joint, token::call_site),
                     TokenTree::ident(name.view().substr(1), token::call_site)};
}

}  // namespace

token::Result<Context> Context::create(UserType user_type, TypeKind kind, const TokenStream& item) {
  MOORAGE_TRY_ASSIGN(Args args, parse_args(user_type.attrs));

  const TokenTree& ident = user_type.ident;
  const TokenTree* const names[] = {args.project.get(), args.project_ref.get(),
                                    args.project_replace.ident()};
  for (const TokenTree* name : names) {
    // Raw prefixes are ignored, so `project = r#Foo` on a type `Foo` is caught too. Only names
    // given as arguments are compared; an absent one is null and skipped.
    if (name != nullptr && name->unraw() == ident.unraw()) {
      String text("name `");
      text += name->text();
      text += "` is the same as the original type name";
      return Error::at(name->span(), moorage::move(text));
    }
  }

  Context cx;
  // Starts from the preferred name, which the call may lengthen after looking through the item's
  // tokens.
  String lifetime("'pin");
  utils::determine_lifetime_name(lifetime, item);
  cx.projected.lifetime = context_lifetime(lifetime);

  cx.projected.generics = *user_type.generics;
  // Works on the copy made just above, so the user's own generics keep their parameters. The type
  // arguments are taken from the original, since the user's type does not have the added lifetime.
  const TokenStream bound =
      utils::insert_lifetime_and_bound(cx.projected.generics, cx.projected.lifetime,
                                       syntax::type_generics(*user_type.generics), ident);
  cx.projected.where_clause = syntax::where_with(*user_type.where_clause, bound);

  // Without a name from the user, `Foo` gets `__FooProjectionOwned`; the mutable and shared types
  // below fall back in the same way.
  cx.projected.own_name = args.project_replace.ident() != nullptr
                              ? *args.project_replace.ident()
                              : quote::format_ident("__{}ProjectionOwned", ident);
  cx.has_project = args.project.has_value();
  cx.has_project_ref = args.project_ref.has_value();
  cx.projected.vis = utils::determine_visibility(*user_type.vis);
  cx.projected.mut_name =
      args.project ? *args.project : quote::format_ident("__{}Projection", ident);
  cx.projected.ref_name =
      args.project_ref ? *args.project_ref : quote::format_ident("__{}ProjectionRef", ident);

  cx.kind = kind;
  cx.pinned_drop = args.pinned_drop;
  cx.unpin_mode = args.unpin_mode;
  cx.project_replace = args.project_replace;
  cx.krate = moorage::move(args.krate);
  // Moved last because `ident` refers into `user_type` and the names above are built from it.
  cx.user_type = moorage::move(user_type);
  return cx;
}

token::Result<TokenStream> parse_derive(const TokenStream& input) {
  MOORAGE_TRY_ASSIGN(Node item, syntax::parse_all(input, syntax::parse_derive_input));
  const DeriveInputView view(item);
  GenerateTokens generate;

  // The item's own type, `Foo<'a, T>`, takes the place of every `Self` in its
  // generics and fields, so that the types copied into the projections name
  // the item and not themselves.
  TokenStream self_tokens{view.ident()};
  self_tokens.append(syntax::type_generics(view.generics()));
  const utils::SelfType self_ty(self_tokens);
  const utils::ReplaceSelf replace(self_ty);
  // The rewriting happens in place and before any type is copied out. A failure in any of these
  // visits ends the derive.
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

  // Holds pointers into `item`, which therefore has to outlive the context; both last until the
  // output is assembled.
  UserType user_type{view.attrs(), &view.vis(), view.ident(), &view.generics(),
                     &view.where_clause()};
  const TypeKind kind = item.is(NodeKind::ItemEnum) ? TypeKind::Enum : TypeKind::Struct;
  MOORAGE_TRY_ASSIGN(Context cx, Context::create(moorage::move(user_type), kind, input));
  if (kind == TypeKind::Struct) {
    MOORAGE_TRY(parse_struct(cx, view.fields(), generate));
  } else {
    MOORAGE_TRY(parse_enum(cx, item, generate));
  }
  return moorage::move(generate).into_tokens(cx);
}

}  // namespace moorage::projection

#include "projection/derive/fields.h"

#include "projection/derive/owned.h"
#include "quote/quote.h"
#include "syntax/cursor.h"
#include "syntax/views.h"
#include "token/keywords.h"
#include "utils/names.h"

namespace moorage::projection {

using syntax::FieldView;
using syntax::Node;
using syntax::NodeKind;
using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

namespace {

// Whether a field's type keeps the meaning it has as a field when it is
// written behind a reference. A reference sets the default lifetime of the
// trait objects inside it (`*mut dyn Trait` is `*mut (dyn Trait + 'static)`
// as a field but `+ 'a` behind a `&'a mut`), and raw pointers, tuples,
// arrays, slices and function pointers let that default through. A plain
// path passes none of it on (its arguments have their own defaults), and
// neither does a type that is a reference already.
bool fields_keeps_meaning_behind_reference(const Node& ty) {
  const TokenStream tokens = syntax::to_tokens(ty);
  syntax::Parser parser(tokens);
  syntax::ParseStream& input = parser.input();
  if (input.empty() || input.peek_punct("&")) return true;
  // A qualified path's self type lets the default through.
  if (input.peek_punct("<")) return false;
  std::size_t angles = 0;
  for (; !input.empty(); input.advance()) {
    const TokenTree& tree = *input.peek();
    if (tree.is_punct('<')) {
      ++angles;
    } else if (tree.is_punct('>') && angles > 0) {
      --angles;
    } else if (angles == 0) {
      const bool name = tree.is_ident() && !tree.is_ident(kw::dyn) && !tree.is_ident(kw::impl) &&
                        !tree.is_ident(kw::fn) && !tree.is_ident(kw::unsafe) &&
                        !tree.is_ident(kw::extern_) && !tree.is_ident(kw::for_) &&
                        !tree.is_ident(kw::underscore);
      if (!name && !tree.is_punct(':')) return false;
    }
  }
  return true;
}

// The field's type as the projection types write it behind a reference.
TokenStream fields_behind_reference(const Node& ty) {
  if (fields_keeps_meaning_behind_reference(ty)) {
    return TokenStream{
        TokenTree::group(Delimiter::Parenthesis, syntax::to_tokens(ty), token::call_site)};
  }
  // `T` itself, written as the argument of a generic type, which keeps the
  // default a field has: an alias of the runtime's would serve as well, but
  // one forged through `crate = path` could name a type the field derefs
  // to, and the argument of `Pin::new_unchecked` would coerce to it.
  return quote::quote("<::core::mem::ManuallyDrop<#ty> as ::core::ops::Deref>::Target",
                      {{"ty", ty}});
}

TokenStream fields_surround(Delimiter delimiter, TokenStream tokens) {
  return TokenStream{TokenTree::group(delimiter, moorage::move(tokens), token::call_site)};
}

}  // namespace

ProjectedFields visit_fields(const Context& cx, const TokenTree* variant, const Node& fields,
                             std::size_t& next) {
  const Delimiter delimiter =
      fields.is(NodeKind::FieldsNamed) ? Delimiter::Brace : Delimiter::Parenthesis;
  const bool is_enum = variant != nullptr;
  TokenStream mut_fields, ref_fields, own_fields, mut_inits, ref_inits, pattern, own_inits;
  Vec<TokenStream> pinned_places;
  const Vec<const Node*> list = syntax::fields_of(fields);
  const TokenStream& lifetime = cx.projected.lifetime;
  const TokenTree& this_name = cx.names.this_;

  for (std::size_t i = 0; i < list.size(); ++i) {
    const FieldView field(*list[i]);
    const bool pinned = cx.pinned[next++];
    TokenStream field_name;
    TokenTree member;
    if (field.ident() != nullptr) {
      field_name = TokenStream{field.ident()->token(), field.colon()->token()};
      member = field.ident()->token();
    } else {
      String index;
      index.append_number(i);
      member = TokenTree::literal(index.view(), token::call_site);
    }
    // How the code reaches the field: a struct's through the value, an
    // enum variant's through its binding, which is already a reference.
    TokenStream mut_access, ref_access, own_access;
    if (is_enum) {
      const TokenStream binding{utils::prefixed_ident(cx.names.binding, i)};
      quote::append(pattern, "#field_name #binding,",
                    {{"field_name", field_name}, {"binding", binding}});
      mut_access = ref_access = own_access = binding;
    } else {
      const std::initializer_list<quote::Arg> place = {{"this", this_name}, {"member", member}};
      mut_access = quote::quote("&mut #this.#member", place);
      ref_access = quote::quote("&#this.#member", place);
      own_access = quote::quote("&mut (*#this).#member", place);
    }
    const Node& ty = field.ty();
    const TokenStream behind = fields_behind_reference(ty);
    const std::initializer_list<quote::Arg> pieces = {
        {"field_vis", field.vis()}, {"field_name", field_name}, {"ty", ty},
        {"behind", behind},         {"lifetime", lifetime},     {"krate", cx.krate},
        {"mut_access", mut_access}, {"ref_access", ref_access}, {"own_access", own_access},
    };
    if (pinned) {
      quote::append(mut_fields, "#field_vis #field_name ::core::pin::Pin<&#lifetime mut #behind>,",
                    pieces);
      quote::append(ref_fields, "#field_vis #field_name ::core::pin::Pin<&#lifetime #behind>,",
                    pieces);
      quote::append(own_fields, "#field_vis #field_name ::core::marker::PhantomData<#ty>,", pieces);
      quote::append(mut_inits, "#field_name ::core::pin::Pin::new_unchecked(#mut_access),", pieces);
      quote::append(ref_inits, "#field_name ::core::pin::Pin::new_unchecked(#ref_access),", pieces);
      quote::append(own_inits, "#field_name ::core::marker::PhantomData,", pieces);
      pinned_places.push_back(own_access);
    } else {
      quote::append(mut_fields, "#field_vis #field_name &#lifetime mut #behind,", pieces);
      quote::append(ref_fields, "#field_vis #field_name &#lifetime #behind,", pieces);
      quote::append(own_fields, "#field_vis #field_name #ty,", pieces);
      quote::append(mut_inits, "#field_name #mut_access,", pieces);
      quote::append(ref_inits, "#field_name #ref_access,", pieces);
      quote::append(own_inits, "#field_name ::core::ptr::read(#own_access),", pieces);
    }
  }

  ProjectedFields out;
  out.mut_fields = fields_surround(delimiter, moorage::move(mut_fields));
  out.ref_fields = fields_surround(delimiter, moorage::move(ref_fields));
  out.own_fields = fields_surround(delimiter, moorage::move(own_fields));
  out.mut_inits = fields_surround(delimiter, moorage::move(mut_inits));
  out.ref_inits = fields_surround(delimiter, moorage::move(ref_inits));
  if (is_enum) out.pattern = fields_surround(delimiter, moorage::move(pattern));
  out.own_body = proj_own_body(cx, variant, fields_surround(delimiter, moorage::move(own_inits)),
                               pinned_places);
  return out;
}

}  // namespace moorage::projection

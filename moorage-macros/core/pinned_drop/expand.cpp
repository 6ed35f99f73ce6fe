#include "pinned_drop/expand.h"

#include "quote/quote.h"
#include "syntax/views.h"
#include "token/keywords.h"
#include "utils/names.h"
#include "utils/replace_self.h"

namespace moorage::pinned_drop {

using syntax::ImplView;
using syntax::Node;
using syntax::NodeKind;
using syntax::SignatureView;
using token::Spacing;
using token::SpanId;
using token::TokenStream;
using token::TokenTree;

namespace {

// `{krate}::__private::PinnedDrop`. The user's own path keeps its spans
// (a `$crate` means what it means only at its own span); the rest, the
// default path included, stands at
// the user's `PinnedDrop`, so that the compiler's complaints about the impl
// point there, with each `::` resolved at the mixed site, where a leading
// `::` names a crate in every edition.
TokenStream expand_trait_path(const TokenStream& krate, SpanId span) {
  TokenStream path;
  for (const TokenTree& tree : krate) {
    if (tree.span() != token::call_site) {
      path.push_back(tree);
    } else {
      path.push_back(
          tree.with_span(tree.is_punct(':') ? token::resolved_at_mixed_site(span) : span));
    }
  }
  quote::append_spanned(path, "::__private::PinnedDrop", span);
  return path;
}

// The pieces of the user's method, as the two methods made from it take
// them.
struct Method {
  TokenStream attrs;       // its outer attributes and visibility
  TokenStream qualifiers;  // `const`, `async`, an ABI: before `fn`
  TokenStream abi;         // the ABI alone, which `unsafe` goes before
  TokenStream generics;
  TokenStream receiver_attrs;
  bool was_mut = false;
  TokenTree self_keyword;
  TokenStream receiver_ty;
  TokenStream output;
  TokenStream where_clause;
  TokenTree body;  // the braces, handed back whole
};

Method expand_method(Node& item) {
  Method m;
  for (const Node& child : item.children()) {
    if (child.is(NodeKind::Attribute) || child.is(NodeKind::Visibility)) {
      syntax::print(child, m.attrs);
    }
  }
  SignatureView sig(item.expect(NodeKind::Signature));
  for (const Node* qualifier : sig.qualifiers()) {
    syntax::print(*qualifier, qualifier->is(NodeKind::Abi) ? m.abi : m.qualifiers);
  }
  m.generics = syntax::to_tokens(sig.generics());
  Node& receiver = sig.args()[0]->expect(NodeKind::Receiver);
  bool seen_self = false;
  for (const Node& part : receiver.children()) {
    if (part.is(NodeKind::Attribute)) syntax::print(part, m.receiver_attrs);
    if (part.is_ident(kw::mut)) m.was_mut = true;
    if (part.is_ident(kw::self_value)) {
      m.self_keyword = part.token();
      seen_self = true;
    }
  }
  check(seen_self, "a receiver without `self`");
  m.receiver_ty = syntax::to_tokens(receiver.children().back());
  m.output = syntax::to_tokens(sig.output());
  m.where_clause = syntax::to_tokens(sig.where_clause());
  m.body = item.expect(NodeKind::Block).at(0).token();
  return m;
}

}  // namespace

token::Result<TokenStream> expand_impl(Node& block, const TokenStream& krate) {
  ImplView impl(block);
  utils::NameSet names;
  names.add(syntax::to_tokens(block));
  const TokenTree trait_name = names.fresh_ident("__DropInner");
  const TokenTree method_name = names.fresh_ident("__drop_inner");

  // The block's own `Self` stays: only the fragments in what is placed anew
  // need their grouping made real.
  const utils::ReplaceSelf regroup(nullptr);
  MOORAGE_TRY(regroup.visit(impl.generics()));
  MOORAGE_TRY(regroup.visit(impl.self_ty()));
  MOORAGE_TRY(regroup.visit(impl.where_clause()));
  Node& item = *impl.items()[0];
  MOORAGE_TRY(regroup.visit(item.expect(NodeKind::Signature)));
  const Method m = expand_method(item);

  Node& trait_path = *impl.trait_path();
  const SpanId trait_span = syntax::to_tokens(trait_path).front().span();
  const TokenStream generics = syntax::to_tokens(impl.generics());
  const TokenStream self_ty = syntax::to_tokens(impl.self_ty());
  const TokenStream where_clause = syntax::to_tokens(impl.where_clause());
  const TokenStream mut_keyword = m.was_mut ? quote::quote("mut") : TokenStream{};

  const std::initializer_list<quote::Arg> args = {
      {"attrs", m.attrs},
      {"qualifiers", m.qualifiers},
      {"abi", m.abi},
      {"method_generics", m.generics},
      {"receiver_attrs", m.receiver_attrs},
      {"mut", mut_keyword},
      {"self", m.self_keyword},
      {"receiver_ty", m.receiver_ty},
      {"output", m.output},
      {"method_where", m.where_clause},
      {"body", m.body},
      {"generics", generics},
      {"self_ty", self_ty},
      {"where_clause", where_clause},
      {"trait", trait_name},
      {"method", method_name},
  };
  // The body's braces are the user's own, handed back whole: everything in
  // them means what it meant, fragments included.
  const TokenStream method = quote::quote(
      "#attrs #qualifiers unsafe #abi fn drop #method_generics"
      "    (#receiver_attrs #self: #receiver_ty) #output #method_where {"
      "  trait #trait { fn #method(self: ::core::pin::Pin<&mut Self>); }"
      "  impl #generics #trait for #self_ty #where_clause {"
      "    #attrs #qualifiers #abi fn #method #method_generics"
      "        (#receiver_attrs #mut #self: #receiver_ty) #output #method_where #body"
      "  }"
      "  <Self as #trait>::#method(#self);"
      "}",
      args);

  // The block as written, but for the trait path, two attributes after its
  // own, and the method; inner attributes of its body stay.
  TokenStream out;
  bool attributes_done = false;
  for (Node& child : block.children()) {
    if (!child.is(NodeKind::Attribute) && !attributes_done) {
      quote::append(out, "#[doc(hidden)] #[allow(unused_qualifications)]");
      attributes_done = true;
    }
    if (&child == &trait_path) {
      out.append(expand_trait_path(krate, trait_span));
    } else if (&child == &impl.body()) {
      TokenStream content;
      for (const Node& part : child.children()) {
        if (part.is(NodeKind::Attribute)) syntax::print(part, content);
      }
      content.append(method);
      const TokenTree& braces = child.token();
      out.push_back(TokenTree::group(braces.delimiter(), moorage::move(content), braces.span(),
                                     braces.span_open(), braces.span_close()));
    } else {
      syntax::print(child, out);
    }
  }
  return out;
}

}  // namespace moorage::pinned_drop

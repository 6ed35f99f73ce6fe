#include "pinned_drop/validate.h"

#include <string>

#include "syntax/views.h"
#include "utils/attrs.h"

namespace moorage::pinned_drop {

using syntax::Node;
using syntax::NodeKind;
using syntax::PathView;
using token::Error;

namespace {

const char* const kInvalidItem =
    "#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait";
const char* const kInvalidArgument = "method `drop` must take an argument `self: Pin<&mut Self>`";

// The name of an associated const or type: the leaf after its keyword.
std::string validate_item_name(const Node& item, std::string_view keyword) {
  const auto& c = item.children();
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    if (c[i].is_ident(keyword)) return std::string(c[i + 1].token().text());
  }
  return {};
}

// `Pin<&mut Self>` in any path ending in `Pin`, with or without a lifetime.
bool validate_is_pinned_self(const Node& ty_node) {
  const Node& ty = syntax::unwrap_groups(ty_node);
  if (!ty.is(NodeKind::TypePath) || ty.child(NodeKind::QSelf) != nullptr) return false;
  const auto segments = PathView(*ty.child(NodeKind::Path)).segments();
  const Node& last = *segments.back();
  if (!syntax::segment_ident(last).is_ident("Pin")) return false;
  const Node* args = syntax::segment_arguments(last);
  if (args == nullptr || !args->is(NodeKind::AngleBracketedArgs)) return false;
  const Node* only = args->child(NodeKind::GenericArg);
  if (only == nullptr || args->child(NodeKind::GenericArg, 1) != nullptr) return false;
  if (only->children().size() != 1) return false;
  const Node& reference = syntax::unwrap_groups(only->children()[0]);
  if (!reference.is(NodeKind::TypeReference)) return false;
  bool is_mut = false;
  for (const Node& part : reference.children())
    is_mut = is_mut || part.is_ident("mut");
  if (!is_mut) return false;
  const Node& target = syntax::unwrap_groups(reference.children().back());
  return target.is(NodeKind::TypePath) && target.child(NodeKind::QSelf) == nullptr &&
         PathView(*target.child(NodeKind::Path)).is_ident("Self");
}

}  // namespace

token::Status validate_sig(const Node& method) {
  const Node& sig = *method.child(NodeKind::Signature);
  const auto& parts = sig.children();
  std::size_t fn_at = 0;
  while (!parts[fn_at].is_ident("fn"))
    ++fn_at;
  const Node& name = parts[fn_at + 1];
  if (!name.is_ident("drop")) {
    return Error::at(name.token().span(), "method `" + std::string(name.token().text()) +
                                              "` is not a member of trait `PinnedDrop`");
  }

  const Node& output = *sig.child(NodeKind::ReturnType);
  if (!output.empty()) {
    const Node& ty = output.children().back();
    const bool unit = ty.is(NodeKind::TypeTuple) && ty.children()[0].children().empty();
    if (!unit) return syntax::error_at(ty, "method `drop` must return the unit type");
  }

  const Node& params = *sig.child(NodeKind::Group);
  std::vector<const Node*> args;
  for (const Node& child : params.children()) {
    if (child.is(NodeKind::FnArg)) args.push_back(&child);
  }
  if (args.empty()) return Error::at(params.token().span(), kInvalidArgument);
  if (args.size() > 1) {
    token::TokenStream list;
    for (const Node& child : params.children())
      syntax::print(child, list);
    // First parameter through last: a trailing comma is not part of it.
    if (!list.empty() && list.back().is_punct(',')) list = list.slice(0, list.size() - 1);
    return Error::spanning(list, kInvalidArgument);
  }
  const Node& arg = *args[0];
  const Node* receiver = arg.child(NodeKind::Receiver);
  const bool typed = receiver != nullptr && receiver->children().size() >= 2 &&
                     receiver->children()[receiver->children().size() - 2].is_punct(':');
  if (!typed || !validate_is_pinned_self(receiver->children().back())) {
    return syntax::error_at(arg, kInvalidArgument);
  }

  for (std::size_t i = 0; i < fn_at; ++i) {
    if (parts[i].is_ident("unsafe")) {
      return Error::at(parts[i].token().span(), "implementing the method `drop` is not unsafe");
    }
  }
  return token::Ok{};
}

token::Status validate_impl(const Node& block) {
  const auto attrs = syntax::attributes(block);
  if (const Node* again = utils::find(attrs, "pinned_drop")) {
    return syntax::error_at(*again, "duplicate #[pinned_drop] attribute");
  }

  const Node* trait_path = block.child(NodeKind::Path);
  const Node* self_ty = nullptr;
  const Node* unsafe_kw = nullptr;
  const Node* items = nullptr;
  for (const Node& child : block.children()) {
    if (child.is_ident("unsafe")) unsafe_kw = &child;
    if (child.is_group()) items = &child;
  }
  // The self type is the construct right before the where clause.
  const auto& c = block.children();
  for (std::size_t i = 1; i < c.size(); ++i) {
    if (c[i].is(NodeKind::WhereClause)) self_ty = &c[i - 1];
  }

  if (trait_path == nullptr) return syntax::error_at(*self_ty, kInvalidItem);
  if (!PathView(*trait_path).is_ident("PinnedDrop"))
    return syntax::error_at(*trait_path, kInvalidItem);
  if (unsafe_kw != nullptr) {
    return Error::at(unsafe_kw->token().span(),
                     "implementing the trait `PinnedDrop` is not unsafe");
  }

  std::vector<const Node*> members;
  for (const Node& child : items->children()) {
    if (!child.is(NodeKind::Attribute)) members.push_back(&child);
  }
  if (members.empty()) {
    return syntax::error_at(block, "not all trait items implemented, missing: `drop`");
  }
  if (!syntax::unwrap_groups(*self_ty).is(NodeKind::TypePath)) {
    return syntax::error_at(*self_ty,
                            "implementing the trait `PinnedDrop` on this type is unsupported");
  }

  for (std::size_t position = 0; position < members.size(); ++position) {
    const Node& item = *members[position];
    switch (item.kind()) {
      case NodeKind::ImplItemConst:
        return syntax::error_at(item, "const `" + validate_item_name(item, "const") +
                                          "` is not a member of trait `PinnedDrop`");
      case NodeKind::ImplItemType:
        return syntax::error_at(item, "type `" + validate_item_name(item, "type") +
                                          "` is not a member of trait `PinnedDrop`");
      case NodeKind::ItemFn:
        MOORAGE_TRY(validate_sig(item));
        if (position != 0) return syntax::error_at(item, "duplicate definitions with name `drop`");
        break;
      default:
        // A macro invocation could expand to anything; the hook must be
        // written out.
        return syntax::error_at(
            item, "only the method `drop` may be written in a #[pinned_drop] implementation");
    }
  }
  return token::Ok{};
}

}  // namespace moorage::pinned_drop

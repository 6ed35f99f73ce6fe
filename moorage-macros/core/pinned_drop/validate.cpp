/*
 * Decides whether an impl block may serve as a drop hook, and words the error if not.
 * `validate_impl` checks the block from the outside in: attributes, trait, qualifiers, presence of
 * items, self type, then each item, with methods going through `validate_sig`. Each check returns
 * at once, so their order decides which message a user with several mistakes sees. The type checks
 * work on flat tokens through a parser of their own and leave the nodes unchanged.
 */
#include "pinned_drop/validate.h"

#include "syntax/cursor.h"
#include "syntax/views.h"
#include "token/keywords.h"
#include "utils/attrs.h"

namespace moorage::pinned_drop {

using syntax::ImplView;
using syntax::Node;
using syntax::NodeKind;
using syntax::SignatureView;
using token::Delimiter;
using token::Error;
using token::TokenStream;
using token::TokenTree;

namespace {

constexpr Str validate_invalid_item =
    "#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait";
constexpr Str validate_invalid_argument =
    "method `drop` must take an argument `self: Pin<&mut Self>`";

// The name of an associated const or type: the leaf after its keyword.
Str validate_item_name(const Node& item, Str keyword) {
  // Stops one short of the end so that `c[i + 1]` exists; without the keyword the name comes back
  // empty.
  const Vec<Node>& c = item.children();
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    if (c[i].is_ident(keyword)) return c[i + 1].token().text();
  }
  return Str();
}

// "method `other` is not a member of trait `PinnedDrop`", for a method,
// const or type of that name.
String validate_not_a_member(Str what, Str name) {
  String text(what);
  text += " `";
  text += name;
  text += "` is not a member of trait `PinnedDrop`";
  return text;
}

// `Pin<&mut Self>` in any path ending in `Pin`, with or without a lifetime:
// `::`? (name `::`)* `Pin` `<` `&` lifetime? `mut` `Self` `,`? `>`.
bool validate_is_pinned_self(const Node& ty) {
  // Walks the path one segment at a time and then matches the single generic argument. For
  // `::core::pin::Pin<&'a mut Self>` the loop passes `core` and `pin`, leaves at `Pin`, and the
  // rest is matched token by token. The turbofish `Pin::<&mut Self>` is refused, because after a
  // `::` the loop wants another name.
  const TokenStream tokens = syntax::to_tokens(ty);
  syntax::Parser parser(tokens);
  syntax::ParseStream& input = parser.input();
  Vec<Node> seen;
  input.eat_punct("::", seen);
  for (;;) {
    const TokenTree* name = input.peek();
    if (name == nullptr || !name->is_ident()) return false;
    // Remembered before advancing, and used only if no `::` follows: just the last segment has to
    // be `Pin`.
    const bool pin = name->is_name("Pin");
    input.advance();
    if (input.eat_punct("::", seen)) continue;
    if (!pin || !input.eat_punct("<", seen) || !input.eat_punct("&", seen)) return false;
    break;
  }
  // A lifetime is two token trees, the apostrophe and the name, hence two advances.
  if (input.peek_lifetime()) {
    input.advance();
    input.advance();
  }
  if (!input.eat_keyword(kw::mut, seen) || !input.eat_keyword(kw::self_type, seen)) return false;
  input.eat_punct(",", seen);
  // Nothing may follow the closing `>`, which rules out a longer path such as `Pin<&mut
  // Self>::Out`.
  return input.eat_punct(">", seen) && input.empty();
}

}  // namespace

bool is_path_type(const Node& ty) {
  const TokenStream tokens = syntax::to_tokens(ty);
  syntax::Parser parser(tokens);
  syntax::ParseStream& input = parser.input();
  const TokenTree* first = input.peek();
  if (first == nullptr) return false;
  if (first->is_punct('<')) return true;  // qualified: `<T as Tr>::Out`
  if (first->is_punct(':')) return true;  // `::a::B`
  // Each of these begins a type that is not a path, such as `dyn Tr`, `fn()` or `_`, and has to be
  // ruled out before the plain identifier test below.
  for (const Str keyword :
       {kw::dyn, kw::impl, kw::fn, kw::unsafe, kw::extern_, kw::for_, kw::underscore}) {
    if (first->is_ident(keyword)) return false;
  }
  // References, pointers, tuples, slices and arrays end here, since none of them starts with an
  // identifier.
  if (!first->is_ident()) return false;
  // A path, not a macro call or a 2015 trait object with bounds.
  std::size_t angles = 0;
  // Only a `!` or `+` outside angle brackets disqualifies the type: `Foo<dyn A + B>` has its `+`
  // at depth 1 and passes, while `A + B` has it at depth 0 and fails. The `angles > 0` test keeps
  // the unsigned count from wrapping on the arrow of `Fn() -> T`.
  for (; !input.empty(); input.advance()) {
    const TokenTree& tree = *input.peek();
    if (tree.is_punct('<')) ++angles;
    if (tree.is_punct('>') && angles > 0) --angles;
    if (angles == 0 && (tree.is_punct('!') || tree.is_punct('+'))) return false;
  }
  return true;
}

token::Status validate_sig(Node& method) {
  SignatureView sig(method.expect(NodeKind::Signature));
  const TokenTree& name = sig.name().token();
  if (!name.is_name("drop")) {
    return Error::at(name.span(), validate_not_a_member("method", name.text()));
  }

  const Node& output = sig.output();
  if (!output.empty()) {
    const Node& ty = output.children().back();
    const TokenStream t = syntax::open_invisible(syntax::to_tokens(ty));
    // An explicit `-> ()` is as good as no return type, but the parentheses must be empty, so `->
    // (())` is refused.
    const bool unit =
        t.size() == 1 && t[0].is_group(Delimiter::Parenthesis) && t[0].stream().empty();
    if (!unit) return syntax::error_at(ty, "method `drop` must return the unit type");
  }

  const Node& params = sig.params();
  const Vec<Node*> args = sig.args();
  // There is no argument to point at, so the error goes to the parameter list itself.
  if (args.empty()) return Error::at(params.token().span(), validate_invalid_argument);
  if (args.size() > 1) {
    TokenStream list;
    for (const Node& child : params.children())
      syntax::print(child, list);
    // First parameter through last: a trailing comma is not part of it.
    if (!list.empty() && list.back().is_punct(',')) list = list.slice(0, list.size() - 1);
    return Error::spanning(list, validate_invalid_argument);
  }
  const Node& arg = *args[0];
  const Node* receiver = arg.child(NodeKind::Receiver);
  // With a written type, the receiver's last two children are `:` and the type; a bare `self` or
  // `&mut self` has no such colon. The size test comes first so that the subtraction cannot wrap.
  const bool typed = receiver != nullptr && receiver->children().size() >= 2 &&
                     receiver->at(receiver->children().size() - 2).is_punct(':');
  // `typed` also implies a non-null receiver, so the short circuit guards the dereference.
  if (!typed || !validate_is_pinned_self(receiver->children().back())) {
    return syntax::error_at(arg, validate_invalid_argument);
  }

  if (const Node* unsafe_keyword = sig.unsafe_keyword()) {
    return Error::at(unsafe_keyword->token().span(),
                     "implementing the method `drop` is not unsafe");
  }
  return token::Ok{};
}

token::Status validate_impl(Node& block) {
  const ImplView view(block);
  if (const Node* again = utils::find(view.attrs(), "pinned_drop")) {
    return syntax::error_at(*again, "duplicate #[pinned_drop] attribute");
  }

  const Node* trait_path = view.trait_path();
  // An inherent impl has no trait path; this must return before the dereference below.
  if (trait_path == nullptr) return syntax::error_at(view.self_ty(), validate_invalid_item);
  const TokenStream trait_tokens = syntax::open_invisible(syntax::to_tokens(*trait_path));
  // Exactly one token is accepted, so a qualified `a::PinnedDrop` is refused even if it names the
  // same trait.
  if (trait_tokens.size() != 1 || !trait_tokens[0].is_name("PinnedDrop")) {
    return syntax::error_at(*trait_path, validate_invalid_item);
  }
  if (const Node* bang = view.negative()) {
    return Error::at(bang->token().span(),
                     "implementing the trait `PinnedDrop` negatively is not supported");
  }
  if (const Node* unsafe_keyword = view.unsafe_keyword()) {
    return Error::at(unsafe_keyword->token().span(),
                     "implementing the trait `PinnedDrop` is not unsafe");
  }

  const Vec<Node*> members = view.items();
  // `expand_impl` takes the first item unconditionally and relies on this test.
  if (members.empty()) {
    return syntax::error_at(block, "not all trait items implemented, missing: `drop`");
  }
  if (!is_path_type(view.self_ty())) {
    return syntax::error_at(view.self_ty(),
                            "implementing the trait `PinnedDrop` on this type is unsupported");
  }

  // Anything but a valid `drop` returns from the loop, so reaching a later position means that the
  // items before it were valid `drop` methods.
  for (std::size_t position = 0; position < members.size(); ++position) {
    Node& item = *members[position];
    switch (item.kind()) {
      case NodeKind::ImplItemConst:
        return syntax::error_at(
            item, validate_not_a_member("const", validate_item_name(item, kw::const_)));
      case NodeKind::ImplItemType:
        return syntax::error_at(item,
                                validate_not_a_member("type", validate_item_name(item, kw::type)));
      case NodeKind::ItemFn:
        MOORAGE_TRY(validate_sig(item));
        // Tested after the signature, so a second method called `other` is reported as not a
        // member, and only a second valid `drop` as a duplicate.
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

#include "syntax/node.h"

#include <utility>

namespace moorage::syntax {

using token::TokenStream;
using token::TokenTree;

std::string_view kind_name(NodeKind kind) {
  switch (kind) {
    case NodeKind::Token:
      return "Token";
    case NodeKind::Group:
      return "Group";
    case NodeKind::Attribute:
      return "Attribute";
    case NodeKind::AttrArgs:
      return "AttrArgs";
    case NodeKind::MetaList:
      return "MetaList";
    case NodeKind::Meta:
      return "Meta";
    case NodeKind::Visibility:
      return "Visibility";
    case NodeKind::Path:
      return "Path";
    case NodeKind::PathSegment:
      return "PathSegment";
    case NodeKind::AngleBracketedArgs:
      return "AngleBracketedArgs";
    case NodeKind::ParenthesizedArgs:
      return "ParenthesizedArgs";
    case NodeKind::GenericArg:
      return "GenericArg";
    case NodeKind::QSelf:
      return "QSelf";
    case NodeKind::Lifetime:
      return "Lifetime";
    case NodeKind::Generics:
      return "Generics";
    case NodeKind::LifetimeParam:
      return "LifetimeParam";
    case NodeKind::TypeParam:
      return "TypeParam";
    case NodeKind::ConstParam:
      return "ConstParam";
    case NodeKind::WhereClause:
      return "WhereClause";
    case NodeKind::WherePredicate:
      return "WherePredicate";
    case NodeKind::BoundLifetimes:
      return "BoundLifetimes";
    case NodeKind::Bound:
      return "Bound";
    case NodeKind::TypePath:
      return "TypePath";
    case NodeKind::TypeReference:
      return "TypeReference";
    case NodeKind::TypePtr:
      return "TypePtr";
    case NodeKind::TypeSlice:
      return "TypeSlice";
    case NodeKind::TypeArray:
      return "TypeArray";
    case NodeKind::TypeTuple:
      return "TypeTuple";
    case NodeKind::TypeParen:
      return "TypeParen";
    case NodeKind::TypeNever:
      return "TypeNever";
    case NodeKind::TypeInfer:
      return "TypeInfer";
    case NodeKind::TypeBareFn:
      return "TypeBareFn";
    case NodeKind::BareFnArg:
      return "BareFnArg";
    case NodeKind::Abi:
      return "Abi";
    case NodeKind::ReturnType:
      return "ReturnType";
    case NodeKind::TypeImplTrait:
      return "TypeImplTrait";
    case NodeKind::TypeTraitObject:
      return "TypeTraitObject";
    case NodeKind::TypeMacro:
      return "TypeMacro";
    case NodeKind::TypeGroup:
      return "TypeGroup";
    case NodeKind::Macro:
      return "Macro";
    case NodeKind::ItemStruct:
      return "ItemStruct";
    case NodeKind::ItemEnum:
      return "ItemEnum";
    case NodeKind::ItemUnion:
      return "ItemUnion";
    case NodeKind::Variant:
      return "Variant";
    case NodeKind::FieldsNamed:
      return "FieldsNamed";
    case NodeKind::FieldsUnnamed:
      return "FieldsUnnamed";
    case NodeKind::Field:
      return "Field";
    case NodeKind::ItemImpl:
      return "ItemImpl";
    case NodeKind::ItemFn:
      return "ItemFn";
    case NodeKind::Signature:
      return "Signature";
    case NodeKind::FnArg:
      return "FnArg";
    case NodeKind::Receiver:
      return "Receiver";
    case NodeKind::ImplItemConst:
      return "ImplItemConst";
    case NodeKind::ImplItemType:
      return "ImplItemType";
    case NodeKind::TraitItemFn:
      return "TraitItemFn";
    case NodeKind::ItemMacro:
      return "ItemMacro";
    case NodeKind::ItemMod:
      return "ItemMod";
    case NodeKind::ItemTrait:
      return "ItemTrait";
    case NodeKind::ItemConst:
      return "ItemConst";
    case NodeKind::ItemStatic:
      return "ItemStatic";
    case NodeKind::ItemVerbatim:
      return "ItemVerbatim";
    case NodeKind::Block:
      return "Block";
    case NodeKind::StmtLocal:
      return "StmtLocal";
    case NodeKind::StmtItem:
      return "StmtItem";
    case NodeKind::StmtExpr:
      return "StmtExpr";
    case NodeKind::StmtMacro:
      return "StmtMacro";
    case NodeKind::StmtEmpty:
      return "StmtEmpty";
    case NodeKind::ExprArray:
      return "ExprArray";
    case NodeKind::ExprAssign:
      return "ExprAssign";
    case NodeKind::ExprAsync:
      return "ExprAsync";
    case NodeKind::ExprAwait:
      return "ExprAwait";
    case NodeKind::ExprBinary:
      return "ExprBinary";
    case NodeKind::ExprBlock:
      return "ExprBlock";
    case NodeKind::ExprBreak:
      return "ExprBreak";
    case NodeKind::ExprCall:
      return "ExprCall";
    case NodeKind::ExprCast:
      return "ExprCast";
    case NodeKind::ExprClosure:
      return "ExprClosure";
    case NodeKind::ClosureParam:
      return "ClosureParam";
    case NodeKind::ExprConst:
      return "ExprConst";
    case NodeKind::ExprContinue:
      return "ExprContinue";
    case NodeKind::ExprField:
      return "ExprField";
    case NodeKind::ExprForLoop:
      return "ExprForLoop";
    case NodeKind::ExprGroup:
      return "ExprGroup";
    case NodeKind::ExprIf:
      return "ExprIf";
    case NodeKind::ExprIndex:
      return "ExprIndex";
    case NodeKind::ExprInfer:
      return "ExprInfer";
    case NodeKind::ExprLet:
      return "ExprLet";
    case NodeKind::ExprLit:
      return "ExprLit";
    case NodeKind::ExprLoop:
      return "ExprLoop";
    case NodeKind::ExprMacro:
      return "ExprMacro";
    case NodeKind::ExprMatch:
      return "ExprMatch";
    case NodeKind::Arm:
      return "Arm";
    case NodeKind::ExprMethodCall:
      return "ExprMethodCall";
    case NodeKind::ExprParen:
      return "ExprParen";
    case NodeKind::ExprPath:
      return "ExprPath";
    case NodeKind::ExprRange:
      return "ExprRange";
    case NodeKind::ExprRawAddr:
      return "ExprRawAddr";
    case NodeKind::ExprReference:
      return "ExprReference";
    case NodeKind::ExprRepeat:
      return "ExprRepeat";
    case NodeKind::ExprReturn:
      return "ExprReturn";
    case NodeKind::ExprStruct:
      return "ExprStruct";
    case NodeKind::FieldValue:
      return "FieldValue";
    case NodeKind::ExprTry:
      return "ExprTry";
    case NodeKind::ExprTryBlock:
      return "ExprTryBlock";
    case NodeKind::ExprTuple:
      return "ExprTuple";
    case NodeKind::ExprUnary:
      return "ExprUnary";
    case NodeKind::ExprUnsafe:
      return "ExprUnsafe";
    case NodeKind::ExprWhile:
      return "ExprWhile";
    case NodeKind::ExprYield:
      return "ExprYield";
    case NodeKind::Label:
      return "Label";
    case NodeKind::PatIdent:
      return "PatIdent";
    case NodeKind::PatLit:
      return "PatLit";
    case NodeKind::PatMacro:
      return "PatMacro";
    case NodeKind::PatOr:
      return "PatOr";
    case NodeKind::PatParen:
      return "PatParen";
    case NodeKind::PatPath:
      return "PatPath";
    case NodeKind::PatRange:
      return "PatRange";
    case NodeKind::PatReference:
      return "PatReference";
    case NodeKind::PatRest:
      return "PatRest";
    case NodeKind::PatSlice:
      return "PatSlice";
    case NodeKind::PatStruct:
      return "PatStruct";
    case NodeKind::FieldPat:
      return "FieldPat";
    case NodeKind::PatTuple:
      return "PatTuple";
    case NodeKind::PatTupleStruct:
      return "PatTupleStruct";
    case NodeKind::PatType:
      return "PatType";
    case NodeKind::PatWild:
      return "PatWild";
    case NodeKind::PatGroup:
      return "PatGroup";
    case NodeKind::File:
      return "File";
    case NodeKind::Verbatim:
      return "Verbatim";
  }
  return "?";
}

Node::Node(const Node& other) = default;
Node::Node(Node&& other) noexcept = default;
Node& Node::operator=(const Node& other) = default;
Node& Node::operator=(Node&& other) noexcept = default;
Node::~Node() = default;

Node Node::leaf(TokenTree tree) {
  Node node(NodeKind::Token);
  node.token_ = std::move(tree);
  return node;
}

Node Node::group(TokenTree tree, std::vector<Node> children) {
  Node node(NodeKind::Group);
  node.token_ = std::move(tree);
  node.children_ = std::move(children);
  return node;
}

Node* Node::child(NodeKind kind) {
  return child(kind, 0);
}

const Node* Node::child(NodeKind kind) const {
  return child(kind, 0);
}

Node* Node::child(NodeKind kind, std::size_t n) {
  for (Node& c : children_) {
    if (c.kind_ == kind && n-- == 0) return &c;
  }
  return nullptr;
}

const Node* Node::child(NodeKind kind, std::size_t n) const {
  for (const Node& c : children_) {
    if (c.kind_ == kind && n-- == 0) return &c;
  }
  return nullptr;
}

void print(const Node& node, TokenStream& out) {
  switch (node.kind()) {
    case NodeKind::Token:
      out.push_back(node.token());
      return;
    case NodeKind::Group: {
      TokenStream content;
      for (const Node& child : node.children())
        print(child, content);
      const TokenTree& tree = node.token();
      if (content.same_input_trees(tree.stream())) {
        out.push_back(tree);
      } else {
        out.push_back(TokenTree::group(tree.delimiter(), std::move(content), tree.span(),
                                       tree.span_open(), tree.span_close()));
      }
      return;
    }
    default:
      for (const Node& child : node.children())
        print(child, out);
  }
}

TokenStream to_tokens(const Node& node) {
  TokenStream out;
  print(node, out);
  return out;
}

}  // namespace moorage::syntax

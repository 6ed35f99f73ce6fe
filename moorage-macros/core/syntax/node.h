// The syntax tree: one node type for every construct, lossless.
//
// Every token of the parsed input ends up in exactly one leaf, in source
// order, so printing a tree gives back its tokens. A node is
//   - a leaf (kind Token) holding one token tree: an identifier, a
//     punctuation character, a literal, or a group kept unparsed (the
//     tokens of a macro call, say);
//   - a parsed group (kind Group) holding the group tree it came from and
//     the nodes parsed from its content;
//   - a construct (every other kind) holding its parts in source order.
// A construct that is absent where the grammar allows it (no visibility, no
// generics, no where clause) is a node of its kind with no children; it
// prints as nothing, and editing it (adding a predicate, say) needs no
// special case.
//
// One node type rather than a class per construct: the C++ compiler pays for
// every container it instantiates, and the core is compiled inside every
// user's build. Typed access lives in views (syntax/views.h), which read the
// parts of a construct by kind and position.
//
// The layout of each construct, `[ ... ]` listing its children in order
// (`?` optional, `*` repeated, `|` alternatives, `Group(d){...}` a parsed
// group with delimiter d), is documented beside its kind below. Tokens are
// leaves; `::` is two leaves (`:` joint, `:` alone), `'a` two leaves.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "token/token_tree.h"

namespace moorage::syntax {

enum class NodeKind : std::uint8_t {
  Token,  // leaf: token()
  Group,  // token() is the group tree; children are parsed from its content

  // ---- attributes, visibility -------------------------------------------
  Attribute,   // [ `#` `!`? Group(bracket){ Path AttrArgs } ]
               //   (a `#[$m]` fragment: Group(bracket){ Group(none){ Path AttrArgs } })
  AttrArgs,    // [ ] bare | [ Token(group) ] list | [ `=` value tokens... ] name-value
  MetaList,    // the parsed content of e.g. repr(...): [ Meta (`,` Meta)* `,`? ]
  Meta,        // [ Path ] | [ Path Token(group) ] | [ Path `=` Expr ]
               //   | [ Group(none){ Meta } ]  (a `$m:meta` fragment)
  Visibility,  // [ ] | [ `pub` Group(paren){ `crate`|`self`|`super` | `in` Path }? ]
               //   | [ Group(none){ Visibility } ]  (a `$vis` fragment)

  // ---- paths --------------------------------------------------------------
  Path,                // [ (`:` `:`)? PathSegment ((`:` `:`) PathSegment)* ]
                       //   | [ Group(none){ Path } ]  (a `$p:path` fragment)
  PathSegment,         // [ ident (AngleBracketedArgs | ParenthesizedArgs)? ]
  AngleBracketedArgs,  // [ (`:` `:`)? `<` (GenericArg (`,` GenericArg)* `,`?)? `>` ]
  ParenthesizedArgs,   // [ Group(paren){ Type (`,` Type)* `,`? } ReturnType ]   Fn(A) -> B
  GenericArg,  // [ Type ] | [ Lifetime ] | [ Expr ] (const: ExprLit, ExprBlock, `-` literal)
               //   | [ ident AngleBracketedArgs? `=` Type ]        (binding Item = T)
               //   | [ ident AngleBracketedArgs? `:` Bound (`+` Bound)* ]  (constraint)
  QSelf,       // [ `<` Type (`as` Path)? `>` ]
  Lifetime,    // [ `'` ident ] | [ Group(none){ Lifetime } ]

  // ---- generics -------------------------------------------------------------
  Generics,        // [ ] | [ `<` (GenericParam (`,` GenericParam)* `,`?)? `>` ]
  LifetimeParam,   // [ Attribute* Lifetime (`:` Lifetime (`+` Lifetime)* `+`?)? ]
  TypeParam,       // [ Attribute* ident (`:` Bound (`+` Bound)* `+`?)? (`=` Type)? ]
  ConstParam,      // [ Attribute* `const` ident `:` Type (`=` GenericArg-like Expr|Type)? ]
  WhereClause,     // [ ] | [ `where` (WherePredicate (`,` WherePredicate)* `,`?)? ]
  WherePredicate,  // [ BoundLifetimes? Type `:` (Bound (`+` Bound)* `+`?)? ]
                   //   | [ Lifetime `:` (Lifetime (`+` Lifetime)* `+`?)? ]
  BoundLifetimes,  // [ `for` `<` (LifetimeParam (`,` LifetimeParam)* `,`?)? `>` ]
  Bound,           // [ `?`? BoundLifetimes? Path ] trait | [ Group(paren){ Bound } ]
                   //   | [ Lifetime ] | [ `use` `<` captured (`,` ...)* `>` ]
                   //   | [ `~` `const` Path ]

  // ---- types ----------------------------------------------------------------
  TypePath,       // [ QSelf? Path ]   (with a QSelf the Path has a leading `::`)
  TypeReference,  // [ `&` Lifetime? `mut`? Type ]
  TypePtr,        // [ `*` (`const`|`mut`) Type ]
  TypeSlice,      // [ Group(bracket){ Type } ]
  TypeArray,      // [ Group(bracket){ Type `;` Expr } ]
  TypeTuple,      // [ Group(paren){ (Type (`,` Type)* `,`?)? } ]  (one element needs the comma)
  TypeParen,      // [ Group(paren){ Type } ]
  TypeNever,      // [ `!` ]
  TypeInfer,      // [ `_` ]
  TypeBareFn,     // [ BoundLifetimes? `unsafe`? Abi? `fn` Group(paren){ BareFnArg,* } ReturnType ]
  BareFnArg,      // [ Attribute* (ident|`_` `:`)? Type ] | [ Attribute* `.` `.` `.` ]
  Abi,            // [ `extern` literal? ]
  ReturnType,     // [ ] | [ `-` `>` Type ]
  TypeImplTrait,  // [ `impl` Bound (`+` Bound)* `+`? ]
  TypeTraitObject,  // [ `dyn`? Bound (`+` Bound)* `+`? ]
  TypeMacro,        // [ Macro ]
  TypeGroup,        // [ Group(none){ Type } ]  (a `$t:ty` fragment)
  Macro,            // [ Path `!` Token(group) ]  the group stays unparsed

  // ---- items ------------------------------------------------------------------
  ItemStruct,   // [ Attribute* Visibility `struct` ident Generics WhereClause FieldsNamed ]
                //   | [ ... ident Generics FieldsUnnamed WhereClause `;` ]
                //   | [ ... ident Generics WhereClause `;` ]     (unit)
  ItemEnum,     // [ Attribute* Visibility `enum` ident Generics WhereClause Group(brace){ (Variant
                // (`,` Variant)* `,`?)? } ]
  ItemUnion,    // [ Attribute* Visibility `union` ident Generics WhereClause FieldsNamed ]
  Variant,      // [ Attribute* Visibility ident (FieldsNamed|FieldsUnnamed)? (`=` Expr)? ]
  FieldsNamed,  // [ Group(brace){ (Field (`,` Field)* `,`?)? } ]
  FieldsUnnamed,  // [ Group(paren){ (Field (`,` Field)* `,`?)? } ]
  Field,          // [ Attribute* Visibility (ident `:`)? Type ]
  ItemImpl,       // [ Attribute* `default`? `unsafe`? `impl` Generics (`!`? Path `for`)? Type
                  // WhereClause
                  //   Group(brace){ InnerAttribute* ImplItem* } ]
  ItemFn,     // [ Attribute* Visibility Signature Block ]   (also an impl or trait fn with a body)
  Signature,  // [ `const`? `async`? `unsafe`? `safe`? Abi? `fn` ident Generics
              //   Group(paren){ (FnArg (`,` FnArg)* `,`?)? } ReturnType WhereClause ]
  FnArg,      // [ Receiver ] | [ Attribute* Pat `:` Type ] | [ Attribute* (Pat `:`)? `.` `.` `.` ]
  Receiver,   // [ Attribute* (`&` Lifetime?)? `mut`? `self` (`:` Type)? ]
  ImplItemConst,  // [ Attribute* Visibility `default`? `const` ident|`_` Generics `:` Type (`=`
                  // Expr)? WhereClause `;` ]
  ImplItemType,   // [ Attribute* Visibility `default`? `type` ident Generics (`:` Bound...)?
                  // WhereClause (`=` Type)? WhereClause `;` ]
  TraitItemFn,    // [ Attribute* Signature (Block | `;`) ]
  ItemMacro,      // [ Attribute* Path `!` ident? Token(group) `;`? ]   (also macro_rules!)
  ItemMod,    // [ Attribute* Visibility `unsafe`? `mod` ident (`;` | Group(brace){ InnerAttribute*
              // Item* }) ]
  ItemTrait,  // [ Attribute* Visibility `unsafe`? `auto`? `trait` ident Generics (`:` Bound...)?
              // WhereClause
              //   Group(brace){ InnerAttribute* TraitItem* } ]
  ItemConst,  // [ Attribute* Visibility `const` ident|`_` Generics `:` Type (`=` Expr)? WhereClause
              // `;` ]
  ItemStatic,    // [ Attribute* Visibility `static` `mut`? ident `:` Type (`=` Expr)? `;` ]
  ItemVerbatim,  // [ Attribute* tokens... ]  any other item, kept as its tokens
                 //   (a `$i:item` fragment: [ Attribute* Group(none){ Item } ])
  Block,         // [ Group(brace){ InnerAttribute* Stmt* } ]

  // ---- statements ---------------------------------------------------------------
  StmtLocal,  // [ Attribute* `let` Pat (`:` Type)? (`=` Expr (`else` Block)?)? `;` ]
  StmtItem,   // [ Item ]
  StmtExpr,   // [ Expr `;`? ]
  StmtMacro,  // [ Attribute* Macro `;`? ]
  StmtEmpty,  // [ `;` ]

  // ---- expressions ----------------------------------------------------------------
  ExprArray,       // [ Attribute* Group(bracket){ (Expr (`,` Expr)* `,`?)? } ]
  ExprAssign,      // [ Attribute* Expr `=` Expr ]
  ExprAsync,       // [ Attribute* `async` `move`? Block ]
  ExprAwait,       // [ Attribute* Expr `.` `await` ]
  ExprBinary,      // [ Attribute* Expr op-tokens Expr ]   (`+`, `&&`, `+=`, `<<=`, ...)
  ExprBlock,       // [ Attribute* Label? Block ]
  ExprBreak,       // [ Attribute* `break` Lifetime? Expr? ]
  ExprCall,        // [ Attribute* Expr Group(paren){ (Expr (`,` Expr)* `,`?)? } ]
  ExprCast,        // [ Attribute* Expr `as` Type ]
  ExprClosure,     // [ Attribute* BoundLifetimes? `const`? `static`? `async`? `move`?
                   //   `|` (ClosureParam (`,` ClosureParam)* `,`?)? `|` (ReturnType Block | Expr) ]
                   //   (`||` is two leaves)
  ClosureParam,    // [ Attribute* Pat (`:` Type)? ]
  ExprConst,       // [ Attribute* `const` Block ]
  ExprContinue,    // [ Attribute* `continue` Lifetime? ]
  ExprField,       // [ Attribute* Expr `.` (ident | literal) ]
  ExprForLoop,     // [ Attribute* Label? `for` Pat `in` Expr Block ]
  ExprGroup,       // [ Group(none){ Expr } ]   (a `$e:expr` fragment)
  ExprIf,          // [ Attribute* `if` Expr Block (`else` (Block | ExprIf))? ]
  ExprIndex,       // [ Attribute* Expr Group(bracket){ Expr } ]
  ExprInfer,       // [ Attribute* `_` ]
  ExprLet,         // [ `let` Pat `=` Expr ]   (in conditions)
  ExprLit,         // [ Attribute* literal ] (`true`/`false` too)
  ExprLoop,        // [ Attribute* Label? `loop` Block ]
  ExprMacro,       // [ Attribute* Macro ]
  ExprMatch,       // [ Attribute* `match` Expr Group(brace){ InnerAttribute* Arm* } ]
  Arm,             // [ Attribute* Pat (`if` Expr)? `=` `>` Expr `,`? ]
  ExprMethodCall,  // [ Attribute* Expr `.` ident AngleBracketedArgs?
                   //   Group(paren){ (Expr (`,` Expr)* `,`?)? } ]
  ExprParen,       // [ Attribute* Group(paren){ Expr } ]
  ExprPath,        // [ Attribute* QSelf? Path ]
  ExprRange,       // [ Attribute* Expr? (`.` `.` | `.` `.` `=`) Expr? ]
  ExprRawAddr,     // [ Attribute* `&` `raw` (`const`|`mut`) Expr ]
  ExprReference,   // [ Attribute* `&` `mut`? Expr ]  (`&&x` is two nested references)
  ExprRepeat,      // [ Attribute* Group(bracket){ Expr `;` Expr } ]
  ExprReturn,      // [ Attribute* `return` Expr? ]
  ExprStruct,    // [ Attribute* QSelf? Path Group(brace){ (FieldValue (`,` FieldValue)*)? `,`? (`.`
                 // `.` Expr?)? } ]
  FieldValue,    // [ Attribute* (ident|literal) (`:` Expr)? ]
  ExprTry,       // [ Attribute* Expr `?` ]
  ExprTryBlock,  // [ Attribute* `try` Block ]
  ExprTuple,     // [ Attribute* Group(paren){ (Expr (`,` Expr)* `,`?)? } ]
  ExprUnary,     // [ Attribute* (`*`|`!`|`-`) Expr ]
  ExprUnsafe,    // [ Attribute* `unsafe` Block ]
  ExprWhile,     // [ Attribute* Label? `while` Expr Block ]
  ExprYield,     // [ Attribute* `yield` Expr? ]
  Label,         // [ Lifetime `:` ]

  // ---- patterns ---------------------------------------------------------------------
  PatIdent,  // [ Attribute* `ref`? `mut`? ident (`@` Pat)? ]
  PatLit,    // [ Attribute* `-`? literal ]
  PatMacro,  // [ Attribute* Macro ]
  PatOr,     // [ Attribute* `|`? Pat (`|` Pat)* ]  (at least one `|`)
  PatParen,  // [ Attribute* Group(paren){ Pat } ]
  PatPath,   // [ Attribute* QSelf? Path ]
  PatRange,  // [ Attribute* PatLit|PatPath? (`.` `.` | `.` `.` `=` | `.` `.` `.`) PatLit|PatPath? ]
  PatReference,  // [ Attribute* `&` `mut`? Pat ]  (`&&p` is two)
  PatRest,       // [ Attribute* `.` `.` ]
  PatSlice,      // [ Attribute* Group(bracket){ (Pat (`,` Pat)* `,`?)? } ]
  PatStruct,  // [ Attribute* QSelf? Path Group(brace){ (FieldPat (`,` FieldPat)*)? `,`? (Attribute*
              // `.` `.`)? } ]
  FieldPat,   // [ Attribute* (ident|literal) (`:` Pat)? ] | [ Attribute* `box`? `ref`? `mut`? ident
              // ]
  PatTuple,   // [ Attribute* Group(paren){ (Pat (`,` Pat)* `,`?)? } ]
  PatTupleStruct,  // [ Attribute* QSelf? Path Group(paren){ (Pat (`,` Pat)* `,`?)? } ]
  PatType,         // [ Attribute* Pat `:` Type ]
  PatWild,         // [ Attribute* `_` ]
  PatGroup,        // [ Group(none){ Pat } ]   (a `$p:pat` fragment)

  // ---- anything else ----------------------------------------------------------------
  File,      // [ InnerAttribute* Item* ]
  Verbatim,  // [ tokens... ]  tokens kept as they are (also `box p` patterns)
};

// The name of a kind, as written above: for tests and internal errors.
std::string_view kind_name(NodeKind kind);

class Node {
 public:
  explicit Node(NodeKind kind = NodeKind::Verbatim) : kind_(kind) {}
  // Out of line, as TokenTree's: nodes move through every parse function.
  Node(const Node& other);
  Node(Node&& other) noexcept;
  Node& operator=(const Node& other);
  Node& operator=(Node&& other) noexcept;
  ~Node();

  static Node leaf(token::TokenTree tree);
  // A parsed group: `tree` is the group as it was read, `children` its
  // content. Printing hands back `tree` itself while the children still
  // print as its content.
  static Node group(token::TokenTree tree, std::vector<Node> children);

  NodeKind kind() const { return kind_; }
  bool is(NodeKind kind) const { return kind_ == kind; }
  bool is_leaf() const { return kind_ == NodeKind::Token; }
  bool is_group() const { return kind_ == NodeKind::Group; }
  // A leaf that is this identifier or this punctuation character.
  bool is_ident(std::string_view text) const { return is_leaf() && token_.is_ident(text); }
  bool is_punct(char ch) const { return is_leaf() && token_.is_punct(ch); }

  // The token of a leaf, or the group tree of a parsed group.
  const token::TokenTree& token() const { return token_; }
  void set_token(token::TokenTree tree) { token_ = std::move(tree); }

  std::vector<Node>& children() { return children_; }
  const std::vector<Node>& children() const { return children_; }
  bool empty() const { return children_.empty(); }

  // The first child of `kind`, or nullptr.
  Node* child(NodeKind kind);
  const Node* child(NodeKind kind) const;
  // The n-th child of `kind` (counting from 0), or nullptr.
  const Node* child(NodeKind kind, std::size_t n) const;
  Node* child(NodeKind kind, std::size_t n);

 private:
  NodeKind kind_;
  token::TokenTree token_;
  std::vector<Node> children_;
};

// Appends the tokens of `node` to `out`. Untouched groups are handed on as
// the very trees they were parsed from.
void print(const Node& node, token::TokenStream& out);
token::TokenStream to_tokens(const Node& node);

}  // namespace moorage::syntax

/*
 * Checks how Rust items parse: which node each form becomes, which forms are kept as raw tokens in
 * an `ItemVerbatim`, where one item ends and the next begins, and what the errors say. Most tests
 * feed a table of source, entry point and expected dump to `check_dumps`, which also compares the
 * printed tree with the input tokens. The tests for parameters and item extents parse the text
 * themselves, since they look at one part of the tree or at node kinds alone. The last test
 * assembles its tokens by hand to get past the lexer's own nesting limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/full/parse_full.h"
#include "syntax/parse.h"
#include "tests/full_support.h"

namespace moorage::syntax {
namespace {

using token::Delimiter;
using token::TokenStream;
using token::TokenTree;

// Carries the parser in each row, because one table may mix a single item, a whole file, an impl
// and a derive's input.
struct DumpCase {
  const char* source;
  ParseFn parse;
  const char* dump;
};

// Every case parses to its dump and prints back as exactly its input tokens.
void check_dumps(const std::vector<DumpCase>& cases) {
  for (const DumpCase& c : cases)
    test::expect_full_dump(c.source, c.parse, c.dump);
}

// These are macros and not constants because the expected dumps splice them in by joining adjacent
// string literals, so `": " U8 ")"` reaches the compiler as one literal.
#define U8 "(TypePath (Path (PathSegment u8)))"
#define TY_T "(TypePath (Path (PathSegment T)))"
// The dump of `where T: Copy`, itself built from `TY_T`.
#define WHERE_T_COPY \
  "(WhereClause where (WherePredicate " TY_T " : (Bound (Path (PathSegment Copy)))))"
// The dump of the parameter list `<T>`.
#define GENERICS_T "(Generics < (TypeParam T) >)"

// `Visibility`, `Generics`, `ReturnType` and `WhereClause` are present even when the source has
// nothing for them, so code reading an item finds the node and then checks whether it is empty.
// `fn f() {}` shows all four without contents.
TEST(ParseItemForms, FunctionsStructsEnumsUnions) {
  // Children stand in source order, since the tree has to print back as its tokens. That puts the
  // `where` of a tuple struct after its fields, and that of a struct with named fields before
  // them. A doc comment turns into a `doc` attribute whose string keeps the space after the
  // slashes, as in `" doc"`. Enum variants and their fields have a `Visibility` node too, though
  // none of these rows writes one there.
  check_dumps({
      {"fn f() {}", parse_item,
       "(ItemFn (Visibility) (Signature fn f (Generics) () (ReturnType) (WhereClause)) (Block "
       "{}))"},
      {"pub(crate) const unsafe extern \"C\" fn f<T>(x: T) -> T where T: Copy { x }", parse_item,
       "(ItemFn (Visibility pub (crate)) (Signature const unsafe (Abi extern \"C\") fn "
       "f " GENERICS_T " ((FnArg (PatIdent x) : " TY_T ")) (ReturnType - > " TY_T ") " WHERE_T_COPY
       ") (Block {(StmtExpr (ExprPath (Path (PathSegment x))))}))"},
      {"async fn f() {}", parse_item,
       "(ItemFn (Visibility) (Signature async fn f (Generics) () (ReturnType) (WhereClause)) "
       "(Block {}))"},
      {"extern fn f() {}", parse_item,
       "(ItemFn (Visibility) (Signature (Abi extern) fn f (Generics) () (ReturnType) "
       "(WhereClause)) (Block {}))"},
      {"unsafe extern \"C\" fn f(a: u8, args: ...) {}", parse_item,
       "(ItemFn (Visibility) (Signature unsafe (Abi extern \"C\") fn f (Generics) ((FnArg "
       "(PatIdent a) : " U8 ") , (FnArg (PatIdent args) : . . .)) (ReturnType) (WhereClause)) "
       "(Block {}))"},
      {"#[inline]\n/// doc\nfn f() {}", parse_item,
       "(ItemFn (Attribute # [(Path (PathSegment inline)) (AttrArgs)]) (Attribute # [(Path "
       "(PathSegment doc)) (AttrArgs = \" doc\")]) (Visibility) (Signature fn f (Generics) () "
       "(ReturnType) (WhereClause)) (Block {}))"},
      {"struct S;", parse_item, "(ItemStruct (Visibility) struct S (Generics) (WhereClause) ;)"},
      {"pub struct S<T>(pub T, u8) where T: Copy;", parse_item,
       "(ItemStruct (Visibility pub) struct S " GENERICS_T " (FieldsUnnamed ((Field (Visibility "
       "pub) " TY_T ") , (Field (Visibility) " U8 "))) " WHERE_T_COPY " ;)"},
      {"struct S<'a> where Self: 'a { a: &'a u8, pub(crate) b: u8, }", parse_item,
       "(ItemStruct (Visibility) struct S (Generics < (LifetimeParam (Lifetime ' a)) >) "
       "(WhereClause where (WherePredicate (TypePath (Path (PathSegment Self))) : (Bound "
       "(Lifetime ' a)))) (FieldsNamed {(Field (Visibility) a : (TypeReference & (Lifetime ' a) " U8
       ")) , (Field (Visibility pub (crate)) b : " U8 ") ,}))"},
      {"enum E<T> { #[default] A, B(T), C { x: u8 }, D = 1, }", parse_item,
       "(ItemEnum (Visibility) enum E " GENERICS_T
       " (WhereClause) {(Variant (Attribute # [(Path (PathSegment default)) (AttrArgs)]) "
       "(Visibility) A) , (Variant (Visibility) B (FieldsUnnamed ((Field (Visibility) " TY_T
       ")))) , (Variant (Visibility) C (FieldsNamed {(Field (Visibility) x : " U8
       ")})) , (Variant (Visibility) D = (ExprLit 1)) ,})"},
      {"union U { a: u8 }", parse_item,
       "(ItemUnion (Visibility) union U (Generics) (WhereClause) (FieldsNamed {(Field "
       "(Visibility) a : " U8 ")}))"},
      // What a derive receives: every attribute, doc comments included.
      {"/// d\n#[derive(X)]\npub(crate) struct S { a: u8 }", parse_derive_input,
       "(ItemStruct (Attribute # [(Path (PathSegment doc)) (AttrArgs = \" d\")]) (Attribute # "
       "[(Path (PathSegment derive)) (AttrArgs (X))]) (Visibility pub (crate)) struct S "
       "(Generics) (WhereClause) (FieldsNamed {(Field (Visibility) a : " U8 ")}))"},
      {"enum E {}", parse_derive_input,
       "(ItemEnum (Visibility) enum E (Generics) (WhereClause) {})"},
      {"union U<T: Copy> { t: T }", parse_derive_input,
       "(ItemUnion (Visibility) union U (Generics < (TypeParam T : (Bound (Path (PathSegment "
       "Copy)))) >) (WhereClause) (FieldsNamed {(Field (Visibility) t : " TY_T ")}))"},
  });
}

// The same source form becomes a different node in different places: a function is an `ItemFn` in
// an impl and a `TraitItemFn`, without a visibility, in a trait. Constants and types share
// `ImplItemConst` and `ImplItemType` in both, with the value left out where a trait gives none.
TEST(ParseItemForms, ImplsTraitsModules) {
  // `ImplItemType` has two `WhereClause` nodes, one before the `=` and one after the type, as a
  // clause may stand in either place. `default` is understood in front of `impl`, but `default fn`
  // inside a body is kept as an `ItemVerbatim`. Inner attributes such as `#![allow(x)]` come first
  // among the children of the braces, so code that walks a body has to expect attributes there as
  // well as items. A `!` followed by a trait path and `for` makes a negative impl.
  check_dumps({
      {"impl<T> Tr for S<T> where T: Copy { fn f(&self) {} const C: u8 = 1; type A = u8; m!(); "
       "default fn g() {} }",
       parse_item_impl,
       "(ItemImpl impl " GENERICS_T
       " (Path (PathSegment Tr)) for (TypePath (Path (PathSegment S (AngleBracketedArgs < "
       "(GenericArg " TY_T ") >)))) " WHERE_T_COPY
       " {(ItemFn (Visibility) (Signature fn f (Generics) ((FnArg (Receiver & self))) "
       "(ReturnType) (WhereClause)) (Block {})) (ImplItemConst (Visibility) const C (Generics) "
       ": " U8
       " = (ExprLit 1) (WhereClause) ;) (ImplItemType (Visibility) type A (Generics) (WhereClause) "
       "= " U8
       " (WhereClause) ;) (ItemMacro (Path (PathSegment m)) ! () ;) (ItemVerbatim default fn g () "
       "{})})"},
      {"unsafe impl<'a> !Send for S<'a> {}", parse_item_impl,
       "(ItemImpl unsafe impl (Generics < (LifetimeParam (Lifetime ' a)) >) ! (Path (PathSegment "
       "Send)) for (TypePath (Path (PathSegment S (AngleBracketedArgs < (GenericArg (Lifetime ' "
       "a)) >)))) (WhereClause) {})"},
      // `!` without a trait path after it is the never type.
      {"impl ! {}", parse_item, "(ItemImpl impl (Generics) (TypeNever !) (WhereClause) {})"},
      // `<` after `impl` that opens a qualified self type, not generics.
      {"impl <T as Tr>::X {}", parse_item,
       "(ItemImpl impl (Generics) (TypePath (QSelf < " TY_T
       " as (Path (PathSegment Tr)) >) (Path : : (PathSegment X))) (WhereClause) {})"},
      {"impl <T::A as Tr>::B {}", parse_item,
       "(ItemImpl impl (Generics) (TypePath (QSelf < (TypePath (Path (PathSegment T) : : "
       "(PathSegment A))) as (Path (PathSegment Tr)) >) (Path : : (PathSegment B))) (WhereClause) "
       "{})"},
      {"#[a] default impl<T> Tr for T {}", parse_item,
       "(ItemImpl (Attribute # [(Path (PathSegment a)) (AttrArgs)]) default impl " GENERICS_T
       " (Path (PathSegment Tr)) for " TY_T " (WhereClause) {})"},
      {"impl S { #![allow(x)] pub fn new() -> Self { S } }", parse_item,
       "(ItemImpl impl (Generics) (TypePath (Path (PathSegment S))) (WhereClause) {(Attribute # "
       "! [(Path (PathSegment allow)) (AttrArgs (x))]) (ItemFn (Visibility pub) (Signature fn new "
       "(Generics) () (ReturnType - > (TypePath (Path (PathSegment Self)))) (WhereClause)) (Block "
       "{(StmtExpr (ExprPath (Path (PathSegment S))))}))})"},
      {"pub unsafe trait Tr<T>: Send + Sync where T: Copy { const C: u8; const D: u8 = 1; type A: "
       "Copy; type B = u8; fn f(&self); fn g(self) -> u8 { 1 } fn h(u8); m! {} }",
       parse_item,
       "(ItemTrait (Visibility pub) unsafe trait Tr " GENERICS_T
       " : (Bound (Path (PathSegment Send))) + (Bound (Path (PathSegment Sync))) " WHERE_T_COPY
       " {(ImplItemConst (Visibility) const C (Generics) : " U8
       " (WhereClause) ;) (ImplItemConst (Visibility) const D (Generics) : " U8
       " = (ExprLit 1) (WhereClause) ;) (ImplItemType (Visibility) type A (Generics) : (Bound "
       "(Path (PathSegment Copy))) (WhereClause) (WhereClause) ;) (ImplItemType (Visibility) type "
       "B (Generics) (WhereClause) = " U8
       " (WhereClause) ;) (TraitItemFn (Signature fn f (Generics) ((FnArg (Receiver & self))) "
       "(ReturnType) (WhereClause)) ;) (TraitItemFn (Signature fn g (Generics) ((FnArg (Receiver "
       "self))) (ReturnType - > " U8
       ") (WhereClause)) (Block {(StmtExpr (ExprLit 1))})) (TraitItemFn (Signature fn h "
       "(Generics) ((FnArg " U8 ")) (ReturnType) (WhereClause)) ;) (ItemMacro (Path (PathSegment "
       "m)) ! {})})"},
      // Items that cannot stand in an impl or trait keep their tokens.
      {"impl S { struct X; } trait T { static Y: u8; }", parse_file,
       "(File (ItemImpl impl (Generics) (TypePath (Path (PathSegment S))) (WhereClause) "
       "{(ItemVerbatim struct X ;)}) (ItemTrait (Visibility) trait T (Generics) (WhereClause) "
       "{(ItemVerbatim static Y : u8 ;)}))"},
      {"auto trait A {}", parse_item,
       "(ItemTrait (Visibility) auto trait A (Generics) (WhereClause) {})"},
      {"mod m;", parse_item, "(ItemMod (Visibility) mod m ;)"},
      {"pub mod m { #![allow(x)] use a::b; }", parse_item,
       "(ItemMod (Visibility pub) mod m {(Attribute # ! [(Path (PathSegment allow)) (AttrArgs "
       "(x))]) (ItemVerbatim use a : : b ;)})"},
      {"pub const C: u8 = 1;", parse_item,
       "(ItemConst (Visibility pub) const C (Generics) : " U8 " = (ExprLit 1) (WhereClause) ;)"},
      {"const _: () = ();", parse_item,
       "(ItemConst (Visibility) const _ (Generics) : (TypeTuple ()) = (ExprTuple ()) "
       "(WhereClause) ;)"},
      {"static mut S: u8 = 1;", parse_item,
       "(ItemStatic (Visibility) static mut S : " U8 " = (ExprLit 1) ;)"},
  });
}

// `ItemVerbatim` is how the grammar accepts an item it does not take apart: the tokens are kept
// and the item's end is still found. Outer attributes are parsed all the same and stand in front
// of those tokens.
TEST(ParseItemForms, MacrosAndVerbatimItems) {
  // A macro call in parentheses or brackets takes its `;` into the node, while one in braces needs
  // none. Some forms are verbatim because of what is around them: `pub impl S {}` has a visibility
  // where none fits, and `fn f();` outside a trait has no body. `impl !S {}` is kept here too,
  // whereas `parse_item_impl` refuses the same text with an error.
  check_dumps({
      {"macro_rules! m { () => {} }", parse_item,
       "(ItemMacro (Path (PathSegment macro_rules)) ! m {() => {}})"},
      {"a::b![x];", parse_item, "(ItemMacro (Path (PathSegment a) : : (PathSegment b)) ! [x] ;)"},
      {"m!(x);", parse_item, "(ItemMacro (Path (PathSegment m)) ! (x) ;)"},
      // `union` is a name unless an identifier follows it.
      {"union! { x }", parse_item, "(ItemMacro (Path (PathSegment union)) ! {x})"},
      {"pub use a::{b, c as d, e::*};", parse_item,
       "(ItemVerbatim pub use a : : {b, c as d, e::*} ;)"},
      {"extern crate std as s;", parse_item, "(ItemVerbatim extern crate std as s ;)"},
      {"use a::{Tr as _, b}; extern crate c as _;", parse_file,
       "(File (ItemVerbatim use a : : {Tr as _, b} ;) (ItemVerbatim extern crate c as _ ;))"},
      {"type A<T> = Vec<T>;", parse_item, "(ItemVerbatim type A < T > = Vec < T > ;)"},
      {"extern \"C\" { fn f(); }", parse_item, "(ItemVerbatim extern \"C\" {fn f();})"},
      {"unsafe extern { safe fn f(); }", parse_item, "(ItemVerbatim unsafe extern {safe fn f();})"},
      {"macro m($x:expr) { $x }", parse_item, "(ItemVerbatim macro m ($ x: expr) {$ x})"},
      {"#[a] trait A = B + C;", parse_item,
       "(ItemVerbatim (Attribute # [(Path (PathSegment a)) (AttrArgs)]) trait A = B + C ;)"},
      {"pub impl S {}", parse_item, "(ItemVerbatim pub impl S {})"},
      {"impl !S {}", parse_item, "(ItemVerbatim impl ! S {})"},
      // The item grammar keeps what it does not know in an impl body as its
      // tokens, up to a `;` or through a body; the compiler refuses it.
      {"impl S { let x = 1; }", parse_item,
       "(ItemImpl impl (Generics) (TypePath (Path (PathSegment S))) (WhereClause) {(ItemVerbatim "
       "let x = 1 ;)})"},
      {"#[a] pub m! {}", parse_item,
       "(ItemVerbatim (Attribute # [(Path (PathSegment a)) (AttrArgs)]) pub m ! {})"},
      {"#[a] pub(crate) impl S {}", parse_item,
       "(ItemVerbatim (Attribute # [(Path (PathSegment a)) (AttrArgs)]) pub (crate) impl S {})"},
      {"fn f();", parse_item, "(ItemVerbatim fn f () ;)"},
      {"#![no_std]\nuse a::b;\nfn f() {}", parse_file,
       "(File (Attribute # ! [(Path (PathSegment no_std)) (AttrArgs)]) (ItemVerbatim use a : : b "
       ";) (ItemFn (Visibility) (Signature fn f (Generics) () (ReturnType) (WhereClause)) (Block "
       "{})))"},
      {"", parse_file, "(File)"},
  });
}

// Each parameter form, as the only parameter of `fn f(...) {}`.
TEST(ParseItemForms, Parameters) {
  struct Case {
    // Put between `fn f(` and `) {}` to form the source.
    const char* arg;
    const char* dump;
  };
  // `self`, alone, with a type or behind `&`, a lifetime or `mut`, is a `Receiver`, even with an
  // attribute, which then goes inside the `Receiver` node. For other parameters the attribute is a
  // child of the `FnArg`. A pattern is followed by `:` and a type, so `mut x: u8` is a pattern,
  // while `Vec<u8>` with no colon after it is read as a type.
  const Case cases[] = {
      {"self", "(FnArg (Receiver self))"},
      {"mut self", "(FnArg (Receiver mut self))"},
      {"&self", "(FnArg (Receiver & self))"},
      {"&'a self", "(FnArg (Receiver & (Lifetime ' a) self))"},
      {"&mut self", "(FnArg (Receiver & mut self))"},
      {"&'a mut self", "(FnArg (Receiver & (Lifetime ' a) mut self))"},
      {"self: Box<Self>",
       "(FnArg (Receiver self : (TypePath (Path (PathSegment Box (AngleBracketedArgs < "
       "(GenericArg (TypePath (Path (PathSegment Self)))) >))))))"},
      {"mut self: Self", "(FnArg (Receiver mut self : (TypePath (Path (PathSegment Self)))))"},
      {"#[cfg(x)] &self",
       "(FnArg (Receiver (Attribute # [(Path (PathSegment cfg)) (AttrArgs (x))]) & self))"},
      // A path that starts with `self` is a pattern, not a receiver.
      {"self::T(x): u8",
       "(FnArg (PatTupleStruct (Path (PathSegment self) : : (PathSegment T)) ((PatIdent x))) "
       ": " U8 ")"},
      {"mut x: u8", "(FnArg (PatIdent mut x) : " U8 ")"},
      {"(a, b): (u8, u8)",
       "(FnArg (PatTuple ((PatIdent a) , (PatIdent b))) : (TypeTuple (" U8 " , " U8 ")))"},
      {"(A | B): u8", "(FnArg (PatParen ((PatOr (PatIdent A) | (PatIdent B)))) : " U8 ")"},
      {"#[a] _: u8",
       "(FnArg (Attribute # [(Path (PathSegment a)) (AttrArgs)]) (PatWild _) : " U8 ")"},
      // Anonymous parameters of 2015 trait methods: just a type.
      {"u8", "(FnArg " U8 ")"},
      {"&[u8]", "(FnArg (TypeReference & (TypeSlice [" U8 "])))"},
      {"Vec<u8>",
       "(FnArg (TypePath (Path (PathSegment Vec (AngleBracketedArgs < (GenericArg " U8 ") >)))))"},
      {"...", "(FnArg . . .)"},
      {"args: ...", "(FnArg (PatIdent args) : . . .)"},
  };
  for (const Case& c : cases) {
    const std::string source = std::string("fn f(") + c.arg + ") {}";
    // The rows share one test, so the trace names the source that a failure belongs to.
    SCOPED_TRACE(source);
    test::Parsed parsed = test::parse_full_text(test::str(source), parse_item);
    // Records the failure and goes on with the next parameter; an `ASSERT` would leave the whole
    // test. The result must not be read as a node past this point unless the parse succeeded.
    if (!parsed.result.ok()) {
      ADD_FAILURE() << test::describe(parsed.result.error(), parsed.spans);
      continue;
    }
    // The dump of the whole function would bury the one part of interest, so the test steps down
    // from the item to its `Signature` and on to the parameter group inside it.
    const Node* sig = parsed.result->child(NodeKind::Signature);
    const Node* args = sig == nullptr ? nullptr : sig->child(NodeKind::Group);
    // The parameter has to be a single child of the group, which also makes the access to
    // `children()[0]` below valid. If the parser split `&'a mut self` in two, this is where it
    // would show.
    if (args == nullptr || args->children().size() != 1) {
      ADD_FAILURE() << test::dump(*parsed.result);
      continue;
    }
    EXPECT_EQ(test::dump(args->children()[0]), c.dump);
    String why;
    // The parameter's dump covers one part only, so the whole function is also turned back into
    // tokens and compared with the input. On a mismatch `why` holds the explanation for the
    // message.
    EXPECT_TRUE(test::same_tokens(parsed.tokens, to_tokens(*parsed.result), &why)) << why;
  }
}

// Items one after another: each ends where its own grammar says, so the
// next one starts at the right token.
TEST(ParseItemForms, ItemExtents) {
  struct Case {
    const char* source;
    // The kinds of the file's items in order; a wrong end shows up as a missing, extra or
    // different kind.
    std::vector<NodeKind> kinds;
  };
  // The rows put side by side items that end at a `;` and items that end at their braces. In `type
  // A = [u8; { 1 }]; mod m;` the inner `;` and braces lie inside the brackets and must not end the
  // alias. `n! {};` counts as one item, so the `;` after a braced macro call is taken along.
  // `trait A = B;` has no body and runs up to its `;`, while `trait T {}` stops at the closing
  // brace.
  const Case cases[] = {
      {"use a::{b, c}; fn f() {}", {NodeKind::ItemVerbatim, NodeKind::ItemFn}},
      {"extern \"C\" {} struct S;", {NodeKind::ItemVerbatim, NodeKind::ItemStruct}},
      {"type A = [u8; { 1 }]; mod m;", {NodeKind::ItemVerbatim, NodeKind::ItemMod}},
      {"m! {} m!(); n! {};", {NodeKind::ItemMacro, NodeKind::ItemMacro, NodeKind::ItemMacro}},
      {"macro m {} trait A = B; const C: u8 = 1;",
       {NodeKind::ItemVerbatim, NodeKind::ItemVerbatim, NodeKind::ItemConst}},
      {"struct S(u8); enum E {} union U { a: u8 }",
       {NodeKind::ItemStruct, NodeKind::ItemEnum, NodeKind::ItemUnion}},
      {"fn f(); impl S {} trait T {}",
       {NodeKind::ItemVerbatim, NodeKind::ItemImpl, NodeKind::ItemTrait}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    test::Parsed parsed = test::parse_full_text(c.source, parse_file);
    if (!parsed.result.ok()) {
      ADD_FAILURE() << test::describe(parsed.result.error(), parsed.spans);
      continue;
    }
    std::vector<NodeKind> kinds;
    // None of the sources has an inner attribute, so the children of the file node are exactly its
    // items.
    for (const Node& item : parsed.result->children())
      kinds.push_back(item.kind());
    // The vectors compare length as well as order, and the dump in the message shows how the
    // tokens were divided.
    EXPECT_EQ(kinds, c.kinds) << test::dump(*parsed.result);
    String why;
    // The right kinds alone would not reveal a token that was dropped between two items; the
    // comparison with the input does.
    EXPECT_TRUE(test::same_tokens(parsed.tokens, to_tokens(*parsed.result), &why)) << why;
  }
}

// Items inside function bodies, and function bodies inside items.
TEST(ParseItemForms, NestedItems) {
  // An item in a function body is wrapped in a `StmtItem`, since a block holds statements, while
  // an item in a module is a direct child of the braces. Code that searches for nested items has
  // to handle both shapes.
  check_dumps({
      {"fn f() { struct S; impl S {} }", parse_item,
       "(ItemFn (Visibility) (Signature fn f (Generics) () (ReturnType) (WhereClause)) (Block "
       "{(StmtItem (ItemStruct (Visibility) struct S (Generics) (WhereClause) ;)) (StmtItem "
       "(ItemImpl impl (Generics) (TypePath (Path (PathSegment S))) (WhereClause) {}))}))"},
      {"mod a { mod b { fn f() {} } }", parse_item,
       "(ItemMod (Visibility) mod a {(ItemMod (Visibility) mod b {(ItemFn (Visibility) "
       "(Signature fn f (Generics) () (ReturnType) (WhereClause)) (Block {}))})})"},
  });
}

// Invisible groups from `macro_rules!` fragments: a whole `$i:item`, and a
// `$vis:vis` in front of an item, read through; an empty `$vis` is no token
// at all, even where no visibility has a place (before `impl`, before a
// trait method).
TEST(ParseItemForms, InvisibleGroups) {
  // The dumps are those of the same sources without the `$(...)`, so later code never sees the
  // groups. The empty `$()` before `impl` matters because a real visibility in that place turns
  // the impl into an `ItemVerbatim`: if the empty group counted as one, `$() impl S {}` would lose
  // its structure. In `impl S { $(const C: u8 = 1;) ... }` one group holds a complete item and the
  // next just a `pub`.
  check_dumps({
      {"$(struct S;)", parse_item, "(ItemStruct (Visibility) struct S (Generics) (WhereClause) ;)"},
      {"$(pub) fn f() {}", parse_item,
       "(ItemFn (Visibility pub) (Signature fn f (Generics) () (ReturnType) (WhereClause)) (Block "
       "{}))"},
      {"$() impl S {}", parse_item,
       "(ItemImpl impl (Generics) (TypePath (Path (PathSegment S))) (WhereClause) {})"},
      {"trait T { $() fn f(); }", parse_item,
       "(ItemTrait (Visibility) trait T (Generics) (WhereClause) {(TraitItemFn (Signature fn f "
       "(Generics) () (ReturnType) (WhereClause)) ;)})"},
      {"impl S { $(const C: u8 = 1;) $(pub) fn f() {} }", parse_item,
       "(ItemImpl impl (Generics) (TypePath (Path (PathSegment S))) (WhereClause) {(ImplItemConst "
       "(Visibility) const C (Generics) : " U8 " = (ExprLit 1) (WhereClause) ;) (ItemFn "
       "(Visibility pub) (Signature fn f (Generics) () (ReturnType) (WhereClause)) (Block {}))})"},
  });
}

// Positions are as in the expression tests: the offending token, or the call site when the input
// ends at the top level. Three entry points put their own demands first, so `fn f() {}` is an
// error for `parse_item_impl` and for `parse_derive_input` but a valid item for `parse_item`.
TEST(ParseItemErrors, MessagesAndLocations) {
  struct Case {
    const char* source;
    ParseFn parse;
    const char* error;
  };
  // `parse_item_impl` reads attributes, `default` and `unsafe` before it asks for `impl`, so `#[a]
  // unsafe fn f() {}` is reported at the `fn` in column 13. A missing `;` is noticed at the next
  // token: `use a::b fn f() {}` fails at column 10 and does not swallow the function. In the last
  // row the error at column 32 concerns `g`, which means that `pub fn f() {}` in a trait gets
  // through the parser. A stray `;` between items is refused, as in `fn a() {} ;`.
  const Case cases[] = {
      // `#[pinned_drop]` hands this message to users as it is.
      {"fn f() {}", parse_item_impl, "expected `impl` @ 1:1"},
      {"#[a] unsafe fn f() {}", parse_item_impl, "expected `impl` @ 1:13"},
      {"default struct S;", parse_item_impl, "expected `impl` @ 1:9"},
      {"", parse_item_impl, "unexpected end of input, expected `impl` @ call site"},
      {"#[a] unsafe", parse_item_impl, "unexpected end of input, expected `impl` @ call site"},
      {"impl S {} fn f() {}", parse_item_impl, "unexpected token @ 1:11"},
      {"impl !S {}", parse_item_impl, "inherent impls cannot be negative @ 1:6"},
      {"impl S", parse_item_impl, "unexpected end of input, expected `{` @ call site"},
      {"impl S { fn f() u8 }", parse_item_impl, "expected `{` or `;` @ 1:17"},
      {"fn f() {}", parse_derive_input, "expected one of: `struct`, `enum`, `union` @ 1:1"},
      {"pub union! {}", parse_derive_input, "expected one of: `struct`, `enum`, `union` @ 1:5"},
      {"struct S { a: u8 b: u8 }", parse_derive_input, "expected `,` @ 1:18"},
      {"struct S(u8) {}", parse_derive_input, "expected `;` @ 1:14"},
      {"struct S", parse_derive_input,
       "unexpected end of input, expected one of: `where`, `{`, `(`, `;` @ call site"},
      {"struct match;", parse_derive_input, "expected identifier, found keyword `match` @ 1:8"},
      {"enum E { A B }", parse_derive_input, "expected `,` @ 1:12"},
      {"enum E;", parse_derive_input, "expected `{` @ 1:7"},
      {"enum E { A } struct", parse_derive_input, "unexpected token @ 1:14"},
      // A top-level or-pattern in a parameter needs parentheses.
      {"fn f(A | B: u8) {}", parse_item, "expected `,` @ 1:8"},
      {"fn f() u8", parse_item, "expected `{` or `;` @ 1:8"},
      {"fn f {}", parse_item, "expected `(` @ 1:6"},
      {"mod m", parse_item, "unexpected end of input, expected `;` or `{` @ call site"},
      {"use a::{b, c}", parse_item, "unexpected end of input, expected `;` @ call site"},
      {"use a::b fn f() {}", parse_item, "expected `;` @ 1:10"},
      {"m!(x)", parse_item, "unexpected end of input, expected `;` @ call site"},
      {"m!;", parse_item, "expected one of: `(`, `[`, `{` @ 1:3"},
      {"fn a() {} ;", parse_file, "expected item @ 1:11"},
      {"#[a]", parse_file, "unexpected end of input, expected item @ call site"},
      {"while x {}", parse_item, "expected item @ 1:1"},
      {"trait T { pub fn f() {} fn g() u8 }", parse_item, "expected `{` or `;` @ 1:32"},
  };
  for (const Case& c : cases)
    test::expect_error(c.source, c.parse, c.error, false, full_grammar());
}

// Nesting past the parser's limit is an error, never a stack overflow,
// whichever way the items nest. The lexer refuses more than 256 nested
// groups, so the nesting is built by hand: each level is the tokens of a
// prefix and a brace group holding the next level.
TEST(ParseItemErrors, DeepNesting) {
  // One step of nesting: the text before the braces that hold the next level, and the text after
  // them, such as the `;` that ends a constant.
  struct Level {
    const char* prefix;
    const char* suffix;
  };
  // The levels of a row are repeated as a unit, so the depth is their number times `count`: 600
  // modules, 300 pairs of an impl and a function for 600 groups, and 200 pairs of a function and a
  // constant for 400. The mixed rows make item, statement and expression parsing call each other,
  // so a depth count kept by just one of them would not be enough.
  const struct {
    std::initializer_list<Level> levels;
    int count;
  } cases[] = {
      {{{"mod m", ""}}, 600},
      {{{"impl S", ""}, {"fn f()", ""}}, 300},
      {{{"trait T", ""}, {"fn f()", ""}}, 300},
      {{{"fn f()", ""}, {"const C: [u8; 1] =", ";"}}, 200},
  };
  for (const auto& c : cases) {
    token::SourceMap spans;
    TokenStream tokens;
    // Runs `count` times. `tokens` starts out empty, so the innermost braces have nothing in them.
    for (int level = c.count; level-- > 0;) {
      // Goes through the levels from last to first because the input grows from the inside out.
      // For `impl S` and `fn f()` the function is wrapped first and the impl around it, which
      // gives `impl S { fn f() { ... } }` with the first level outermost.
      for (auto it = c.levels.end(); it-- != c.levels.begin();) {
        TokenStream outer = test::lex(it->prefix, spans);
        // Puts all that has been built so far into one brace group behind the prefix. With the
        // constant's level this gives `const C: [u8; 1] = { ... };`, where the braces are a block
        // expression.
        outer.push_back(TokenTree::group(Delimiter::Brace, tokens, token::call_site));
        outer.append(test::lex(it->suffix, spans));
        // The finished level replaces the stream and becomes the content of the next group.
        tokens = moorage::move(outer);
      }
    }
    SCOPED_TRACE(c.levels.begin()->prefix);
    // Read as a file, whose items are at the top of the nesting, so that the outermost level may
    // be any kind of item.
    Result<Node> result = parse_all(tokens, parse_file, full_grammar());
    // A success ends the test at once, as there would be no error to read below.
    ASSERT_FALSE(result.ok());
    // The kind is compared and not the text, so that a syntax error in the generated input cannot
    // pass for the depth limit; the text is printed to show which error came instead.
    EXPECT_EQ(result.error().kind(), Error::Kind::TooDeep) << result.error().text();
  }
}

}  // namespace
}  // namespace moorage::syntax

/*
 * Turns a struct into its projection types and the bodies of its methods. `parse_struct` runs the
 * checks, has `visit_fields` translate the fields into parallel token lists, and passes those
 * lists on to `emit_projection_types` and, as method bodies, to `make_proj_impl`. The walk also
 * leaves the pinned types in `cx.pinned_fields`, which `make_unpin_impl` reads, so the walk has to
 * come before it.
 */
#include "moorage/derive/structs.h"

#include "moorage/derive/assembly.h"
#include "moorage/derive/methods.h"
#include "moorage/derive/owned.h"
#include "moorage/derive/packed.h"
#include "quote/quote.h"
#include "syntax/views.h"

namespace moorage::projection {

using syntax::FieldView;
using syntax::Node;
using syntax::NodeKind;
using token::Delimiter;
using token::Error;
using token::TokenStream;
using token::TokenTree;

namespace {

constexpr Str structs_zero_fields =
    "#[moorage] attribute may not be used on structs with zero fields";

// Whether a field's type keeps the meaning it has as a field when it is
// written behind a reference. A reference sets the default lifetime of the
// trait objects inside it (`*mut dyn Trait` is `*mut (dyn Trait + 'static)`
// as a field but `+ 'a` behind a `&'a mut`), and raw pointers, tuples,
// arrays, slices and function pointers let that default through. A plain
// path passes none of it on (its arguments have their own defaults), and
// neither does a type that is a reference already.
bool structs_keeps_meaning_behind_reference(const Node& ty) {
  // Works on tokens, not on a parsed type, and errs towards false, which merely selects the
  // wrapped spelling in `structs_behind_reference`.
  const TokenStream tokens = syntax::open_invisible(syntax::to_tokens(ty));
  if (tokens.empty() || tokens[0].is_punct('&')) return true;
  // A qualified path's self type lets the default through.
  if (tokens[0].is_punct('<')) return false;
  // Only tokens outside angle brackets are judged. `Vec<Box<dyn Trait>>` shows just `Vec` at depth
  // 0 and passes; `*mut dyn Trait` fails at `*`, and a tuple fails because it is one group token.
  std::size_t depth = 0;
  for (const TokenTree& tree : tokens) {
    if (tree.is_punct('<')) {
      // The arrow in `Box<dyn Fn() -> u8>` also lowers the depth, so the closing `>` is met at
      // depth 0 and gives false. Testing `depth > 0` keeps the unsigned counter from wrapping.
      ++depth;
    } else if (tree.is_punct('>') && depth > 0) {
      --depth;
    } else if (depth == 0) {
      // Keywords arrive as identifiers too, so those that can begin a trait object, an `impl` type
      // or a function pointer have to be excluded by hand, or they would pass for path segments.
      const bool name = tree.is_ident() && !tree.is_ident("dyn") && !tree.is_ident("impl") &&
                        !tree.is_ident("fn") && !tree.is_ident("unsafe") &&
                        !tree.is_ident("extern") && !tree.is_ident("for") && !tree.is_ident("_");
      if (!name && !tree.is_punct(':')) return false;
    }
  }
  return true;
}

// The field's type as the projection types write it behind a reference.
TokenStream structs_behind_reference(const Context& cx, const Node& ty) {
  if (structs_keeps_meaning_behind_reference(ty)) {
    return TokenStream{
        TokenTree::group(Delimiter::Parenthesis, syntax::to_tokens(ty), token::call_site)};
  }
  // As an argument of a path the type is out of reach of the outer reference's default lifetime:
  // `*mut dyn Trait` becomes `Same<*mut dyn Trait>` and keeps its `'static`.
  return quote::quote("#krate::__private::Same<#ty>", {{"krate", cx.krate}, {"ty", ty}});
}

}  // namespace

TokenStream surround(Delimiter delimiter, TokenStream tokens) {
  return TokenStream{TokenTree::group(delimiter, moorage::move(tokens), token::call_site)};
}

token::Status validate_struct(const TokenTree& ident, const Node* fields) {
  // A unit struct has no fields group to point at, so the error goes to the name; `struct S {}`
  // has one, and the error goes there.
  if (fields == nullptr) return Error::at(ident.span(), structs_zero_fields);
  if (syntax::fields_of(*fields).empty()) {
    return Error::at(syntax::fields_group(*fields).token().span(), structs_zero_fields);
  }
  return token::Ok{};
}

token::Result<ProjectedFields> visit_fields(Context& cx, const TokenTree* variant,
                                            const Node& fields, Delimiter delimiter) {
  // Every field adds one entry to each of these six lists, in declaration order. A pinned `a: A`
  // in first place adds `a: __0,` to the pattern, a `Pin::new_unchecked(__0)` initialiser and a
  // `PhantomData` owned initialiser; an unpinned one adds `__0` itself and a `ptr::read(__0)`.
  TokenStream pattern, field_inits, mut_fields, ref_fields, own_fields, own_inits;
  const Vec<const Node*> list = syntax::fields_of(fields);
  Vec<TokenTree> pinned;
  pinned.reserve(list.size());
  const TokenStream& lifetime = cx.projected.lifetime;

  for (std::size_t i = 0; i < list.size(); ++i) {
    const FieldView field(*list[i]);
    const TokenTree binding = quote::format_ident("__{}", i);
    MOORAGE_TRY_ASSIGN(const Node* pin, utils::find_exact(field.attrs(), "pin"));
    // Stays empty for a tuple field, so the same templates yield `a: __0,` for a named field and
    // `__0,` for an unnamed one.
    TokenStream field_name;
    if (field.ident() != nullptr) {
      field_name = TokenStream{field.ident()->token(), field.colon()->token()};
    }
    const Node& ty = field.ty();
    const TokenStream behind = structs_behind_reference(cx, ty);
    const std::initializer_list<quote::Arg> pieces = {
        {"field_vis", field.vis()}, {"field_name", field_name}, {"ty", ty},
        {"behind", behind},         {"binding", binding},       {"lifetime", lifetime},
        {"krate", cx.krate},
    };
    quote::append(pattern, "#field_name #binding,", pieces);
    if (pin != nullptr) {
      quote::append(mut_fields,
                    "#field_vis #field_name #krate::__private::Pin<&#lifetime mut #behind>,",
                    pieces);
      quote::append(ref_fields,
                    "#field_vis #field_name #krate::__private::Pin<&#lifetime #behind>,", pieces);
      // A pinned value may not be moved out, so the owned type records only its type. The value
      // itself is dropped in place through `pinned`.
      quote::append(own_fields, "#field_vis #field_name #krate::__private::PhantomData<#ty>,",
                    pieces);
      // `new_unchecked`, like `ptr::read` below, is an unsafe call and depends on the `unsafe`
      // block that `make_proj_impl` puts around the bodies.
      quote::append(field_inits, "#field_name #krate::__private::Pin::new_unchecked(#binding),",
                    pieces);
      quote::append(own_inits, "#field_name #krate::__private::PhantomData,", pieces);
      // Stores the address of the type's node, not a copy, so the syntax tree must stay in place
      // until the `Unpin` code has been generated.
      cx.pinned_fields.push_back(&ty);
      pinned.push_back(binding);
    } else {
      quote::append(mut_fields, "#field_vis #field_name &#lifetime mut #behind,", pieces);
      quote::append(ref_fields, "#field_vis #field_name &#lifetime #behind,", pieces);
      quote::append(own_fields, "#field_vis #field_name #ty,", pieces);
      quote::append(field_inits, "#field_name #binding,", pieces);
      // The read copies the value out bit by bit and leaves the old bytes behind. Its binding is
      // kept out of `pinned`, since a drop guard on it would drop the same value twice.
      quote::append(own_inits, "#field_name #krate::__private::ptr::read(#binding),", pieces);
    }
  }

  ProjectedFields out;
  out.pattern = surround(delimiter, moorage::move(pattern));
  out.field_inits = surround(delimiter, moorage::move(field_inits));
  out.mut_fields = surround(delimiter, moorage::move(mut_fields));
  out.ref_fields = surround(delimiter, moorage::move(ref_fields));
  out.own_fields = surround(delimiter, moorage::move(own_fields));
  out.own_body = proj_own_body(cx, variant, surround(delimiter, moorage::move(own_inits)), pinned);
  return out;
}

void emit_projection_types(const Context& cx, GenerateTokens& generate, ProjectionShape shape,
                           const TokenStream bodies[3]) {
  const ProjectedType& projected = cx.projected;
  const ProjLints lints = proj_allowed_lints(cx);
  const bool is_enum = shape == ProjectionShape::Enum;
  const ProjReplace::Kind replace = cx.project_replace.kind();
  // The rows below follow the order of `bodies`: mutable, shared, owned. A struct that names
  // nothing and asks for no replacement emits the first two unexposed and skips the third. For an
  // enum `expose` can be plain true in the first two rows, because `emit` already demands a name.
  struct Kind {
    bool emit;
    bool expose;
    const TokenStream* lints;
    const TokenTree* name;
    bool owned;
  };
  // An enum's projection exists only when the user named it, since only a
  // name lets code match on it; a struct's always does (the owned one when
  // asked for), inside the wrapper unless named.
  const Kind kinds[3] = {
      {!is_enum || cx.has_project, is_enum || cx.has_project, &lints.mut_lints, &projected.mut_name,
       false},
      {!is_enum || cx.has_project_ref, is_enum || cx.has_project_ref, &lints.ref_lints,
       &projected.ref_name, false},
      {is_enum ? replace == ProjReplace::Named : replace != ProjReplace::Absent,
       replace == ProjReplace::Named, &lints.own_lints, &projected.own_name, true},
  };
  // These choices must agree with the return types in `make_proj_impl`: projected generics for the
  // borrowing types, the user's own for the owned one.
  const TokenStream proj_generics = syntax::decl_generics(projected.generics);
  const TokenStream own_generics = syntax::decl_generics(*cx.user_type.generics);
  const TokenStream own_where = syntax::where_tokens(*cx.user_type.where_clause);
  for (std::size_t i = 0; i < 3; ++i) {
    const Kind& kind = kinds[i];
    if (!kind.emit) continue;
    const std::initializer_list<quote::Arg> args = {
        {"lints", *kind.lints},
        {"vis", projected.vis},
        {"name", *kind.name},
        {"generics", kind.owned ? own_generics : proj_generics},
        {"where", kind.owned ? own_where : projected.where_clause},
        {"body", bodies[i]},
    };
    // A named struct's where clause comes before its fields, a tuple
    // struct's after them.
    switch (shape) {
      case ProjectionShape::NamedStruct:
        generate.extend(kind.expose,
                        quote::quote("#lints #vis struct #name #generics #where #body", args));
        break;
      case ProjectionShape::TupleStruct:
        generate.extend(kind.expose,
                        quote::quote("#lints #vis struct #name #generics #body #where;", args));
        break;
      // The enum body is a bare list of variants, so the braces are added here; a struct's body
      // already carries its delimiters from `surround`.
      case ProjectionShape::Enum:
        generate.extend(kind.expose,
                        quote::quote("#lints #vis enum #name #generics #where { #body }", args));
        break;
    }
  }
}

token::Status parse_struct(Context& cx, const Node* fields, GenerateTokens& generate) {
  MOORAGE_TRY_ASSIGN(TokenStream packed_check, ensure_not_packed(cx, fields, false));
  // Has to precede the dereferences of `fields` below, since it is what turns nullptr away. The
  // packed check above accepts nullptr, so a packed unit struct is reported as packed.
  MOORAGE_TRY(validate_struct(cx.user_type.ident, fields));
  MOORAGE_TRY(check_replace_sized(cx, *fields));
  const bool named = fields->is(NodeKind::FieldsNamed);
  MOORAGE_TRY_ASSIGN(
      ProjectedFields f,
      visit_fields(cx, nullptr, *fields, named ? Delimiter::Brace : Delimiter::Parenthesis));

  const TokenStream bodies[3] = {f.mut_fields, f.ref_fields, f.own_fields};
  // Nothing from here on can fail, so an error in the steps above leaves `generate` untouched.
  emit_projection_types(
      cx, generate, named ? ProjectionShape::NamedStruct : ProjectionShape::TupleStruct, bodies);

  const std::initializer_list<quote::Arg> args = {
      {"pattern", f.pattern},
      {"inits", f.field_inits},
      {"own_body", f.own_body},
      {"mut_name", cx.projected.mut_name},
      {"ref_name", cx.projected.ref_name},
      {"krate", cx.krate},
  };
  // For `struct S { #[pin] a: A, b: B }` this begins `let Self { a: __0, b: __1, } = ...`. The
  // initialiser after it has no semicolon and is therefore the value of the `unsafe` block.
  const TokenStream mut_body = quote::quote(
      "let Self #pattern = #krate::__private::Pin::get_unchecked_mut(self); #mut_name #inits",
      args);
  // Matching through `&Self` makes the same pattern bind shared references, which is why one set
  // of initialisers serves both projections.
  const TokenStream ref_body = quote::quote(
      "let Self #pattern = #krate::__private::Pin::get_ref(self); #ref_name #inits", args);
  // `__self_ptr` is declared by the `project_replace` template, whose guard holds the same
  // pointer.
  const TokenStream own_body =
      quote::quote("let Self #pattern = &mut *__self_ptr; #own_body", args);
  generate.extend(false, make_proj_impl(cx, mut_body, ref_body, own_body));
  generate.extend(false, packed_check);
  return token::Ok{};
}

}  // namespace moorage::projection

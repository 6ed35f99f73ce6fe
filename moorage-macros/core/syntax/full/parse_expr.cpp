// Expressions: precedence climbing over the binary operators, recursive
// descent for the prefix, postfix and primary forms.
//
// Three things decide how far an expression reaches, and they travel down
// the recursion together in ExprParseContext:
//   - whether a path followed by `{` is a struct literal: not in the
//     condition of `if` and `while`, the scrutinee of `match` or the iterator
//     of `for`, where that brace is the body. Any group lifts the
//     restriction again, since its content is parsed from scratch.
//   - whether `let` may stand as an operand: only in conditions and match
//     guards, and there only as an operand of `&&` chains.
//   - whether the expression starts a statement or a match arm body, where a
//     block-like expression (`if`, `match`, a block, a loop...) ends at its
//     closing brace unless `.` or `?` continues it.
//
// Every expression counts one level of nesting: where its operand is read
// (expr_parse_unary), where a binary operator reads its right-hand side, and
// where a range without a start reads its end; the blocks of `if`, `loop`,
// `unsafe` and the like count none of their own.
// Left-leaning chains (`a + b + c`, `x.f().g()`, `else if`) are read by
// loops, and count by their length (ExprChainDepth).
#include "syntax/full/internal.h"
#include "syntax/full/parse_full.h"
#include "token/keywords.h"

namespace moorage::syntax {

namespace {

using token::Delimiter;
using token::TokenTree;

struct ExprParseContext {
  bool allow_struct = true;
  bool allow_let = false;
  bool stmt = false;
};

// Long left-leaning chains count towards the nesting depth, one level for
// every `expr_links_per_level` links: the trees they build are as deep as
// the chains are long, and printing and dropping a tree recurse.
constexpr std::size_t expr_links_per_level = 32;

class ExprChainDepth {
 public:
  explicit ExprChainDepth(const ParseStream& input) : state_(input.state()) {}
  ~ExprChainDepth() { state_.depth -= levels_; }
  ExprChainDepth(const ExprChainDepth&) = delete;
  ExprChainDepth& operator=(const ExprChainDepth&) = delete;

  // Counts one more link; false once the chain reaches too deep.
  bool link() {
    if (++links_ % expr_links_per_level == 0) {
      ++levels_;
      ++state_.depth;
    }
    return state_.depth <= max_parse_depth;
  }

 private:
  ParseState& state_;
  std::size_t links_ = 0;
  std::size_t levels_ = 0;
};

// Binding strength of the binary operators, loosest first.
enum ExprPrec : int {
  expr_prec_none = 0,
  expr_prec_assign,
  expr_prec_range,
  expr_prec_or,
  expr_prec_and,
  expr_prec_compare,
  expr_prec_bit_or,
  expr_prec_bit_xor,
  expr_prec_bit_and,
  expr_prec_shift,
  expr_prec_sum,
  expr_prec_product,
  expr_prec_cast,
};

enum class ExprOpKind { binary, assign, compound, range, cast };

struct ExprBinOp {
  int prec = expr_prec_none;
  std::size_t length = 0;
  ExprOpKind kind = ExprOpKind::binary;
};

struct ExprOpSpelling {
  Str chars;
  int prec;
  ExprOpKind kind;
};

// The binary operator at the cursor, if any. Operators are joint punct
// sequences, so the longer spellings are tried first; a few sequences that
// are no operator (`...`, `=>`, `->`) are listed so that their first
// character is not mistaken for one.
ExprBinOp expr_peek_binop(const ParseStream& input) {
  if (input.peek_ident(kw::as)) return ExprBinOp{expr_prec_cast, 1, ExprOpKind::cast};
  const TokenTree* tree = input.peek();
  if (tree == nullptr || !tree->is_punct()) return ExprBinOp{};
  static constexpr ExprOpSpelling spellings[] = {
      {"<<=", expr_prec_assign, ExprOpKind::compound},
      {">>=", expr_prec_assign, ExprOpKind::compound},
      {"...", expr_prec_none, ExprOpKind::binary},
      {"..=", expr_prec_range, ExprOpKind::range},
      {"..", expr_prec_range, ExprOpKind::range},
      {"=>", expr_prec_none, ExprOpKind::binary},
      {"->", expr_prec_none, ExprOpKind::binary},
      {"==", expr_prec_compare, ExprOpKind::binary},
      {"!=", expr_prec_compare, ExprOpKind::binary},
      {"<=", expr_prec_compare, ExprOpKind::binary},
      {">=", expr_prec_compare, ExprOpKind::binary},
      {"&&", expr_prec_and, ExprOpKind::binary},
      {"||", expr_prec_or, ExprOpKind::binary},
      {"<<", expr_prec_shift, ExprOpKind::binary},
      {">>", expr_prec_shift, ExprOpKind::binary},
      {"+=", expr_prec_assign, ExprOpKind::compound},
      {"-=", expr_prec_assign, ExprOpKind::compound},
      {"*=", expr_prec_assign, ExprOpKind::compound},
      {"/=", expr_prec_assign, ExprOpKind::compound},
      {"%=", expr_prec_assign, ExprOpKind::compound},
      {"^=", expr_prec_assign, ExprOpKind::compound},
      {"&=", expr_prec_assign, ExprOpKind::compound},
      {"|=", expr_prec_assign, ExprOpKind::compound},
      {"=", expr_prec_assign, ExprOpKind::assign},
      {"<", expr_prec_compare, ExprOpKind::binary},
      {">", expr_prec_compare, ExprOpKind::binary},
      {"+", expr_prec_sum, ExprOpKind::binary},
      {"-", expr_prec_sum, ExprOpKind::binary},
      {"*", expr_prec_product, ExprOpKind::binary},
      {"/", expr_prec_product, ExprOpKind::binary},
      {"%", expr_prec_product, ExprOpKind::binary},
      {"&", expr_prec_bit_and, ExprOpKind::binary},
      {"^", expr_prec_bit_xor, ExprOpKind::binary},
      {"|", expr_prec_bit_or, ExprOpKind::binary},
  };
  for (const ExprOpSpelling& op : spellings) {
    if (input.peek_punct(op.chars)) return ExprBinOp{op.prec, op.chars.size(), op.kind};
  }
  return ExprBinOp{};
}

Node expr_node(NodeKind kind, Vec<Node> children) {
  Node node(kind);
  node.children() = moorage::move(children);
  return node;
}

// Outer attributes go first among a construct's children.
void expr_prepend(Node& node, Vec<Node>& attrs) {
  Vec<Node>& children = node.children();
  for (std::size_t i = 0; i < attrs.size(); ++i)
    children.insert(i, moorage::move(attrs[i]));
  attrs.clear();
}

bool expr_peek_outer_attr(const ParseStream& input) {
  return input.peek_punct("#") && input.peek_group(Delimiter::Bracket, 1);
}

bool expr_peek_inner_attr(const ParseStream& input) {
  return input.peek_punct("#") && input.peek_punct("!", 1) &&
         input.peek_group(Delimiter::Bracket, 2);
}

Status expr_parse_attrs(ParseStream& input, Vec<Node>& into) {
  if (!expr_peek_outer_attr(input)) return token::Ok{};
  return parse_outer_attributes(input, into);
}

// `..` or `..=`, but not the `...` of old range patterns.
bool expr_peek_range(const ParseStream& input) {
  return input.peek_punct("..") && !input.peek_punct("...");
}

bool expr_peek_dot_or_try(const ParseStream& input) {
  return input.peek_punct("?") || (input.peek_punct(".") && !input.peek_punct(".."));
}

// `!` and a delimited group after a path: a macro call, but not `a != b`.
bool expr_peek_macro_bang(const ParseStream& input) {
  return input.peek_punct("!") && !input.peek_punct("!=") && input.peek(1) != nullptr &&
         input.peek(1)->is_group();
}

// Whether the next token can start an expression: decides whether `return`,
// `break` and `yield` have a value and whether a range has an end.
bool expr_can_begin(const ParseStream& input, const ExprParseContext& ctx) {
  const TokenTree* tree = input.peek();
  if (tree == nullptr) return false;
  switch (tree->kind()) {
    case TokenTree::Kind::Group:
      return !tree->is_group(Delimiter::Brace) || ctx.allow_struct;
    case TokenTree::Kind::Literal:
      return true;
    case TokenTree::Kind::Ident: {
      if (tree->is_raw() || !is_keyword(tree->text())) return true;
      if (tree->is_ident(kw::let)) return ctx.allow_let;
      static constexpr Str starters[] = {
          kw::break_,  kw::const_, kw::continue_, kw::false_, kw::for_,
          kw::if_,     kw::loop,   kw::match,     kw::move,   kw::return_,
          kw::static_, kw::true_,  kw::unsafe,    kw::while_, kw::yield,
      };
      for (const Str word : starters) {
        if (tree->is_ident(word)) return true;
      }
      return is_path_keyword(tree->text());
    }
    case TokenTree::Kind::Punct:
      switch (tree->punct_char()) {
        case '!':
        case '-':
        case '*':
        case '&':
        case '|':
        case '<':
        case '#':
          return true;
        case '.':
          return input.peek_punct("..");
        case ':':
          return input.peek_punct("::");
        case '\'':
          return input.peek_lifetime();
        default:
          return false;
      }
    case TokenTree::Kind::TextRun:
      return false;
  }
  return false;
}

// Expressions that end a statement at their closing brace.
bool expr_is_block_like(const Node& expr) {
  switch (expr.kind()) {
    case NodeKind::ExprBlock:
    case NodeKind::ExprUnsafe:
    case NodeKind::ExprIf:
    case NodeKind::ExprMatch:
    case NodeKind::ExprLoop:
    case NodeKind::ExprWhile:
    case NodeKind::ExprForLoop:
    case NodeKind::ExprTryBlock:
    case NodeKind::ExprConst:
      return true;
    case NodeKind::ExprMacro: {
      const Node* mac = expr.child(NodeKind::Macro);
      return mac != nullptr && !mac->empty() &&
             mac->children().back().token().is_group(Delimiter::Brace);
    }
    case NodeKind::ExprGroup: {
      // A `$b:block` or `$e:expr` fragment is as block-like as its content.
      const Node& group = expr.children().back();
      return !group.empty() && expr_is_block_like(group.children().front());
    }
    default:
      return false;
  }
}

Result<Node> expr_parse_assoc(ParseStream& input, int min_prec, ExprParseContext ctx);
// `try_group`: whether an invisible group at the cursor is tried as an
// ExprGroup, which expr_parse_assoc has done already.
Result<Node> expr_parse_unary(ParseStream& input, Vec<Node> attrs, ExprParseContext ctx,
                              bool try_group = true);
Result<Node> expr_parse_invisible(ParseStream& input, ExprParseContext ctx, bool& taken);
Result<Node> expr_finish_operand(ParseStream& input, Node expr, Vec<Node>& attrs,
                                 ExprParseContext ctx);
Result<Node> expr_parse_postfix(ParseStream& input, Node expr);
Result<Node> expr_parse_primary(ParseStream& input, ExprParseContext ctx);

Result<Node> expr_parse_list_element(ParseStream& input) {
  return parse_expr(input);
}

// The optional end of a range whose operator has just been read into
// `parts`; `..=` needs one.
Status expr_parse_range_end(ParseStream& input, Vec<Node>& parts, bool inclusive,
                            ExprParseContext ctx) {
  ctx.stmt = false;
  ctx.allow_let = false;
  if (!inclusive && !expr_can_begin(input, ctx)) return token::Ok{};
  MOORAGE_TRY_ASSIGN(Node end, expr_parse_assoc(input, expr_prec_or, ctx));
  parts.push_back(moorage::move(end));
  return token::Ok{};
}

// Reads `..` or `..=` into `parts`; returns whether it was `..=`.
bool expr_take_range_op(ParseStream& input, Vec<Node>& parts) {
  const bool inclusive = input.peek_punct("..=");
  parts.push_back(input.leaf());
  parts.push_back(input.leaf());
  if (inclusive) parts.push_back(input.leaf());
  return inclusive;
}

// The operator `op` after `lhs` and what it takes: a type after `as`, the
// end of a range, or the right-hand operand. Each kind reads in a function
// of its own, so that the frames an operand nests in stay small.
Result<Node> expr_parse_cast(ParseStream& input, Node lhs) {
  Vec<Node> parts;
  parts.push_back(moorage::move(lhs));
  parts.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node type, parse_type_no_bounds(input));
  parts.push_back(moorage::move(type));
  return expr_node(NodeKind::ExprCast, moorage::move(parts));
}

Result<Node> expr_parse_range_rest(ParseStream& input, Node lhs, ExprParseContext ctx) {
  Vec<Node> parts;
  parts.push_back(moorage::move(lhs));
  const bool inclusive = expr_take_range_op(input, parts);
  MOORAGE_TRY(expr_parse_range_end(input, parts, inclusive, ctx));
  return expr_node(NodeKind::ExprRange, moorage::move(parts));
}

Result<Node> expr_parse_operator(ParseStream& input, Node lhs, ExprBinOp op, ExprParseContext ctx) {
  if (op.kind == ExprOpKind::cast) return expr_parse_cast(input, moorage::move(lhs));
  if (op.kind == ExprOpKind::range) return expr_parse_range_rest(input, moorage::move(lhs), ctx);
  // The operand's own level ends before an operator after it nests the
  // next one in it: `a = b = c` counts a level per assignment here.
  MOORAGE_DEPTH_GUARD(input);
  Vec<Node> parts;
  parts.push_back(moorage::move(lhs));
  for (std::size_t i = 0; i < op.length; ++i)
    parts.push_back(input.leaf());
  // `let` chains only through `&&`.
  if (op.prec != expr_prec_and) ctx.allow_let = false;
  // Assignments associate to the right, everything else to the left.
  const bool right = op.kind == ExprOpKind::assign || op.kind == ExprOpKind::compound;
  MOORAGE_TRY_ASSIGN(Node rhs, expr_parse_assoc(input, right ? op.prec : op.prec + 1, ctx));
  parts.push_back(moorage::move(rhs));
  return expr_node(op.kind == ExprOpKind::assign ? NodeKind::ExprAssign : NodeKind::ExprBinary,
                   moorage::move(parts));
}

[[gnu::noinline]] Error expr_chained_comparison(const ParseStream& input) {
  return input.error("comparison operators cannot be chained");
}

Result<Node> expr_parse_binary(ParseStream& input, Node lhs, int min_prec, ExprParseContext ctx) {
  ctx.stmt = false;
  bool compared = false;
  bool ranged = lhs.is(NodeKind::ExprRange);
  ExprChainDepth chain(input);
  for (;;) {
    const ExprBinOp op = expr_peek_binop(input);
    if (op.prec == expr_prec_none || op.prec < min_prec) break;
    if (op.prec == expr_prec_compare && compared) return expr_chained_comparison(input);
    // Ranges do not associate: `a..b..c` leaves the second `..` unread.
    if (op.kind == ExprOpKind::range && ranged) break;
    if (!chain.link()) return DepthGuard::error(input);
    MOORAGE_TRY_ASSIGN(lhs, expr_parse_operator(input, moorage::move(lhs), op, ctx));
    compared = op.prec == expr_prec_compare;
    ranged = op.kind == ExprOpKind::range;
  }
  return lhs;
}

// A range with no start: `..`, `..b`, `..=b`. Its end nests in it without
// a unary operand between them: `.. .. x`.
Result<Node> expr_parse_open_range(ParseStream& input, Vec<Node>& attrs, ExprParseContext ctx) {
  MOORAGE_DEPTH_GUARD(input);
  const bool inclusive = expr_take_range_op(input, attrs);
  MOORAGE_TRY(expr_parse_range_end(input, attrs, inclusive, ctx));
  return expr_node(NodeKind::ExprRange, moorage::move(attrs));
}

// An invisible group where an operand starts, tried before a range or a
// prefix operator is read through it; the unary form when it is no whole
// expression.
Result<Node> expr_parse_group_operand(ParseStream& input, Vec<Node>& attrs, ExprParseContext ctx) {
  bool taken = false;
  Result<Node> group = expr_parse_invisible(input, ctx, taken);
  if (!taken) {
    if (expr_peek_range(input)) return expr_parse_open_range(input, attrs, ctx);
    return expr_parse_unary(input, moorage::move(attrs), ctx, false);
  }
  MOORAGE_TRY_ASSIGN(Node operand, moorage::move(group));
  return expr_finish_operand(input, moorage::move(operand), attrs, ctx);
}

// What starts an expression: its first operand, prefix operators included.
Result<Node> expr_parse_lhs(ParseStream& input, Vec<Node>& attrs, ExprParseContext ctx) {
  if (input.peek_invisible() != nullptr) return expr_parse_group_operand(input, attrs, ctx);
  if (expr_peek_range(input)) return expr_parse_open_range(input, attrs, ctx);
  return expr_parse_unary(input, moorage::move(attrs), ctx, false);
}

// An expression with no operator looser than `min_prec` at its top.
Result<Node> expr_parse_assoc(ParseStream& input, int min_prec, ExprParseContext ctx) {
  Vec<Node> attrs;
  MOORAGE_TRY(expr_parse_attrs(input, attrs));
  MOORAGE_TRY_ASSIGN(Node lhs, expr_parse_lhs(input, attrs, ctx));
  if (ctx.stmt && expr_is_block_like(lhs)) return lhs;
  return expr_parse_binary(input, moorage::move(lhs), min_prec, ctx);
}

// ---- postfix ------------------------------------------------------------

// `.` followed by what it accesses: `.await`, `.0`, `.0.1` (one float
// literal, kept as one leaf), `.name`, `.name(args)`, `.name::<T>(args)`.
// A 2015 method called `await` is called: `.await(...)`, `.await::<T>()`.
Result<Node> expr_parse_dot(ParseStream& input, Node receiver) {
  Vec<Node> parts;
  parts.push_back(moorage::move(receiver));
  const TokenTree* name = input.peek(1);
  if (name != nullptr && name->is_literal() && !name->text().empty() && name->text()[0] >= '0' &&
      name->text()[0] <= '9') {
    parts.push_back(input.leaf());
    parts.push_back(input.leaf());
    return expr_node(NodeKind::ExprField, moorage::move(parts));
  }
  if (name == nullptr || !name->is_ident()) {
    ParseStream after = input.fork();
    after.advance();
    return after.error_expected("identifier or integer");
  }
  parts.push_back(input.leaf());
  const bool called = input.peek_group(Delimiter::Parenthesis, 1) || input.peek_punct("::", 1);
  if (name->is_ident(kw::await) && !called) {
    parts.push_back(input.leaf());
    return expr_node(NodeKind::ExprAwait, moorage::move(parts));
  }
  parts.push_back(input.leaf());
  if (input.peek_punct("::")) {
    MOORAGE_TRY_ASSIGN(Node args, parse_angle_bracketed_args(input));
    parts.push_back(moorage::move(args));
    if (!input.peek_group(Delimiter::Parenthesis)) return input.error_expected("`(`");
  }
  if (!input.peek_group(Delimiter::Parenthesis)) {
    return expr_node(NodeKind::ExprField, moorage::move(parts));
  }
  MOORAGE_TRY_ASSIGN(Node args, parse_comma_group(input, expr_parse_list_element));
  parts.push_back(moorage::move(args));
  return expr_node(NodeKind::ExprMethodCall, moorage::move(parts));
}

// One trailer after `expr`: a call, an index, `?`, a field or a method.
Result<Node> expr_parse_trailer(ParseStream& input, Node expr) {
  if (input.peek_punct(".")) return expr_parse_dot(input, moorage::move(expr));
  Vec<Node> parts;
  parts.push_back(moorage::move(expr));
  if (input.peek_punct("?")) {
    parts.push_back(input.leaf());
    return expr_node(NodeKind::ExprTry, moorage::move(parts));
  }
  if (input.peek_group(Delimiter::Parenthesis)) {
    MOORAGE_TRY_ASSIGN(Node args, parse_comma_group(input, expr_parse_list_element));
    parts.push_back(moorage::move(args));
    return expr_node(NodeKind::ExprCall, moorage::move(parts));
  }
  const TokenTree& group = *input.peek();
  ParseStream content = input.enter();
  Vec<Node> inner;
  MOORAGE_TRY_ASSIGN(Node subscript, parse_expr(content));
  inner.push_back(moorage::move(subscript));
  MOORAGE_TRY(content.expect_end());
  parts.push_back(Node::group(group, moorage::move(inner)));
  return expr_node(NodeKind::ExprIndex, moorage::move(parts));
}

// Calls, indexing, `?`, field and method access after an operand.
Result<Node> expr_parse_postfix(ParseStream& input, Node expr) {
  ExprChainDepth chain(input);
  for (;;) {
    const bool dot = input.peek_punct(".") && !input.peek_punct("..");
    if (!dot && !input.peek_group(Delimiter::Parenthesis) &&
        !input.peek_group(Delimiter::Bracket) && !input.peek_punct("?")) {
      return expr;
    }
    if (!chain.link()) return DepthGuard::error(input);
    MOORAGE_TRY_ASSIGN(expr, expr_parse_trailer(input, moorage::move(expr)));
  }
}

// ---- primary expressions ----------------------------------------------------

Result<Node> expr_parse_condition(ParseStream& input) {
  ExprParseContext ctx;
  ctx.allow_struct = false;
  ctx.allow_let = true;
  return expr_parse_assoc(input, expr_prec_assign, ctx);
}

Result<Node> expr_parse_block(ParseStream& input, Vec<Node> parts) {
  MOORAGE_TRY_ASSIGN(Node block, parse_expr_block(input));
  parts.push_back(moorage::move(block));
  return expr_node(NodeKind::ExprBlock, moorage::move(parts));
}

// `()`, `(a)`, `(a,)`, `(a, b)`.
Result<Node> expr_parse_paren(ParseStream& input) {
  const TokenTree& group = *input.peek();
  ParseStream content = input.enter();
  Vec<Node> inner;
  NodeKind kind = NodeKind::ExprTuple;
  if (!content.empty()) {
    MOORAGE_TRY_ASSIGN(Node first, parse_expr(content));
    inner.push_back(moorage::move(first));
    if (content.empty()) {
      kind = NodeKind::ExprParen;
    } else {
      MOORAGE_TRY(content.expect_punct(",", inner));
      MOORAGE_TRY(parse_comma_separated(content, expr_parse_list_element, inner));
    }
  }
  Vec<Node> parts;
  parts.push_back(Node::group(group, moorage::move(inner)));
  return expr_node(kind, moorage::move(parts));
}

// `[a, b]` or `[x; n]`.
Result<Node> expr_parse_array(ParseStream& input) {
  const TokenTree& group = *input.peek();
  ParseStream content = input.enter();
  Vec<Node> inner;
  NodeKind kind = NodeKind::ExprArray;
  if (!content.empty()) {
    MOORAGE_TRY_ASSIGN(Node first, parse_expr(content));
    inner.push_back(moorage::move(first));
    if (content.eat_punct(";", inner)) {
      MOORAGE_TRY_ASSIGN(Node count, parse_expr(content));
      inner.push_back(moorage::move(count));
      MOORAGE_TRY(content.expect_end());
      kind = NodeKind::ExprRepeat;
    } else if (!content.empty()) {
      MOORAGE_TRY(content.expect_punct(",", inner));
      MOORAGE_TRY(parse_comma_separated(content, expr_parse_list_element, inner));
    }
  }
  Vec<Node> parts;
  parts.push_back(Node::group(group, moorage::move(inner)));
  return expr_node(kind, moorage::move(parts));
}

// `a`, `a: 1` or `0: x` inside a struct literal.
Result<Node> expr_parse_field_value(ParseStream& input) {
  Node field(NodeKind::FieldValue);
  Vec<Node>& children = field.children();
  MOORAGE_TRY(expr_parse_attrs(input, children));
  const TokenTree* member = input.peek();
  const bool numbered = member != nullptr && member->is_literal();
  if (numbered) {
    children.push_back(input.leaf());
  } else {
    MOORAGE_TRY_ASSIGN(Node name, input.parse_ident());
    children.push_back(moorage::move(name));
  }
  if (input.peek_punct(":") && !input.peek_punct("::")) {
    children.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node value, parse_expr(input));
    children.push_back(moorage::move(value));
  } else if (numbered) {
    // A tuple index has no shorthand.
    return input.error_expected("`:`");
  }
  return field;
}

// The braces of a struct literal after its path (already in `parts`).
Result<Node> expr_parse_struct(ParseStream& input, Vec<Node> parts) {
  const TokenTree& group = *input.peek();
  ParseStream content = input.enter();
  Vec<Node> fields;
  while (!content.empty()) {
    if (content.peek_punct("..") && !content.peek_punct("..=")) {
      fields.push_back(content.leaf());
      fields.push_back(content.leaf());
      if (!content.empty()) {
        MOORAGE_TRY_ASSIGN(Node base, parse_expr(content));
        fields.push_back(moorage::move(base));
      }
      MOORAGE_TRY(content.expect_end());
      break;
    }
    MOORAGE_TRY_ASSIGN(Node field, expr_parse_field_value(content));
    fields.push_back(moorage::move(field));
    if (content.empty()) break;
    MOORAGE_TRY(content.expect_punct(",", fields));
  }
  parts.push_back(Node::group(group, moorage::move(fields)));
  return expr_node(NodeKind::ExprStruct, moorage::move(parts));
}

// `path!` and its group, after the path (the last of `parts`).
Node expr_take_macro(ParseStream& input, Vec<Node>& parts) {
  Node mac(NodeKind::Macro);
  mac.children().push_back(moorage::move(parts.back()));
  parts.pop_back();
  mac.children().push_back(input.leaf());
  mac.children().push_back(input.leaf());
  return mac;
}

// A path and what it heads: a macro call, a struct literal, or the path.
Result<Node> expr_parse_path(ParseStream& input, ExprParseContext ctx) {
  Vec<Node> parts;
  MOORAGE_TRY(parse_qpath(input, PathStyle::Expr, parts));
  const bool qualified = parts.front().is(NodeKind::QSelf);
  if (!qualified && expr_peek_macro_bang(input)) {
    Node mac = expr_take_macro(input, parts);
    parts.push_back(moorage::move(mac));
    return expr_node(NodeKind::ExprMacro, moorage::move(parts));
  }
  if (ctx.allow_struct && input.peek_group(Delimiter::Brace)) {
    return expr_parse_struct(input, moorage::move(parts));
  }
  return expr_node(NodeKind::ExprPath, moorage::move(parts));
}

// An invisible group where an operand starts: a `$p:path` fragment that
// heads a struct literal, or a `$e:expr` fragment, which groups like
// parentheses (ExprGroup). Reads nothing when it is neither: the caller
// then reads through the group.
Result<Node> expr_parse_invisible(ParseStream& input, ExprParseContext ctx, bool& taken) {
  taken = false;
  if (ctx.allow_struct) {
    ParseStream after = input.fork();
    after.enter_invisible();
    ParseStream fork = input.fork();
    Vec<Node> parts;
    if (after.peek_group(Delimiter::Brace) && parse_qpath(fork, PathStyle::Expr, parts).ok() &&
        fork.position() == after.position()) {
      taken = true;
      MOORAGE_DEPTH_GUARD(input);
      input.advance_to(fork);
      return expr_parse_struct(input, moorage::move(parts));
    }
  }
  Result<Node> group = parse_invisible(input, parse_expr, GroupAs::Expr);
  if (!group.ok()) {
    if (group.error().kind() == Error::Kind::TooDeep) taken = true;
    return group;
  }
  taken = true;
  Vec<Node> parts;
  parts.push_back(*moorage::move(group));
  return expr_node(NodeKind::ExprGroup, moorage::move(parts));
}

[[gnu::noinline]] Error expr_expected_else(const ParseStream& input) {
  Lookahead lookahead(input);
  lookahead.peek_ident(kw::if_);
  lookahead.peek_group(Delimiter::Brace, "`{`");
  return lookahead.error();
}

// `if` ... `else if` ... `else` ...: read as a loop, each link waiting for
// its `else` branch, then nested from the last link back.
Result<Node> expr_parse_if(ParseStream& input) {
  Vec<Node> links;
  Node tail;
  bool has_tail = false;
  ExprChainDepth chain(input);
  for (;;) {
    if (!chain.link()) return DepthGuard::error(input);
    Node link(NodeKind::ExprIf);
    Vec<Node>& children = link.children();
    children.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node condition, expr_parse_condition(input));
    children.push_back(moorage::move(condition));
    MOORAGE_TRY_ASSIGN(Node then, parse_expr_block(input));
    children.push_back(moorage::move(then));
    const bool more = input.eat_keyword(kw::else_, children);
    links.push_back(moorage::move(link));
    if (!more) break;
    if (input.peek_ident(kw::if_)) continue;
    if (!input.peek_group(Delimiter::Brace)) return expr_expected_else(input);
    MOORAGE_TRY_ASSIGN(tail, parse_expr_block(input));
    has_tail = true;
    break;
  }
  if (!has_tail) {
    tail = moorage::move(links.back());
    links.pop_back();
  }
  while (!links.empty()) {
    links.back().children().push_back(moorage::move(tail));
    tail = moorage::move(links.back());
    links.pop_back();
  }
  return tail;
}

[[gnu::noinline]] Error expr_expected_comma(const ParseStream& input) {
  return input.error_expected("`,`");
}

// `pat (if guard)? => body ,?`
Result<Node> expr_parse_arm(ParseStream& input) {
  Node arm(NodeKind::Arm);
  Vec<Node>& children = arm.children();
  MOORAGE_TRY(expr_parse_attrs(input, children));
  MOORAGE_TRY_ASSIGN(Node pat, parse_pat(input));
  children.push_back(moorage::move(pat));
  if (input.eat_keyword(kw::if_, children)) {
    ExprParseContext ctx;
    ctx.allow_let = true;
    MOORAGE_TRY_ASSIGN(Node guard, expr_parse_assoc(input, expr_prec_assign, ctx));
    children.push_back(moorage::move(guard));
  }
  MOORAGE_TRY(input.expect_punct("=>", children));
  bool complete = false;
  MOORAGE_TRY_ASSIGN(Node body, parse_expr_statement(input, complete));
  children.push_back(moorage::move(body));
  // The comma may go after a block-like body, and after the last arm.
  if (!input.eat_punct(",", children) && !complete && !input.empty()) {
    return expr_expected_comma(input);
  }
  return arm;
}

Result<Node> expr_parse_match(ParseStream& input) {
  Vec<Node> parts;
  parts.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node scrutinee, parse_expr_no_struct(input));
  parts.push_back(moorage::move(scrutinee));
  if (!input.peek_group(Delimiter::Brace)) return input.error_expected("`{`");
  const TokenTree& group = *input.peek();
  ParseStream content = input.enter();
  Vec<Node> arms;
  if (expr_peek_inner_attr(content)) MOORAGE_TRY(parse_inner_attributes(content, arms));
  while (!content.empty()) {
    MOORAGE_TRY_ASSIGN(Node arm, expr_parse_arm(content));
    arms.push_back(moorage::move(arm));
  }
  parts.push_back(Node::group(group, moorage::move(arms)));
  return expr_node(NodeKind::ExprMatch, moorage::move(parts));
}

// The loops, after their label (if any, in `parts`).
Result<Node> expr_parse_loop(ParseStream& input, Vec<Node> parts) {
  parts.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node body, parse_expr_block(input));
  parts.push_back(moorage::move(body));
  return expr_node(NodeKind::ExprLoop, moorage::move(parts));
}

Result<Node> expr_parse_while(ParseStream& input, Vec<Node> parts) {
  parts.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node condition, expr_parse_condition(input));
  parts.push_back(moorage::move(condition));
  MOORAGE_TRY_ASSIGN(Node body, parse_expr_block(input));
  parts.push_back(moorage::move(body));
  return expr_node(NodeKind::ExprWhile, moorage::move(parts));
}

Result<Node> expr_parse_for(ParseStream& input, Vec<Node> parts) {
  parts.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node pat, parse_pat(input));
  parts.push_back(moorage::move(pat));
  MOORAGE_TRY(input.expect_keyword(kw::in, parts));
  MOORAGE_TRY_ASSIGN(Node iterator, parse_expr_no_struct(input));
  parts.push_back(moorage::move(iterator));
  MOORAGE_TRY_ASSIGN(Node body, parse_expr_block(input));
  parts.push_back(moorage::move(body));
  return expr_node(NodeKind::ExprForLoop, moorage::move(parts));
}

// `'a: loop {}`, `'a: while ...`, `'a: for ...`, `'a: {}`.
Result<Node> expr_parse_labeled(ParseStream& input) {
  Node label(NodeKind::Label);
  MOORAGE_TRY_ASSIGN(Node lifetime, parse_lifetime(input));
  label.children().push_back(moorage::move(lifetime));
  MOORAGE_TRY(input.expect_punct(":", label.children()));
  Vec<Node> parts;
  parts.push_back(moorage::move(label));
  Lookahead lookahead(input);
  if (lookahead.peek_ident(kw::loop)) return expr_parse_loop(input, moorage::move(parts));
  if (lookahead.peek_ident(kw::while_)) return expr_parse_while(input, moorage::move(parts));
  if (lookahead.peek_ident(kw::for_)) return expr_parse_for(input, moorage::move(parts));
  if (lookahead.peek_group(Delimiter::Brace, "`{`")) {
    return expr_parse_block(input, moorage::move(parts));
  }
  return lookahead.error();
}

Result<Node> expr_parse_closure_param(ParseStream& input) {
  Node param(NodeKind::ClosureParam);
  Vec<Node>& children = param.children();
  MOORAGE_TRY(expr_parse_attrs(input, children));
  MOORAGE_TRY_ASSIGN(Node pat, parse_pat_no_top_alt(input));
  children.push_back(moorage::move(pat));
  if (input.peek_punct(":") && !input.peek_punct("::")) {
    children.push_back(input.leaf());
    MOORAGE_TRY_ASSIGN(Node type, parse_type(input));
    children.push_back(moorage::move(type));
  }
  return param;
}

// `for<'a>`? `const`? `static`? `async`? `move`? `|params|` body. Without a
// return type the body is any expression and reaches as far as it can.
Result<Node> expr_parse_closure(ParseStream& input, ExprParseContext ctx) {
  Vec<Node> parts;
  if (input.peek_ident(kw::for_)) {
    MOORAGE_TRY_ASSIGN(Node binder, parse_bound_lifetimes(input));
    parts.push_back(moorage::move(binder));
  }
  input.eat_keyword(kw::const_, parts);
  input.eat_keyword(kw::static_, parts);
  input.eat_keyword(kw::async, parts);
  input.eat_keyword(kw::move, parts);
  if (!input.eat_punct("||", parts)) {
    MOORAGE_TRY(input.expect_punct("|", parts));
    while (!input.peek_punct("|")) {
      MOORAGE_TRY_ASSIGN(Node param, expr_parse_closure_param(input));
      parts.push_back(moorage::move(param));
      if (input.peek_punct("|")) break;
      if (!input.eat_punct(",", parts)) return input.error_expected("`,` or `|`");
    }
    parts.push_back(input.leaf());
  }
  if (input.peek_punct("->")) {
    MOORAGE_TRY_ASSIGN(Node ret, parse_return_type(input));
    parts.push_back(moorage::move(ret));
    MOORAGE_TRY_ASSIGN(Node block, parse_expr_block(input));
    parts.push_back(moorage::move(block));
  } else {
    ctx.allow_let = false;
    ctx.stmt = false;
    MOORAGE_TRY_ASSIGN(Node body, expr_parse_assoc(input, expr_prec_assign, ctx));
    parts.push_back(moorage::move(body));
  }
  return expr_node(NodeKind::ExprClosure, moorage::move(parts));
}

// `return`, `break 'a`, `continue 'a`, `yield`, each with its optional
// label and value.
Result<Node> expr_parse_jump(ParseStream& input, NodeKind kind, ExprParseContext ctx) {
  Vec<Node> parts;
  parts.push_back(input.leaf());
  if ((kind == NodeKind::ExprBreak || kind == NodeKind::ExprContinue) && input.peek_lifetime()) {
    MOORAGE_TRY_ASSIGN(Node label, parse_lifetime(input));
    parts.push_back(moorage::move(label));
  }
  ctx.allow_let = false;
  ctx.stmt = false;
  if (kind != NodeKind::ExprContinue && expr_can_begin(input, ctx)) {
    MOORAGE_TRY_ASSIGN(Node value, expr_parse_assoc(input, expr_prec_assign, ctx));
    parts.push_back(moorage::move(value));
  }
  return expr_node(kind, moorage::move(parts));
}

// `let pat = scrutinee` in a condition; the scrutinee binds tighter than
// `&&`, which chains the next condition.
Result<Node> expr_parse_let(ParseStream& input, ExprParseContext ctx) {
  Vec<Node> parts;
  parts.push_back(input.leaf());
  MOORAGE_TRY_ASSIGN(Node pat, parse_pat(input));
  parts.push_back(moorage::move(pat));
  if (!input.peek_punct("=") || input.peek_punct("==") || input.peek_punct("=>")) {
    return input.error_expected("`=`");
  }
  parts.push_back(input.leaf());
  ctx.allow_let = false;
  ctx.stmt = false;
  MOORAGE_TRY_ASSIGN(Node scrutinee, expr_parse_assoc(input, expr_prec_compare, ctx));
  parts.push_back(moorage::move(scrutinee));
  return expr_node(NodeKind::ExprLet, moorage::move(parts));
}

// A keyword and the block after it: `unsafe {}`, `const {}`, `try {}`,
// `async move? {}`.
Result<Node> expr_parse_keyword_block(ParseStream& input, NodeKind kind) {
  Vec<Node> parts;
  parts.push_back(input.leaf());
  if (kind == NodeKind::ExprAsync) input.eat_keyword(kw::move, parts);
  MOORAGE_TRY_ASSIGN(Node block, parse_expr_block(input));
  parts.push_back(moorage::move(block));
  return expr_node(kind, moorage::move(parts));
}

Node expr_take_leaf(ParseStream& input, NodeKind kind) {
  Node node(kind);
  node.children().push_back(input.leaf());
  return node;
}

// The closure qualifiers from the n-th token on, then the first `|`.
bool expr_peek_closure(const ParseStream& input, std::size_t n) {
  if (input.peek_ident(kw::static_, n)) ++n;
  if (input.peek_ident(kw::async, n)) ++n;
  if (input.peek_ident(kw::move, n)) ++n;
  return input.peek_punct("|", n);
}

// What an identifier opens where an operand starts. `async` and `try` are
// keywords only before what their keyword forms take; anywhere else they
// are 2015 names.
enum class ExprWord {
  Path,
  Lit,
  Infer,
  If,
  Match,
  Loop,
  While,
  For,
  Closure,
  Unsafe,
  Const,
  Async,
  TryBlock,
  Return,
  Break,
  Continue,
  Yield,
  Let,
  None,
};

ExprWord expr_classify_word(const ParseStream& input) {
  const TokenTree& word = *input.peek();
  if (word.is_raw()) return ExprWord::Path;
  static constexpr struct {
    Str text;
    ExprWord form;
  } keywords[] = {
      {kw::true_, ExprWord::Lit},
      {kw::false_, ExprWord::Lit},
      {kw::underscore, ExprWord::Infer},
      {kw::if_, ExprWord::If},
      {kw::match, ExprWord::Match},
      {kw::loop, ExprWord::Loop},
      {kw::while_, ExprWord::While},
      {kw::unsafe, ExprWord::Unsafe},
      {kw::static_, ExprWord::Closure},
      {kw::move, ExprWord::Closure},
      {kw::return_, ExprWord::Return},
      {kw::break_, ExprWord::Break},
      {kw::continue_, ExprWord::Continue},
      {kw::yield, ExprWord::Yield},
      {kw::let, ExprWord::Let},
  };
  for (const auto& keyword : keywords) {
    if (word.is_ident(keyword.text)) return keyword.form;
  }
  if (word.is_ident(kw::for_)) return input.peek_punct("<", 1) ? ExprWord::Closure : ExprWord::For;
  if (word.is_ident(kw::const_)) {
    return input.peek_group(Delimiter::Brace, 1) ? ExprWord::Const : ExprWord::Closure;
  }
  if (word.is_ident(kw::async)) {
    const std::size_t after = input.peek_ident(kw::move, 1) ? 2 : 1;
    if (input.peek_group(Delimiter::Brace, after)) return ExprWord::Async;
    return expr_peek_closure(input, 0) ? ExprWord::Closure : ExprWord::Path;
  }
  if (word.is_ident(kw::try_) && input.peek_group(Delimiter::Brace, 1)) return ExprWord::TryBlock;
  if (!is_keyword(word.text()) || is_path_keyword(word.text())) return ExprWord::Path;
  return ExprWord::None;
}

[[gnu::noinline]] Error expr_let_error(const ParseStream& input) {
  return input.error("expected expression, found `let` statement");
}

[[gnu::noinline]] Error expr_expected_expression(const ParseStream& input) {
  return input.error_expected("expression");
}

// An expression starting with an identifier: a keyword form or a path.
// The forms are told apart first, so that the frame that stays on the
// stack while an operand nests holds no more than the dispatch.
Result<Node> expr_parse_word(ParseStream& input, ExprParseContext ctx) {
  switch (expr_classify_word(input)) {
    case ExprWord::Path:
      return expr_parse_path(input, ctx);
    case ExprWord::Lit:
      return expr_take_leaf(input, NodeKind::ExprLit);
    case ExprWord::Infer:
      return expr_take_leaf(input, NodeKind::ExprInfer);
    case ExprWord::If:
      return expr_parse_if(input);
    case ExprWord::Match:
      return expr_parse_match(input);
    case ExprWord::Loop:
      return expr_parse_loop(input, Vec<Node>());
    case ExprWord::While:
      return expr_parse_while(input, Vec<Node>());
    case ExprWord::For:
      return expr_parse_for(input, Vec<Node>());
    case ExprWord::Closure:
      return expr_parse_closure(input, ctx);
    case ExprWord::Unsafe:
      return expr_parse_keyword_block(input, NodeKind::ExprUnsafe);
    case ExprWord::Const:
      return expr_parse_keyword_block(input, NodeKind::ExprConst);
    case ExprWord::Async:
      return expr_parse_keyword_block(input, NodeKind::ExprAsync);
    case ExprWord::TryBlock:
      return expr_parse_keyword_block(input, NodeKind::ExprTryBlock);
    case ExprWord::Return:
      return expr_parse_jump(input, NodeKind::ExprReturn, ctx);
    case ExprWord::Break:
      return expr_parse_jump(input, NodeKind::ExprBreak, ctx);
    case ExprWord::Continue:
      return expr_parse_jump(input, NodeKind::ExprContinue, ctx);
    case ExprWord::Yield:
      return expr_parse_jump(input, NodeKind::ExprYield, ctx);
    case ExprWord::Let:
      if (!ctx.allow_let) return expr_let_error(input);
      return expr_parse_let(input, ctx);
    case ExprWord::None:
      break;
  }
  return expr_expected_expression(input);
}

Result<Node> expr_parse_primary(ParseStream& input, ExprParseContext ctx) {
  const TokenTree* tree = input.peek();
  if (tree == nullptr) return expr_expected_expression(input);
  if (input.peek_lifetime()) return expr_parse_labeled(input);
  switch (tree->kind()) {
    case TokenTree::Kind::Group:
      switch (tree->delimiter()) {
        case Delimiter::Parenthesis:
          return expr_parse_paren(input);
        case Delimiter::Bracket:
          return expr_parse_array(input);
        case Delimiter::Brace:
          return expr_parse_block(input, Vec<Node>());
        case Delimiter::None:
          break;
      }
      break;
    case TokenTree::Kind::Literal:
      return expr_take_leaf(input, NodeKind::ExprLit);
    case TokenTree::Kind::Ident:
      return expr_parse_word(input, ctx);
    case TokenTree::Kind::Punct:
      if (tree->is_punct('|')) return expr_parse_closure(input, ctx);
      if (tree->is_punct('<') || input.peek_punct("::")) return expr_parse_path(input, ctx);
      break;
    case TokenTree::Kind::TextRun:
      break;
  }
  return expr_expected_expression(input);
}

// The trailers of an operand, and the attributes in front of it. A `let`
// took everything it binds; a block-like expression opening a statement
// only continues with `.` or `?`.
Result<Node> expr_finish_operand(ParseStream& input, Node expr, Vec<Node>& attrs,
                                 ExprParseContext ctx) {
  const bool ends = expr.is(NodeKind::ExprLet) ||
                    (ctx.stmt && expr_is_block_like(expr) && !expr_peek_dot_or_try(input));
  if (!ends) {
    MOORAGE_TRY_ASSIGN(expr, expr_parse_postfix(input, moorage::move(expr)));
  }
  expr_prepend(expr, attrs);
  return expr;
}

// `&`, `&mut`, `&raw const`, `*`, `!` or `-`, and its operand.
Result<Node> expr_parse_prefix(ParseStream& input, Vec<Node> attrs, ExprParseContext ctx) {
  ctx.allow_let = false;
  ctx.stmt = false;
  NodeKind kind = NodeKind::ExprUnary;
  if (input.peek_punct("&")) {
    // `&&x` arrives as two joint `&`: each takes one reference.
    kind = NodeKind::ExprReference;
    attrs.push_back(input.leaf());
    if (input.peek_ident(kw::raw) &&
        (input.peek_ident(kw::const_, 1) || input.peek_ident(kw::mut, 1))) {
      attrs.push_back(input.leaf());
      attrs.push_back(input.leaf());
      kind = NodeKind::ExprRawAddr;
    } else {
      input.eat_keyword(kw::mut, attrs);
    }
  } else {
    attrs.push_back(input.leaf());
  }
  MOORAGE_TRY_ASSIGN(Node value, expr_parse_unary(input, Vec<Node>(), ctx));
  attrs.push_back(moorage::move(value));
  return expr_node(kind, moorage::move(attrs));
}

Result<Node> expr_parse_operand(ParseStream& input, Vec<Node>& attrs, ExprParseContext ctx) {
  MOORAGE_TRY_ASSIGN(Node expr, expr_parse_primary(input, ctx));
  return expr_finish_operand(input, moorage::move(expr), attrs, ctx);
}

// Prefix operators, then an operand with its trailers: one level of
// nesting. Outer attributes belong to the outermost node built here: `#[a]
// x.f()` puts them on the method call, `#[a] -x` on the negation.
Result<Node> expr_parse_unary(ParseStream& input, Vec<Node> attrs, ExprParseContext ctx,
                              bool try_group) {
  MOORAGE_DEPTH_GUARD(input);
  MOORAGE_TRY(expr_parse_attrs(input, attrs));
  if (try_group && input.peek_invisible() != nullptr) {
    return expr_parse_group_operand(input, attrs, ctx);
  }
  if (input.peek_punct("&") || input.peek_punct("*") || input.peek_punct("!") ||
      input.peek_punct("-")) {
    return expr_parse_prefix(input, moorage::move(attrs), ctx);
  }
  return expr_parse_operand(input, attrs, ctx);
}

}  // namespace

Result<Node> parse_expr(ParseStream& input) {
  return expr_parse_assoc(input, expr_prec_assign, ExprParseContext{});
}

Result<Node> parse_expr_no_struct(ParseStream& input) {
  ExprParseContext ctx;
  ctx.allow_struct = false;
  return expr_parse_assoc(input, expr_prec_assign, ctx);
}

Result<Node> parse_expr_statement(ParseStream& input, bool& complete) {
  ExprParseContext ctx;
  ctx.stmt = true;
  MOORAGE_TRY_ASSIGN(Node expr, expr_parse_assoc(input, expr_prec_assign, ctx));
  complete = expr_is_block_like(expr);
  return expr;
}

}  // namespace moorage::syntax

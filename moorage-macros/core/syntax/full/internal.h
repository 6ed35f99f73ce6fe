// What the files of the full grammar share and the tools never call.
//
// The invisible groups the full grammar keeps: a group that holds exactly
// one type, expression or pattern, where one goes, becomes TypeGroup,
// ExprGroup or PatGroup. Anything else in a group is read through, as the
// cursor does by itself.
//
// Trying a group costs a parse of its content, and when that fails, the
// parse that reads through it parses the same tokens again. Groups inside
// groups would multiply the two, so a parse keeps the groups that failed:
// a whole parse (full_grammar().whole, which parse_all calls) and every
// hook of full_grammar() open an InvisibleScope, under which no group is
// tried twice as the same construct.
#pragma once

#include <cstdint>

#include "syntax/cursor.h"
#include "syntax/node.h"

namespace moorage::syntax {

// What an invisible group is tried as.
enum class GroupAs : std::uint8_t { Type, Expr, Pat };

// The content of the invisible group at the cursor, parsed with `parse`,
// when it is exactly one such construct: the group is consumed and the
// result is the parsed group. Otherwise an error, of kind TooDeep to pass
// on, or of kind Input when the group holds something else (or more) and
// the caller should read through it. The attempt counts one level of
// nesting.
Result<Node> parse_invisible(ParseStream& input, ParseFn parse, GroupAs as);

// A type, reading through the invisible group at the cursor rather than
// trying it (which the caller has done).
Result<Node> parse_type_through(ParseStream& input);

// A block that is part of an expression (`if`, `loop`, `unsafe`, ...): the
// expression counts the level of nesting, so the block does not count
// another.
Result<Node> parse_expr_block(ParseStream& input);

struct InvisibleMemo;

// The groups that failed as what they were tried as, for one parse (one
// ParseState), while the outermost scope for that parse lives.
class InvisibleScope {
 public:
  explicit InvisibleScope(const ParseStream& input);
  ~InvisibleScope();
  InvisibleScope(const InvisibleScope&) = delete;
  InvisibleScope& operator=(const InvisibleScope&) = delete;

 private:
  InvisibleMemo* memo_ = nullptr;
};

}  // namespace moorage::syntax

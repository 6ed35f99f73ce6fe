/*
 * Tries an invisible group on a fork, so the caller's stream moves only on success. Failures go
 * into a thread-local chain of memos, keyed by the group's address and the construct tried. With
 * no scope open for the parse, attempts still work but nothing is remembered.
 */
#include "syntax/full/internal.h"

#include <set>
#include <utility>

namespace moorage::syntax {

struct InvisibleMemo {
  const ParseState* state;
  InvisibleMemo* outer;
  std::set<std::pair<const token::TokenTree*, GroupAs>> failed;
};

namespace {

// The memo of the innermost scope; a parse is only ever run by one thread.
thread_local InvisibleMemo* invisible_current = nullptr;

// Looks only at the innermost memo: a scope opened for another parse hides the outer ones until it
// ends.
InvisibleMemo* invisible_memo_for(const ParseStream& input) {
  InvisibleMemo* memo = invisible_current;
  return memo != nullptr && memo->state == &input.state() ? memo : nullptr;
}

}  // namespace

InvisibleScope::InvisibleScope(const ParseStream& input) {
  // A nested scope for the same parse leaves memo_ null, so its destructor does not free the memo
  // still in use.
  if (invisible_memo_for(input) != nullptr) return;
  memo_ = new InvisibleMemo{&input.state(), invisible_current, {}};
  invisible_current = memo_;
}

InvisibleScope::~InvisibleScope() {
  if (memo_ == nullptr) return;
  invisible_current = memo_->outer;
  delete memo_;
}

Result<Node> parse_invisible(ParseStream& input, ParseFn parse, GroupAs as) {
  const token::TokenTree* group = input.peek_invisible();
  check(group != nullptr, "parse_invisible where no invisible group starts");
  InvisibleMemo* memo = invisible_memo_for(input);
  const std::pair<const token::TokenTree*, GroupAs> key(group, as);
  // The message is never shown: the caller reads through the group.
  if (memo != nullptr && memo->failed.count(key) != 0) return Error::at(group->span_open(), "");
  MOORAGE_DEPTH_GUARD(input);
  ParseStream fork = input.fork();
  ParseStream inner = fork.enter_invisible();
  Result<Node> content = parse(inner);
  if (content.ok() && inner.empty()) {
    input.advance_to(fork);
    Vec<Node> children;
    children.push_back(*moorage::move(content));
    return Node::group(*group, moorage::move(children));
  }
  if (!content.ok() && content.error().kind() == Error::Kind::TooDeep) {
    return moorage::move(content).error();
  }
  // Also reached when the content parsed but tokens remain, as with `A B` tried as a type.
  if (memo != nullptr) memo->failed.insert(key);
  return Error::at(group->span_open(), "");
}

}  // namespace moorage::syntax

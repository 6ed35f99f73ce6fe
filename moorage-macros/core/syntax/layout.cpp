// The layout checker: every parsed node against the layout its kind
// documents in node_kinds.def. Debug and sanitizer builds run it on every
// parse (MOORAGE_CHECK_LAYOUT), so that the parser and the views, which
// read children by position, cannot drift apart silently. It is tools
// code: the standard library is at hand here.
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "syntax/node.h"

namespace moorage::syntax {

namespace {

// A parsed layout is a tree of these, each node owning its parts. `kind` decides which of the
// other fields mean something; the rest keep their defaults and are not read by the matcher.
struct LayoutPattern {
  enum Kind { Seq, Alt, Repeat, Keyword, Kind_, Class, Leaf, ParsedGroup } kind = Seq;
  std::vector<std::unique_ptr<LayoutPattern>> parts;  // Seq, Alt; Repeat and ParsedGroup: one
  std::size_t min = 0, max = 1;                       // Repeat
  std::string text;                                   // Keyword (one leaf each char or word)
  NodeKind node_kind = NodeKind::Token;               // Kind_
  NodeClass node_class = NodeClass::None;             // Class
  enum LeafKind { AnyTree, Ident, Literal, Punct, UnparsedGroup } leaf = AnyTree;
  bool any_delimiter = true;
  token::Delimiter delimiter = token::Delimiter::None;  // ParsedGroup
};

using PatternPtr = std::unique_ptr<LayoutPattern>;

// For errors in the layout text itself, as against a node that fails to match it. Callers rely on
// it not returning: the kind search in atom() has no other way out for an unknown name.
[[noreturn]] void layout_bad(const char* what) {
  fault(what);
}

// A recursive descent over one layout, sharing `pos_`: alternatives() calls sequence(), which
// calls atom(), which goes back to alternatives() inside parentheses and group braces. A suffix
// binds tightest and `|` loosest, so `a b* | c` is an Alt of Seq(a, Repeat(b)) and Seq(c).
class LayoutParser {
 public:
  explicit LayoutParser(Str text) : text_(text.data(), text.size()) {}

  PatternPtr parse() {
    PatternPtr alt = alternatives();
    skip();
    // sequence() also stops at `)` and `}`, so a closer without an opener ends up here as text
    // left over.
    if (pos_ != text_.size()) layout_bad("a layout in node_kinds.def does not parse");
    return alt;
  }

 private:
  void skip() {
    while (pos_ < text_.size() && text_[pos_] == ' ')
      ++pos_;
  }
  bool at(char c) {
    skip();
    return pos_ < text_.size() && text_[pos_] == c;
  }

  // The result is an Alt even for a single branch. A branch may be empty: its Seq has no parts and
  // matches without taking a child.
  PatternPtr alternatives() {
    auto alt = std::make_unique<LayoutPattern>();
    alt->kind = LayoutPattern::Alt;
    alt->parts.push_back(sequence());
    while (at('|')) {
      ++pos_;
      alt->parts.push_back(sequence());
    }
    return alt;
  }

  PatternPtr sequence() {
    auto seq = std::make_unique<LayoutPattern>();
    seq->kind = LayoutPattern::Seq;
    for (;;) {
      skip();
      // The character that ends a sequence stays unread, because alternatives() and atom() each
      // test for it themselves.
      if (pos_ == text_.size() || at('|') || at(')') || at('}')) return seq;
      PatternPtr item = atom();
      skip();
      // One suffix at most, applying to the atom just read; repeating several parts takes
      // parentheses. `?` gives 0 to 1, `*` gives 0 and up, `+` gives 1 and up, where the cast of
      // -1 is the largest size_t and so no limit in practice.
      if (pos_ < text_.size() && (text_[pos_] == '?' || text_[pos_] == '*' || text_[pos_] == '+')) {
        auto repeat = std::make_unique<LayoutPattern>();
        repeat->kind = LayoutPattern::Repeat;
        repeat->min = text_[pos_] == '+' ? 1 : 0;
        repeat->max = text_[pos_] == '?' ? 1 : static_cast<std::size_t>(-1);
        repeat->parts.push_back(std::move(item));
        item = std::move(repeat);
        ++pos_;
      }
      seq->parts.push_back(std::move(item));
    }
  }

  std::string word() {
    skip();
    const std::size_t start = pos_;
    // The cast matters: isalnum is undefined for a negative char.
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
      ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }

  PatternPtr atom() {
    auto node = std::make_unique<LayoutPattern>();
    if (at('(')) {
      ++pos_;
      PatternPtr inner = alternatives();
      if (!at(')')) layout_bad("unbalanced parentheses in a layout");
      ++pos_;
      return inner;
    }
    // Text between backticks is taken as it stands, so characters such as `|` or `(` can be
    // matched as punctuation without being read as layout syntax.
    if (at('`')) {
      ++pos_;
      const std::size_t end = text_.find('`', pos_);
      if (end == std::string::npos) layout_bad("an unterminated keyword in a layout");
      node->kind = LayoutPattern::Keyword;
      node->text = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
      return node;
    }
    const std::string name = word();
    if (name.empty()) layout_bad("an unexpected character in a layout");
    // Case tells the two groups apart: `group` is a leaf holding an unparsed group tree, `Group`
    // below is a parsed group whose content has a pattern of its own.
    if (name == "ident" || name == "literal" || name == "punct" || name == "group" ||
        name == "tree") {
      node->kind = LayoutPattern::Leaf;
      node->leaf = name == "ident"     ? LayoutPattern::Ident
                   : name == "literal" ? LayoutPattern::Literal
                   : name == "punct"   ? LayoutPattern::Punct
                   : name == "group"   ? LayoutPattern::UnparsedGroup
                                       : LayoutPattern::AnyTree;
      return node;
    }
    if (name == "Group") {
      node->kind = LayoutPattern::ParsedGroup;
      if (at('(')) {
        ++pos_;
        const std::string d = word();
        node->any_delimiter = false;
        node->delimiter = d == "paren"     ? token::Delimiter::Parenthesis
                          : d == "brace"   ? token::Delimiter::Brace
                          : d == "bracket" ? token::Delimiter::Bracket
                                           : token::Delimiter::None;
        if (!at(')')) layout_bad("a bad group delimiter in a layout");
        ++pos_;
      }
      if (!at('{')) layout_bad("a group without its content in a layout");
      ++pos_;
      node->parts.push_back(alternatives());
      if (!at('}')) layout_bad("an unclosed group in a layout");
      ++pos_;
      return node;
    }
    static const struct {
      const char* name;
      NodeClass cls;
    } classes[] = {{"Type", NodeClass::Type}, {"Expr", NodeClass::Expr},
                   {"Pat", NodeClass::Pat},   {"Stmt", NodeClass::Stmt},
                   {"Item", NodeClass::Item}, {"Param", NodeClass::Param}};
    // Class names are tried before kind names, so a kind spelled like one of these could not be
    // named in a layout.
    for (const auto& c : classes) {
      if (name == c.name) {
        node->kind = LayoutPattern::Class;
        node->node_class = c.cls;
        return node;
      }
    }
    node->kind = LayoutPattern::Kind_;
    // Walks the enum from 0 and stops at Verbatim, which therefore has to stay the last kind: one
    // listed after it would not be found. The name is compared before the stop, so Verbatim itself
    // can be named.
    for (std::size_t k = 0;; ++k) {
      const auto kind = static_cast<NodeKind>(k);
      const Str kname = kind_name(kind);
      if (std::string(kname.data(), kname.size()) == name) {
        node->node_kind = kind;
        return node;
      }
      if (kind == NodeKind::Verbatim) layout_bad("a layout names an unknown kind");
    }
  }

  std::string text_;
  std::size_t pos_ = 0;
};

// A backtracking matcher. Each match function hands the index after what it matched to the
// continuation `k`, which tells whether the rest fits; when `k` says no, the pattern tries its
// next way to match.
class LayoutChecker {
 public:
  void check_tree(const Node& node) {
    if (node.is_leaf()) return;
    // A parsed group has no check of its own here, since the parent's ParsedGroup pattern covers
    // its content. The walk still goes into it to check the constructs inside.
    if (!node.is_group()) {
      const LayoutPattern& pattern = pattern_for(node.kind());
      const Vec<Node>& c = node.children();
      // Asking for the end of the list makes surplus children a mismatch too.
      bool matched = match(pattern, c, 0, [&](std::size_t end) { return end == c.size(); });
      if (!matched) fault("a parsed node breaks the layout its kind documents");
    }
    for (const Node& child : node.children())
      check_tree(child);
  }

 private:
  using Cont = std::function<bool(std::size_t)>;

  // Parses a layout the first time its kind is met. The reference stays good when a later kind
  // resizes `patterns_`, because that moves the pointers and not the patterns.
  const LayoutPattern& pattern_for(NodeKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    if (patterns_.size() <= index) patterns_.resize(index + 1);
    if (!patterns_[index]) patterns_[index] = LayoutParser(kind_layout(kind)).parse();
    return *patterns_[index];
  }

  bool match(const LayoutPattern& p, const Vec<Node>& c, std::size_t at, const Cont& k) {
    switch (p.kind) {
      case LayoutPattern::Alt:
        // For `(a | a b) c` over a, b, c, the first branch calls k(1), where c does not fit b; the
        // second calls k(2) and succeeds.
        for (const auto& part : p.parts) {
          if (match(*part, c, at, k)) return true;
        }
        return false;
      case LayoutPattern::Seq:
        return match_seq(p, 0, c, at, k);
      case LayoutPattern::Repeat:
        return match_repeat(p, c, at, k);
      case LayoutPattern::Keyword: {
        // A word is one identifier leaf; punctuation is a leaf per character.
        const bool word = std::isalpha(static_cast<unsigned char>(p.text[0])) || p.text[0] == '_';
        if (word) {
          if (at < c.size() && c[at].is_ident(Str(p.text.data(), p.text.size()))) return k(at + 1);
          return false;
        }
        // A keyword such as `->` takes two leaves, `-` and `>`, and goes on at `at + 2`.
        for (std::size_t i = 0; i < p.text.size(); ++i) {
          if (at + i >= c.size() || !c[at + i].is_punct(p.text[i])) return false;
        }
        return k(at + p.text.size());
      }
      case LayoutPattern::Kind_:
        return at < c.size() && c[at].is(p.node_kind) && k(at + 1);
      case LayoutPattern::Class:
        return at < c.size() && kind_class(c[at].kind()) == p.node_class && k(at + 1);
      case LayoutPattern::Leaf: {
        if (at >= c.size() || !c[at].is_leaf()) return false;
        const token::TokenTree& tree = c[at].token();
        bool ok = true;
        switch (p.leaf) {
          case LayoutPattern::AnyTree:
            break;
          case LayoutPattern::Ident:
            ok = tree.is_ident();
            break;
          case LayoutPattern::Literal:
            ok = tree.is_literal();
            break;
          case LayoutPattern::Punct:
            ok = tree.is_punct();
            break;
          case LayoutPattern::UnparsedGroup:
            ok = tree.is_group();
            break;
        }
        return ok && k(at + 1);
      }
      case LayoutPattern::ParsedGroup: {
        if (at >= c.size() || !c[at].is_group()) return false;
        const Node& group = c[at];
        if (!p.any_delimiter && group.token().delimiter() != p.delimiter) return false;
        const Vec<Node>& inner = group.children();
        // The content is matched to its own end before `k` runs on the outer list. However it
        // matches, the group takes one child, so there is nothing to backtrack into.
        if (!match(*p.parts[0], inner, 0, [&](std::size_t end) { return end == inner.size(); })) {
          return false;
        }
        return k(at + 1);
      }
    }
    return false;
  }

  bool match_seq(const LayoutPattern& p, std::size_t i, const Vec<Node>& c, std::size_t at,
                 const Cont& k) {
    if (i == p.parts.size()) return k(at);
    // The remaining parts become the continuation of part i. Capturing by reference works because
    // the continuation is called only while this frame is alive.
    return match(*p.parts[i], c, at,
                 [&](std::size_t next) { return match_seq(p, i + 1, c, next, k); });
  }

  bool match_repeat(const LayoutPattern& p, const Vec<Node>& c, std::size_t at, const Cont& k) {
    // The positions that one repetition or more reaches, found breadth
    // first rather than by a recursion per repetition, which long lists (a
    // table of thousands of elements) would take past the stack. A
    // repetition must move on to repeat again.
    std::vector<bool> reached(c.size() + 1, false);
    std::vector<std::size_t> frontier{at};
    for (std::size_t count = 0; count < p.max && !frontier.empty(); ++count) {
      std::vector<std::size_t> next;
      for (const std::size_t from : frontier) {
        match(*p.parts[0], c, from, [&](std::size_t end) {
          // Dropping ends that do not move on keeps a part that can match nothing from looping,
          // and `reached` lets each position enter the frontier once.
          if (end > from && !reached[end]) {
            reached[end] = true;
            next.push_back(end);
          }
          // Refusing every end makes match() try all its other ways, so this collects each
          // position reachable from `from`. The result of match() is of no use here.
          return false;
        });
      }
      frontier = std::move(next);
    }
    // Greedy first: the farthest end, then nearer ones.
    for (std::size_t end = c.size(); end > at; --end) {
      if (reached[end] && k(end)) return true;
    }
    return p.min == 0 && k(at);
  }

  std::vector<PatternPtr> patterns_;
};

}  // namespace

// A new checker for each call, so parsed patterns are shared within one tree and not between
// calls.
void check_layout(const Node& node) {
  LayoutChecker().check_tree(node);
}

}  // namespace moorage::syntax

#include "fuzz/support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include "lib/entry.h"
#include "token/error.h"
#include "token/keywords.h"
#include "token/lexer.h"
#include "token/text.h"
#include "token/wire.h"
#include "tools/compiler.h"

namespace moorage::fuzz {

using token::Delimiter;
using token::SourceMap;
using token::Spacing;
using token::TokenStream;
using token::TokenTree;

namespace {

// The request's tags and the version, spelled out again rather than taken
// from token/wire.h: this file stands for the bridge's encoder, which has
// its own copy.
constexpr std::uint8_t kVersion = 2;
enum : std::uint8_t {
  kEnd = 0,
  kGroup = 1,
  kIdent = 2,
  kPunctAlone = 3,
  kPunctJoint = 4,
  kLiteral = 5,
};

// The bridge's `is_punct_char`.
bool bridge_punct(std::uint8_t ch) {
  constexpr std::string_view chars = "=<>!~+-*/%^&|@.,;:#$?'";
  return ch != 0 && chars.find(static_cast<char>(ch)) != std::string_view::npos;
}

// A span id with the top bit set names the same span resolved at the mixed
// site; it is valid when the id without that bit is.
constexpr std::uint32_t kMixedSite = 0x8000'0000u;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool at_end() const { return pos_ == size_; }

  bool u8(std::uint8_t& out) {
    if (size_ - pos_ < 1) return false;
    out = data_[pos_++];
    return true;
  }
  bool u32(std::uint32_t& out) {
    if (size_ - pos_ < 4) return false;
    // Put together byte by byte, least significant first, so neither the host's byte order nor
    // alignment matters: 02 01 00 00 reads as 258.
    out = static_cast<std::uint32_t>(data_[pos_]) |
          static_cast<std::uint32_t>(data_[pos_ + 1]) << 8 |
          static_cast<std::uint32_t>(data_[pos_ + 2]) << 16 |
          static_cast<std::uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool text(std::string_view& out) {
    std::uint32_t len = 0;
    // The length is read before the bytes are checked, so after a short text the position stands
    // behind the length prefix, and that is the offset a report shows.
    if (!u32(len) || size_ - pos_ < len) return false;
    // A view into the buffer, not a copy.
    out = std::string_view(reinterpret_cast<const char*>(data_ + pos_), len);
    pos_ += len;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Least significant byte first, the order Bytes::u32 reads back.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_text(std::vector<std::uint8_t>& out, Str text) {
  // The length counts bytes, not characters.
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// The one tree `text` lexes to, or nullptr; `keep` holds it.
const TokenTree* lex_one(std::string_view text, TokenStream& keep) {
  SourceMap spans;
  auto lexed = token::lex(to_str(text), spans);
  // Two trees, as in `a b`, are refused just as an error is; callers take nullptr to mean that the
  // text is not a single token.
  if (!lexed || lexed->size() != 1) return nullptr;
  keep = *lexed;
  // Points into `keep`, so it holds until the caller changes or drops that stream.
  return &keep.front();
}

// Shortcut for valid_ident: a name of this form is settled without running the lexer. Keywords
// pass too, since to a token stream they are identifiers.
bool plain_ascii_name(std::string_view name) {
  if (name.empty()) return false;
  const char first = name.front();
  if (!(first == '_' || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) {
    return false;
  }
  for (const char c : name) {
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

const char* kind_name(const TokenTree& tree) {
  switch (tree.kind()) {
    case TokenTree::Kind::Group:
      return "group";
    case TokenTree::Kind::Ident:
      return "identifier";
    case TokenTree::Kind::Punct:
      return "punctuation";
    case TokenTree::Kind::Literal:
      return "literal";
    case TokenTree::Kind::TextRun:
      return "text run";
  }
  // Reached if the kind holds none of the listed values; the switch has no default, so a compiler
  // can warn when a new kind is not handled.
  return "?";
}

std::string describe(const TokenTree& tree) {
  std::string out = kind_name(tree);
  out += " `";
  std::string text = text_of(tree);
  // Cut at 120 bytes to keep a report readable when the tree is a large group.
  if (text.size() > 120) text = text.substr(0, 120) + "...";
  out += text;
  out += "`";
  // A text run is placed when its text is lexed, so no span is printed for it.
  if (!tree.is_text_run()) out += " span " + std::to_string(tree.span());
  if (tree.is_punct()) out += tree.spacing() == Spacing::Joint ? " joint" : " alone";
  // The origin is the input tree's index plus one, which leaves 0 for trees made in the core:
  // origin 4 is printed as input tree 3.
  if (tree.origin() != 0) out += " (input tree " + std::to_string(tree.origin() - 1) + ")";
  return out;
}

// Everything about two trees, delimiter spans and origins included.
bool identical(const TokenTree& a, const TokenTree& b) {
  // Stricter than compare_streams, which lets some spacing differ. REUSE sends nothing but a
  // number, so a difference of any kind between the tree and the input it names would be lost on
  // the way.
  if (a.kind() != b.kind() || a.span() != b.span() || a.origin() != b.origin()) return false;
  switch (a.kind()) {
    case TokenTree::Kind::Group: {
      if (a.delimiter() != b.delimiter() || a.span_open() != b.span_open() ||
          a.span_close() != b.span_close() || a.stream().size() != b.stream().size()) {
        return false;
      }
      for (std::size_t i = 0; i < a.stream().size(); ++i) {
        if (!identical(a.stream()[i], b.stream()[i])) return false;
      }
      return true;
    }
    case TokenTree::Kind::Punct:
      return a.punct_char() == b.punct_char() && a.spacing() == b.spacing();
    case TokenTree::Kind::Ident:
    case TokenTree::Kind::Literal:
    case TokenTree::Kind::TextRun:
      return a.text() == b.text();
  }
  return false;
}

std::string check_stream(const TokenStream& made, const std::vector<TokenTree>& inputs,
                         std::uint32_t spans, const std::string& where) {
  for (std::size_t i = 0; i < made.size(); ++i) {
    const TokenTree& tree = made[i];
    const std::string at = where + " tree " + std::to_string(i) + ": ";
    if (tree.origin() != 0) {
      const std::uint32_t index = tree.origin() - 1;
      if (index >= inputs.size()) {
        return at + describe(tree) + " claims an input tree beyond the request's " +
               std::to_string(inputs.size());
      }
      if (!identical(tree, inputs[index])) {
        return at + "a tree that claims to be input tree " + std::to_string(index) +
               " differs from it, so REUSE would drop the change: made " + describe(tree) +
               ", input " + describe(inputs[index]);
      }
      continue;
    }
    if (tree.is_text_run()) {
      SourceMap run_spans;
      auto lexed = token::lex(tree.text(), run_spans);
      if (!lexed) {
        return at + "a text run that does not lex on its own (" +
               std::string(to_view(lexed.error().text())) + "): `" +
               std::string(to_view(tree.text())) + "`";
      }
      continue;
    }
    if ((tree.span() & ~kMixedSite) >= spans) {
      return at + describe(tree) + " names a span the request did not define (it has " +
             std::to_string(spans) + ")";
    }
    switch (tree.kind()) {
      case TokenTree::Kind::Group: {
        std::string inner =
            check_stream(tree.stream(), inputs, spans, where + " tree " + std::to_string(i) + " >");
        if (!inner.empty()) return inner;
        break;
      }
      case TokenTree::Kind::Ident:
        if (!valid_ident(to_view(tree.text()))) return at + "a bad identifier: " + describe(tree);
        break;
      case TokenTree::Kind::Literal:
        if (!valid_literal(to_view(tree.text()))) return at + "a bad literal: " + describe(tree);
        break;
      case TokenTree::Kind::Punct:
        if (!bridge_punct(static_cast<std::uint8_t>(tree.punct_char()))) {
          return at + "a character the compiler takes for no punctuation: " + describe(tree);
        }
        break;
      case TokenTree::Kind::TextRun:
        break;
    }
  }
  return {};
}

// Looks for three neighbouring trees, `compile_error`, `!` and a group whose first tree is a
// literal with the core's message prefix, at any depth among trees made in the core.
bool internal_error_in(const TokenStream& stream) {
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const TokenTree& tree = stream[i];
    // Input trees are passed over, contents included: source text that happens to spell out such a
    // message is no error of the core.
    if (tree.origin() != 0) continue;
    if (tree.is_group() && internal_error_in(tree.stream())) return true;
    if (!tree.is_ident("compile_error") || i + 2 >= stream.size()) continue;
    const TokenTree& bang = stream[i + 1];
    const TokenTree& body = stream[i + 2];
    if (!bang.is_punct('!') || !body.is_group() || body.stream().empty()) continue;
    const TokenTree& message = body.stream().front();
    // The origin is asked again because a group made in the core can hold a literal from the
    // input. A literal's text is its spelling in source, hence the escaped quote at the start of
    // the prefix.
    if (message.origin() == 0 && message.is_literal() &&
        message.text().starts_with("\"internal error in moorage: ")) {
      return true;
    }
  }
  return false;
}

std::string hex_dump(const std::uint8_t* data, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // At most 512 bytes are shown, which makes 16 rows of 32; a longer buffer ends with its full
  // size.
  const std::size_t shown = size < 512 ? size : 512;
  for (std::size_t i = 0; i < shown; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
    out += i % 32 == 31 ? '\n' : ' ';
  }
  if (shown < size) out += "... (" + std::to_string(size) + " bytes)";
  return out;
}

std::string request_text(const std::vector<std::uint8_t>& request) {
  // Uses the core's own decoder, so the report shows the request as the core understood it, or the
  // reason it was refused.
  auto streams = token::wire::decode_request(request.data(), request.size());
  if (!streams) {
    return "(a request the core refuses: " + std::string(to_view(streams.error().text())) + ")\n";
  }
  std::string out;
  for (std::size_t i = 0; i < streams->size(); ++i) {
    out += "  stream " + std::to_string(i) + ": " + text_of((*streams)[i]) + "\n";
  }
  return out;
}

// A group whose content is a path ending in `name`, optionally followed by
// one delimited group: the attribute's arguments.
bool attribute_named(const TokenStream& content, std::string_view name, TokenStream& args) {
  // `j` stands on the identifier of the current path segment. For `moorage::moorage(x)` the
  // content is five trees; `j` goes from 0 to 3, the name matches, and the group at 4 gives `x`.
  // `args` is written only when the result is true.
  std::size_t j = 0;
  // `::` arrives as two colons, the first one joint; two colons with a gap between them are no
  // path separator.
  const auto path_sep = [&](std::size_t at) {
    return at + 1 < content.size() && content[at].is_punct(':') &&
           content[at].spacing() == Spacing::Joint && content[at + 1].is_punct(':');
  };
  if (path_sep(0)) j = 2;
  if (j >= content.size() || !content[j].is_ident()) return false;
  // A step is three trees: two colons and the next identifier. The bound is tested before the
  // third of them is read.
  while (path_sep(j + 1) && j + 3 < content.size() && content[j + 3].is_ident())
    j += 3;
  if (to_view(content[j].text()) != name) return false;
  ++j;
  if (j == content.size()) {
    args = TokenStream{};
    return true;
  }
  // The group must be the last tree, and an invisible group does not count as arguments, since it
  // stands for a macro fragment and not for written delimiters.
  if (j + 1 == content.size() && content[j].is_group() &&
      content[j].delimiter() != Delimiter::None) {
    args = content[j].stream();
    return true;
  }
  return false;
}

// Off by default, so a violation aborts the process, which is what a fuzzing engine takes for a
// crash. A plain global without locking: set it before any checks run on other threads.
bool fuzz_throw_on_violation = false;

}  // namespace

std::string text_of(const TokenStream& stream) {
  const String text = token::to_text(stream);
  // Copied, because the core's string ends with this function.
  return std::string(to_view(text.view()));
}

std::string text_of(const TokenTree& tree) {
  const String text = token::to_text(tree);
  return std::string(to_view(text.view()));
}

void throw_on_violation(bool enabled) {
  fuzz_throw_on_violation = enabled;
}

// Callers rely on this not returning: decode_response uses the lexed table right after a check
// whose failure branch ends here.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "\n==moorage-fuzz== oracle violated: %s\n", what.c_str());
  std::fflush(stderr);
  if (fuzz_throw_on_violation) throw Violation{what};
  std::abort();
}

// Decodes every character instead of checking byte patterns alone, so that overlong forms,
// surrogates and values above U+10FFFF are refused too.
bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    char32_t cp = 0, min = 0;
    if (b < 0x80) {
      ++i;
      continue;
    }
    if ((b & 0xE0) == 0xC0) {
      len = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, cp = b & 0x07, min = 0x10000;
    } else {
      // Reached by a continuation byte without a leading byte and by F8 to FF, which start no
      // character.
      return false;
    }
    // Checked before the loop below reads the continuation bytes, so a sequence cut off at the end
    // is refused without reading past it.
    if (text.size() - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    // `min` is the smallest value that needs this length. C0 AF decodes to 0x2F, which is below
    // 0x80 and would have fitted in one byte, so it is refused as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

bool valid_ident(std::string_view text) {
  const bool raw = text.substr(0, 2) == "r#";
  const std::string_view name = raw ? text.substr(2) : text;
  if (plain_ascii_name(name)) {
    return !raw || token::can_be_raw(to_str(name));
  }
  // The bridge hands anything else to the compiler's lexer and wants one
  // identifier back; the core's lexer stands in for it. Stricter than the
  // bridge in one way: the identifier must be the whole text, with nothing
  // the lexer skips around it.
  if (!valid_utf8(text)) return false;
  // The core's lexer takes any non-ASCII character but whitespace into an
  // identifier, where the compiler wants XID characters. One of those it
  // takes lexes differently by where it stands: U+FEFF, a byte order mark
  // at the start of a text and part of the identifier anywhere else. The
  // compiler refuses it everywhere, so an identifier that holds one is none
  // (`r#\u{FEFF}a` would otherwise pass, and `\u{FEFF}aSuffix` made from it
  // would not).
  if (text.find("\xEF\xBB\xBF") != std::string_view::npos) return false;
  TokenStream keep;
  const TokenTree* tree = lex_one(text, keep);
  return tree != nullptr && tree->is_ident() && to_view(tree->text()) == text;
}

bool valid_literal(std::string_view text) {
  if (!valid_utf8(text)) return false;
  // The sign is taken off before lexing, because a negative literal can exist as a token while
  // source text spells it as punctuation and a number. A digit must follow the sign, which rules
  // out `-"a"` and `- 1`.
  const bool negative = text.substr(0, 1) == "-";
  const std::string_view body = negative ? text.substr(1) : text;
  if (negative && (body.empty() || body[0] < '0' || body[0] > '9')) return false;
  TokenStream keep;
  const TokenTree* tree = lex_one(body, keep);
  // Comparing with the whole text refuses anything the lexer skipped around the literal, such as a
  // space or a comment.
  return tree != nullptr && tree->is_literal() && to_view(tree->text()) == body;
}

std::vector<std::uint8_t> encode_request(const std::vector<TokenStream>& streams) {
  std::vector<std::uint8_t> out;
  out.push_back(kVersion);
  // The count is a single byte.
  out.push_back(static_cast<std::uint8_t>(streams.size() < 255 ? streams.size() : 255));
  // Breadth first, as the bridge writes it: the input streams, then the
  // content of each group in the order the groups were written.
  std::deque<const TokenStream*> queue;
  // The queue holds pointers into `streams` and its groups, which stay unchanged during the walk.
  for (const TokenStream& stream : streams)
    queue.push_back(&stream);
  while (!queue.empty()) {
    const TokenStream& stream = *queue.front();
    queue.pop_front();
    for (const TokenTree& tree : stream) {
      switch (tree.kind()) {
        case TokenTree::Kind::Group:
          out.push_back(kGroup);
          out.push_back(static_cast<std::uint8_t>(tree.delimiter()));
          // Only the delimiter is written here; the content follows after the streams already
          // queued. `a (b) c` becomes identifier, group, identifier, END, then identifier, END.
          queue.push_back(&tree.stream());
          break;
        case TokenTree::Kind::Ident:
          out.push_back(kIdent);
          put_text(out, tree.text());
          break;
        case TokenTree::Kind::Punct:
          out.push_back(tree.spacing() == Spacing::Joint ? kPunctJoint : kPunctAlone);
          out.push_back(static_cast<std::uint8_t>(tree.punct_char()));
          break;
        case TokenTree::Kind::Literal:
          out.push_back(kLiteral);
          put_text(out, tree.text());
          break;
        case TokenTree::Kind::TextRun:
          // The compiler hands over no text runs: what it lexed from one
          // came back as trees.
          fail("a text run in a request");
      }
    }
    // An empty group gets its END as well, so the number of ENDs is the number of streams plus the
    // number of groups, which is what scan_request counts down.
    out.push_back(kEnd);
  }
  return out;
}

RequestShape scan_request(const std::uint8_t* data, std::size_t size) {
  RequestShape shape;
  Bytes in(data, size);
  std::uint8_t version = 0, count = 0;
  if (!in.u8(version) || version != kVersion || !in.u8(count)) return RequestShape{};
  bool plausible = true;
  std::uint32_t trees = 0, spans = 1;
  // Every group adds one stream, its content, after the ones already due.
  std::size_t due = count;
  for (std::size_t s = 0; s < due; ++s) {
    for (;;) {
      std::uint8_t tag = 0;
      if (!in.u8(tag)) return RequestShape{};
      if (tag == kEnd) break;
      std::uint8_t byte = 0;
      std::string_view text;
      switch (tag) {
        case kGroup:
          if (!in.u8(byte)) return RequestShape{};
          plausible = plausible && byte <= 3;
          ++due;
          ++trees, spans += 3;
          break;
        case kIdent:
        case kLiteral:
          if (!in.text(text)) return RequestShape{};
          plausible = plausible && (tag == kIdent ? valid_ident(text) : valid_literal(text));
          ++trees, ++spans;
          break;
        case kPunctAlone:
        case kPunctJoint:
          if (!in.u8(byte)) return RequestShape{};
          plausible = plausible && bridge_punct(byte);
          ++trees, ++spans;
          break;
        default:
          return RequestShape{};
      }
    }
  }
  if (!in.at_end()) return RequestShape{};
  shape.streams = count;
  shape.trees = trees;
  shape.spans = spans;
  shape.plausible = plausible;
  return shape;
}

std::string check_text_table(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  std::uint8_t version = 0;
  std::uint32_t texts = 0;
  std::string_view table;
  if (!in.u8(version) || version != kVersion) return "an answer that is no wire format 2";
  if (!in.u32(texts) || !in.text(table)) return "a truncated text table";
  if (texts == 0) return table.empty() ? std::string() : "a text table without runs";
  if (!valid_utf8(table)) return "the text table is not UTF-8";
  SourceMap spans;
  auto lexed = token::lex(to_str(table), spans);
  if (!lexed) {
    return "a text table that does not lex (" + std::string(to_view(lexed.error().text())) +
           "): `" + std::string(table) + "`";
  }
  for (const TokenTree& run : *lexed) {
    if (!run.is_group(Delimiter::Bracket)) {
      return "the text table holds " + describe(run) + " outside a run's brackets: `" +
             std::string(table) + "`";
    }
  }
  if (lexed->size() != texts) {
    return "the text table lexes to " + std::to_string(lexed->size()) + " runs, not " +
           std::to_string(texts) + ": `" + std::string(table) + "`";
  }
  return {};
}

// Lists the trees in the order encode_request writes them, so an index here is the number a REUSE
// record uses. `a (b) c` gives a, the group, c and then b, which is number 3.
std::vector<TokenTree> input_trees(const Vec<TokenStream>& streams) {
  std::vector<TokenTree> out;
  std::deque<const TokenStream*> queue;
  for (const TokenStream& stream : streams)
    queue.push_back(&stream);
  while (!queue.empty()) {
    const TokenStream& stream = *queue.front();
    queue.pop_front();
    for (const TokenTree& tree : stream) {
      out.push_back(tree);
      if (tree.is_group()) queue.push_back(&tree.stream());
    }
  }
  return out;
}

std::string check_output(const TokenStream& made, const std::vector<TokenTree>& inputs,
                         std::uint32_t spans) {
  return check_stream(made, inputs, spans, "output");
}

bool has_internal_error(const TokenStream& stream) {
  return internal_error_in(stream);
}

// Rebuilds the stream at all depths, so a fragment inside a group or inside another fragment is
// turned into an invisible group as well.
TokenStream with_fragments(const TokenStream& stream, const SourceMap& spans) {
  TokenStream out;
  out.reserve(stream.size());
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const TokenTree& tree = stream[i];
    if (tree.is_punct('$') && i + 1 < stream.size() &&
        stream[i + 1].is_group(Delimiter::Parenthesis)) {
      const TokenTree& group = stream[i + 1];
      const token::SourceRange* dollar = spans.find(tree.span());
      const token::SourceRange* paren = spans.find(group.span_open());
      // The parenthesis must start exactly where the dollar sign ends: `$(a)` is a fragment, `$
      // (a)` stays as written. Without a position for both, the trees are left alone.
      if (dollar != nullptr && paren != nullptr && dollar->end.line == paren->start.line &&
          dollar->end.column == paren->start.column) {
        out.push_back(TokenTree::group(Delimiter::None, with_fragments(group.stream(), spans),
                                       group.span(), group.span_open(), group.span_close()));
        // Skips the parenthesised group, which has just been used; the loop's own step skips the
        // dollar sign.
        ++i;
        continue;
      }
    }
    if (tree.is_group()) {
      out.push_back(TokenTree::group(tree.delimiter(), with_fragments(tree.stream(), spans),
                                     tree.span(), tree.span_open(), tree.span_close()));
    } else {
      out.push_back(tree);
    }
  }
  return out;
}

// Takes the first matching attribute out of `item` and its arguments into `args`. When none
// matches, both are left as they were, so a caller starting with empty `args` calls the macro
// without arguments.
bool take_attribute(TokenStream& item, std::string_view name, TokenStream& args) {
  for (std::size_t i = 0; i + 1 < item.size(); i += 2) {
    // Attributes are pairs of trees, hence the step of two. The first pair that is not `#[...]`
    // ends the search, so attributes further inside the item are not touched.
    if (!item[i].is_punct('#') || !item[i + 1].is_group(Delimiter::Bracket)) break;
    if (!attribute_named(item[i + 1].stream(), name, args)) continue;
    // For `#[a] #[moorage(x)] struct S;` the match is at 2, and trees 0 and 1 are joined with
    // everything from 4 on. The result is built apart, because both slices read from `item`.
    TokenStream rest = item.slice(0, i);
    rest.append(item.slice(i + 2, item.size()));
    item = std::move(rest);
    return true;
  }
  return false;
}

TokenStream checked_call(std::uint32_t entry, const std::vector<std::uint8_t>& request,
                         bool no_internal_errors) {
  const RequestShape shape = scan_request(request.data(), request.size());
  MoorageBuffer response{nullptr, 0};
  const std::int32_t status = moorage_expand(entry, request.data(), request.size(), &response);
  const auto report = [&](const std::string& what) {
    std::string out =
        "entry " + std::to_string(entry) + ": " + what + "\nrequest:\n" + request_text(request);
    if (response.data != nullptr) out += "response:\n" + hex_dump(response.data, response.len);
    // Given back first: the seed generator goes on after a violation.
    moorage_free(response.data, response.len);
    fail(out);
  };
  if (status != 0) report("moorage_expand returned " + std::to_string(status));
  if (response.data == nullptr) report("moorage_expand returned 0 but no buffer");

  // Only a request the compiler could have sent, with the streams the entry
  // takes, holds the output to what the compiler accepts of it.
  const bool faithful =
      shape.plausible && shape.streams == (entry == kMoorageEntryDerive ? 1u : 2u);
  TokenStream received;
  if (faithful) {
    // What is checked of the core's output holds of the answer only if the
    // answer is its encoding.
    const TokenStream made = lib::run(entry, request.data(), request.size());
    const Vec<std::uint8_t> encoded = token::wire::encode_response(made);
    if (encoded.size() != response.len ||
        !std::equal(encoded.begin(), encoded.end(), response.data)) {
      report("the answer is not the encoding of the core's output: " + text_of(made));
    }
    auto decoded = token::wire::decode_request(request.data(), request.size());
    // When the core refuses the request it has no input trees to hand back,
    // but its error may stand at any span the request defined: one nested
    // too deep is refused at the group past the limit.
    const std::vector<TokenTree> inputs =
        decoded ? input_trees(*decoded) : std::vector<TokenTree>{};
    std::string problem = check_output(made, inputs, shape.spans);
    if (problem.empty()) problem = check_text_table(response.data, response.len);
    if (!problem.empty()) report(problem + "\nmade: " + text_of(made));
    auto realized = tools::realize_runs(made);
    if (!realized) report(std::string(to_view(realized.error().text())));
    received = *moorage::move(realized);
    if (no_internal_errors && has_internal_error(received)) {
      report("internal error: " + text_of(received));
    }
  }
  moorage_free(response.data, response.len);
  return received;
}

bool run_source(std::string_view source, RequestSink record, void* context) {
  SourceMap spans;
  auto lexed = token::lex(to_str(source), spans);
  if (!lexed) return false;
  const TokenStream input = with_fragments(*lexed, spans);
  // Trees decoded from a request borrow its text, and the derive's input is
  // made of the attribute's answer: every request outlives the call.
  std::deque<std::vector<std::uint8_t>> requests;
  const auto call = [&](std::uint32_t entry, std::vector<TokenStream> streams) {
    requests.push_back(encode_request(streams));
    if (record != nullptr) record(context, entry, requests.back());
    return checked_call(entry, requests.back(), true);
  };

  TokenStream item = input, args;
  take_attribute(item, "moorage", args);
  // Where the lexer takes what the compiler would refuse (a U+FEFF inside
  // an identifier, say), no macro is ever called: the inputs are worth no
  // fuzzing time here, and the wire target has garbage covered.
  const std::vector<std::uint8_t> whole = encode_request({args, item});
  if (!scan_request(whole.data(), whole.size()).plausible) return false;
  // checked_call gives back what the compiler received, its runs realized:
  // realizing it again cannot fail.
  const auto expanded = tools::expand_moorage(
      args, item,
      [&](const TokenStream& attribute_args, const TokenStream& attributed) {
        return token::Result<TokenStream>(call(kMoorageEntryMoorage, {attribute_args, attributed}));
      },
      [&](const TokenStream& derive_input) {
        return token::Result<TokenStream>(call(kMoorageEntryDerive, {derive_input}));
      });
  if (!expanded) fail(std::string(to_view(expanded.error().text())));

  TokenStream block = input, drop_args;
  take_attribute(block, "pinned_drop", drop_args);
  call(kMoorageEntryPinnedDrop, {drop_args, block});
  return true;
}

}  // namespace moorage::fuzz

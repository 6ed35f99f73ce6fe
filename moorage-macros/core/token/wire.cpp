#include "token/wire.h"

#include <string>
#include <string_view>
#include <utility>

#include "token/text.h"

namespace moorage::token::wire {
namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool at_end() const { return pos_ == size_; }
  std::size_t position() const { return pos_; }

  bool read_u8(std::uint8_t& out) {
    if (size_ - pos_ < 1) return false;
    out = data_[pos_++];
    return true;
  }

  bool read_u32(std::uint32_t& out) {
    if (size_ - pos_ < 4) return false;
    out = static_cast<std::uint32_t>(data_[pos_]) |
          static_cast<std::uint32_t>(data_[pos_ + 1]) << 8 |
          static_cast<std::uint32_t>(data_[pos_ + 2]) << 16 |
          static_cast<std::uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }

  bool read_text(std::string_view& out) {
    std::uint32_t len = 0;
    if (!read_u32(len) || size_ - pos_ < len) return false;
    out = std::string_view(reinterpret_cast<const char*>(data_ + pos_), len);
    pos_ += len;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

Error malformed(const Reader& reader, std::string_view what) {
  std::string text = "internal error in moorage: malformed token buffer: ";
  text += what;
  text += " at byte ";
  text += std::to_string(reader.position());
  return Error::at(call_site, std::move(text));
}

bool to_delimiter(std::uint8_t byte, Delimiter& out) {
  if (byte > 3) return false;
  out = static_cast<Delimiter>(byte);
  return true;
}

// A group being decoded: its header and the trees read so far.
struct OpenGroup {
  Delimiter delimiter;
  SpanId span, open, close;
  std::uint32_t origin;
  std::vector<TokenTree> trees;
};

class RequestDecoder {
 public:
  explicit RequestDecoder(Reader reader) : reader_(reader) {}

  Result<std::vector<TokenStream>> decode() {
    std::uint8_t ver = 0, count = 0;
    if (!reader_.read_u8(ver) || ver != version) return malformed(reader_, "unknown version");
    if (!reader_.read_u8(count)) return malformed(reader_, "missing stream count");
    std::vector<TokenStream> streams;
    streams.reserve(count);
    for (std::uint8_t i = 0; i < count; ++i) {
      MOORAGE_TRY_ASSIGN(TokenStream stream, decode_stream());
      streams.push_back(std::move(stream));
    }
    if (!reader_.at_end()) return malformed(reader_, "trailing bytes");
    return streams;
  }

 private:
  // Iterative rather than recursive: the depth of the input is the user's.
  Result<TokenStream> decode_stream() {
    std::vector<OpenGroup> open;
    std::vector<TokenTree> top;
    for (;;) {
      std::vector<TokenTree>& trees = open.empty() ? top : open.back().trees;
      std::uint8_t tag = 0;
      if (!reader_.read_u8(tag)) return malformed(reader_, "unterminated stream");
      switch (tag) {
        case kEnd: {
          if (open.empty()) return TokenStream(std::move(top));
          OpenGroup group = std::move(open.back());
          open.pop_back();
          TokenTree tree = TokenTree::group(group.delimiter, TokenStream(std::move(group.trees)),
                                            group.span, group.open, group.close)
                               .with_origin(group.origin);
          (open.empty() ? top : open.back().trees).push_back(std::move(tree));
          break;
        }
        case kGroup: {
          std::uint8_t byte = 0;
          Delimiter delimiter{};
          if (!reader_.read_u8(byte) || !to_delimiter(byte, delimiter)) {
            return malformed(reader_, "bad delimiter");
          }
          if (open.size() == max_depth) {
            return Error::at(call_site, "moorage cannot handle token trees nested more than " +
                                            std::to_string(max_depth) + " groups deep");
          }
          const std::uint32_t origin = next_origin();
          const SpanId span = next_span();
          const SpanId open_span = next_span();
          const SpanId close_span = next_span();
          open.push_back(OpenGroup{delimiter, span, open_span, close_span, origin, {}});
          break;
        }
        case kIdent:
        case kLiteral: {
          std::string_view text;
          if (!reader_.read_text(text) || text.empty()) return malformed(reader_, "bad text");
          const std::uint32_t origin = next_origin();
          const SpanId span = next_span();
          // The request buffer outlives every tree of the call.
          const Text borrowed = Text::borrowed(text);
          TokenTree tree =
              tag == kIdent ? TokenTree::ident(borrowed, span) : TokenTree::literal(borrowed, span);
          trees.push_back(tree.with_origin(origin));
          break;
        }
        case kPunctAlone:
        case kPunctJoint: {
          std::uint8_t ch = 0;
          if (!reader_.read_u8(ch) || !is_punct_char(static_cast<char>(ch))) {
            return malformed(reader_, "bad punctuation");
          }
          const std::uint32_t origin = next_origin();
          const Spacing spacing = tag == kPunctJoint ? Spacing::Joint : Spacing::Alone;
          trees.push_back(
              TokenTree::punct(static_cast<char>(ch), spacing, next_span()).with_origin(origin));
          break;
        }
        default:
          return malformed(reader_, "unknown record");
      }
    }
  }

  std::uint32_t next_origin() { return ++trees_seen_; }
  SpanId next_span() { return ++last_span_; }

  Reader reader_;
  std::uint32_t trees_seen_ = 0;
  SpanId last_span_ = call_site;
};

class Writer {
 public:
  void u8(std::uint8_t value) { bytes_.push_back(value); }
  void u32(std::uint32_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 16));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 24));
  }
  void text(std::string_view value) {
    u32(static_cast<std::uint32_t>(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
  }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

void encode_leaf(Writer& out, const TokenTree& tree) {
  switch (tree.kind()) {
    case TokenTree::Kind::Ident:
      out.u8(kIdent);
      out.u32(tree.span());
      out.text(tree.text());
      break;
    case TokenTree::Kind::Literal:
      out.u8(kLiteral);
      out.u32(tree.span());
      out.text(tree.text());
      break;
    case TokenTree::Kind::Punct:
      out.u8(tree.spacing() == Spacing::Joint ? kPunctJoint : kPunctAlone);
      out.u8(static_cast<std::uint8_t>(tree.punct_char()));
      out.u32(tree.span());
      break;
    case TokenTree::Kind::Group:
      break;
  }
}

}  // namespace

Result<std::vector<TokenStream>> decode_request(const std::uint8_t* data, std::size_t size) {
  return RequestDecoder(Reader(data, size)).decode();
}

namespace {

// A tree that text can carry: made in the core, at the call site, and for a
// group everything inside it too. Invisible groups have no text.
bool wire_textable(const TokenTree& tree) {
  if (tree.origin() != 0 || tree.span() != call_site) return false;
  if (!tree.is_group()) return true;
  if (tree.delimiter() == Delimiter::None || tree.span_open() != call_site ||
      tree.span_close() != call_site) {
    return false;
  }
  for (const TokenTree& inner : tree.stream()) {
    if (!wire_textable(inner)) return false;
  }
  return true;
}

// The end of the run of textable trees that starts at `first`.
std::size_t wire_text_run(const TokenStream& stream, std::size_t first) {
  std::size_t end = first;
  while (end < stream.size() && wire_textable(stream[end]))
    ++end;
  // A joint punctuation character at the end would come back alone.
  while (end > first && stream[end - 1].is_punct() && stream[end - 1].spacing() == Spacing::Joint) {
    --end;
  }
  return end;
}

}  // namespace

std::vector<std::uint8_t> encode_response(const TokenStream& stream) {
  Writer out;
  out.u8(version);
  // Explicit stack: a stream and the position reached in it.
  std::vector<std::pair<const TokenStream*, std::size_t>> stack{{&stream, 0}};
  while (!stack.empty()) {
    auto& [current, index] = stack.back();
    if (index == current->size()) {
      out.u8(kEnd);
      stack.pop_back();
      continue;
    }
    // Runs worth a TEXT record: more than a tree or two.
    const std::size_t run_end = wire_text_run(*current, index);
    if (run_end > index + 2) {
      out.u8(kText);
      out.text(to_text(current->slice(index, run_end)));
      index = run_end;
      continue;
    }
    const TokenTree& tree = (*current)[index++];
    if (tree.origin() != 0) {
      out.u8(kReuse);
      out.u32(tree.origin() - 1);
    } else if (tree.is_group()) {
      out.u8(kGroup);
      out.u8(static_cast<std::uint8_t>(tree.delimiter()));
      out.u32(tree.span());
      stack.emplace_back(&tree.stream(), 0);
    } else {
      encode_leaf(out, tree);
    }
  }
  return out.take();
}

}  // namespace moorage::token::wire

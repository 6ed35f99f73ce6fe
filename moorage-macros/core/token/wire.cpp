#include "token/wire.h"

#include "token/text.h"

namespace moorage::token::wire {
namespace {

// Keeps pos_ <= size_, so size_ - pos_ cannot wrap and the bounds checks hold for any length read
// from the buffer.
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
    // Low byte first: 2C 01 00 00 reads as 0x2C + 0x100 = 300. The casts come before the shifts
    // because a bare uint8_t would promote to signed int, where << 24 can reach the sign bit.
    out = static_cast<std::uint32_t>(data_[pos_]) |
          static_cast<std::uint32_t>(data_[pos_ + 1]) << 8 |
          static_cast<std::uint32_t>(data_[pos_ + 2]) << 16 |
          static_cast<std::uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }

  bool read_text(Str& out) {
    std::uint32_t len = 0;
    // When the length is read but the bytes are too few, pos_ stays just after the length field,
    // and that is the position an error reports.
    if (!read_u32(len) || size_ - pos_ < len) return false;
    out = Str(reinterpret_cast<const char*>(data_ + pos_), len);
    pos_ += len;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The position is where reading stopped: one past a byte that was read and rejected, or at the end
// of the data when a byte was missing.
Error malformed(const Reader& reader, Str what) {
  String text("internal error in moorage: malformed token buffer: ");
  text += what;
  text += " at byte ";
  text.append_number(reader.position());
  return Error::at(call_site, moorage::move(text));
}

bool to_delimiter(std::uint8_t byte, Delimiter& out) {
  if (byte > 3) return false;
  out = static_cast<Delimiter>(byte);
  return true;
}

// A group whose content is a later stream: where it sits, and how deep.
struct PendingGroup {
  std::uint32_t stream;
  std::uint32_t position;
  std::uint32_t depth;
};

class RequestDecoder {
 public:
  explicit RequestDecoder(Reader reader) : reader_(reader) {}

  Result<Vec<TokenStream>> decode() {
    std::uint8_t ver = 0, count = 0;
    if (!reader_.read_u8(ver) || ver != version) return malformed(reader_, "unknown version");
    if (!reader_.read_u8(count)) return malformed(reader_, "missing stream count");
    // The input streams, then one stream per group, breadth first.
    for (std::uint32_t i = 0; i < count; ++i)
      MOORAGE_TRY(decode_stream(0));
    // decode_stream appends to pending_ while this loop runs, so the size is read again on each
    // pass and the depth is passed by value. The loop ends once no stream has added another group.
    for (std::size_t next = 0; next < pending_.size(); ++next)
      MOORAGE_TRY(decode_stream(pending_[next].depth));
    if (!reader_.at_end()) return malformed(reader_, "trailing bytes");

    // Children were read after their parents: fill the groups from the last
    // stream back, so that every stream is complete before it is shared.
    for (std::size_t j = streams_.size(); j-- > count;) {
      // One stream was decoded per pending group, in the same order, after the input streams. With
      // a count of 2, stream 5 is the content of pending_[3].
      const PendingGroup& slot = pending_[j - count];
      GroupFiller::fill(streams_[slot.stream][slot.position],
                        TokenStream(moorage::move(streams_[j])));
    }
    Vec<TokenStream> out;
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
      out.push_back(TokenStream(moorage::move(streams_[i])));
    return out;
  }

 private:
  // `depth` is the number of groups around the stream.
  Status decode_stream(std::uint32_t depth) {
    const auto index = static_cast<std::uint32_t>(streams_.size());
    streams_.push_back(Vec<TokenTree>());
    for (;;) {
      std::uint8_t tag = 0;
      if (!reader_.read_u8(tag)) return malformed(reader_, "unterminated stream");
      Vec<TokenTree>& trees = streams_[index];
      switch (tag) {
        case kEnd:
          return Ok{};
        case kGroup: {
          std::uint8_t byte = 0;
          Delimiter delimiter{};
          if (!reader_.read_u8(byte) || !to_delimiter(byte, delimiter)) {
            return malformed(reader_, "bad delimiter");
          }
          const std::uint32_t origin = next_origin();
          const SpanId span = next_span();
          if (depth == max_nesting) return Error::too_deep(span);
          const SpanId open_span = next_span();
          const SpanId close_span = next_span();
          pending_.push_back(
              PendingGroup{index, static_cast<std::uint32_t>(trees.size()), depth + 1});
          trees.push_back(TokenTree::group(delimiter, TokenStream(), span, open_span, close_span)
                              .with_origin(origin));
          break;
        }
        case kIdent:
        case kLiteral: {
          Str text;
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

  // Counts before returning, so the first tree gets 1 and 0 is left to mean that a tree did not
  // come from the input. The encoder subtracts the 1 again.
  std::uint32_t next_origin() { return ++trees_seen_; }
  // If a stream starts with a group and then a leaf, the group takes 1, 2 and 3 and the leaf 4;
  // the group's content is numbered later, when its own stream is read.
  SpanId next_span() { return ++last_span_; }

  Reader reader_;
  Vec<Vec<TokenTree>> streams_;
  Vec<PendingGroup> pending_;
  std::uint32_t trees_seen_ = 0;
  SpanId last_span_ = call_site;
};

class Writer {
 public:
  void u8(std::uint8_t value) { bytes_.push_back(value); }
  void u32(std::uint32_t value) {
    const std::uint8_t le[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    bytes_.append(le, 4);
  }
  void text(Str value) {
    u32(static_cast<std::uint32_t>(value.size()));
    bytes(value);
  }
  void bytes(Str value) {
    bytes_.append(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
  }
  // Overwrites the u32 at byte `at`.
  void patch_u32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  std::size_t size() const { return bytes_.size(); }
  Vec<std::uint8_t>& bytes() { return bytes_; }

 private:
  Vec<std::uint8_t> bytes_;
};

// A tree that text can carry: made in the core, at the call site, and for a
// group everything inside it too. Invisible groups have no text.
bool wire_textable(const TokenTree& tree) {
  // Text runs pass before origin and span are looked at, since the encoder has no other record for
  // them.
  if (tree.is_text_run()) return true;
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

// Whether the tree at `at` is an input tree's joint punctuation character
// followed, in the output, by a tree other than the one it was joint with.
bool wire_joins_a_stranger(const TokenStream& stream, std::size_t at) {
  const TokenTree& tree = stream[at];
  if (!tree.is_punct() || tree.spacing() != Spacing::Joint || at + 1 == stream.size()) {
    return false;
  }
  return stream[at + 1].origin() != tree.origin() + 1;
}

class ResponseEncoder {
 public:
  Vec<std::uint8_t> encode(const TokenStream& stream) {
    // Explicit stack: a stream and the position reached in it.
    struct Frame {
      const TokenStream* stream;
      std::size_t index;
    };
    Vec<Frame> stack;
    stack.push_back(Frame{&stream, 0});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const TokenStream& current = *frame.stream;
      if (frame.index == current.size()) {
        record(kEnd);
        stack.pop_back();
        continue;
      }
      const std::size_t run_end = wire_text_run(current, frame.index);
      if (run_end > frame.index) {
        text_ += '[';
        text_ += to_text(current.slice(frame.index, run_end));
        text_ += ']';
        ++texts_;
        record(kText);
        frame.index = run_end;
        continue;
      }
      const TokenTree& tree = current[frame.index++];
      if (tree.origin() != 0 && wire_joins_a_stranger(current, frame.index - 1)) {
        // The compiler would glue it to what now follows: `<` and a user's
        // `<T as Tr>` would read `<<`, `-` and `>` an arrow.
        record(kPunctAlone);
        out_.u8(static_cast<std::uint8_t>(tree.punct_char()));
        out_.u32(tree.span());
      } else if (tree.origin() != 0) {
        reuse(tree.origin() - 1);
      } else if (tree.is_group()) {
        record(kGroup);
        out_.u8(static_cast<std::uint8_t>(tree.delimiter()));
        out_.u32(tree.span());
        stack.push_back(Frame{&tree.stream(), 0});
      } else {
        leaf(tree);
      }
    }

    Writer response;
    response.u8(version);
    response.u32(texts_);
    response.text(text_.view());
    response.bytes().append(out_.bytes().data(), out_.size());
    return moorage::move(response.bytes());
  }

 private:
  void record(std::uint8_t tag) {
    out_.u8(tag);
    // Any new record ends the current REUSE, as only adjacent trees may share one. Zero can mean
    // "none" because a real count sits after a tag and a u32, at byte 5 or later.
    reuse_count_at_ = 0;
  }

  // Input tree `index`: one more for the REUSE record just written when it
  // ends right before it.
  void reuse(std::uint32_t index) {
    // Input trees 4, 5, 6 in a row give one record: 4 writes first 4 and count 1, then 5 and 6
    // each match reuse_next_ and patch the count to 2 and 3. A gap or a step back starts a new
    // record.
    if (reuse_count_at_ != 0 && reuse_next_ == index) {
      ++reuse_count_;
      out_.patch_u32(reuse_count_at_, reuse_count_);
    } else {
      record(kReuse);
      out_.u32(index);
      // Set after record(), which clears it, and before the count is written, so that it points at
      // the count's first byte.
      reuse_count_at_ = out_.size();
      reuse_count_ = 1;
      out_.u32(1);
    }
    reuse_next_ = index + 1;
  }

  void leaf(const TokenTree& tree) {
    switch (tree.kind()) {
      case TokenTree::Kind::Ident:
        record(kIdent);
        out_.u32(tree.span());
        out_.text(tree.text());
        break;
      case TokenTree::Kind::Literal:
        record(kLiteral);
        out_.u32(tree.span());
        out_.text(tree.text());
        break;
      case TokenTree::Kind::Punct:
        record(tree.spacing() == Spacing::Joint ? kPunctJoint : kPunctAlone);
        out_.u8(static_cast<std::uint8_t>(tree.punct_char()));
        out_.u32(tree.span());
        break;
      case TokenTree::Kind::Group:
      case TokenTree::Kind::TextRun:
        fault("a group or text run where a leaf was expected");
    }
  }

  Writer out_;
  String text_;
  std::uint32_t texts_ = 0;
  // The byte where the count of the last record sits, if it is a REUSE.
  std::size_t reuse_count_at_ = 0;
  std::uint32_t reuse_count_ = 0;
  std::uint32_t reuse_next_ = 0;
};

}  // namespace

Result<Vec<TokenStream>> decode_request(const std::uint8_t* data, std::size_t size) {
  return RequestDecoder(Reader(data, size)).decode();
}

Vec<std::uint8_t> encode_response(const TokenStream& stream) {
  return ResponseEncoder().encode(stream);
}

}  // namespace moorage::token::wire

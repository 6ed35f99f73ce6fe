// A view of characters owned by someone else: a string literal, the
// request buffer, or a String that outlives the view.
//
// The core's own string view rather than <string_view>: the core is
// compiled in every user's build, and that header alone costs more than
// some of our translation units.
#pragma once

#include <cstddef>
#include <cstring>

#include "base/fault.h"
#include "base/inline.h"

namespace moorage {

class Str {
 public:
  constexpr Str() = default;
  MOORAGE_INLINE constexpr Str(const char* data, std::size_t size) : data_(data), size_(size) {}
  // NOLINTNEXTLINE(google-explicit-constructor): literals are the common case.
  MOORAGE_INLINE constexpr Str(const char* text) : data_(text), size_(length(text)) {}

  MOORAGE_INLINE constexpr const char* data() const { return data_; }
  MOORAGE_INLINE constexpr std::size_t size() const { return size_; }
  MOORAGE_INLINE constexpr bool empty() const { return size_ == 0; }
  MOORAGE_INLINE constexpr const char* begin() const { return data_; }
  MOORAGE_INLINE constexpr const char* end() const { return data_ + size_; }

  MOORAGE_INLINE char operator[](std::size_t index) const {
    check(index < size_, "Str index out of range");
    return data_[index];
  }
  char front() const { return (*this)[0]; }
  char back() const { return (*this)[size_ - 1]; }

  // At most `count` characters from `start` (clamped to the end).
  Str substr(std::size_t start, std::size_t count = static_cast<std::size_t>(-1)) const {
    if (start > size_) start = size_;
    if (count > size_ - start) count = size_ - start;
    return Str(data_ + start, count);
  }
  bool starts_with(Str prefix) const {
    return prefix.size_ <= size_ && std::memcmp(data_, prefix.data_, prefix.size_) == 0;
  }
  bool ends_with(Str suffix) const {
    return suffix.size_ <= size_ &&
           std::memcmp(data_ + size_ - suffix.size_, suffix.data_, suffix.size_) == 0;
  }
  // The index of the first `ch`, or size() when there is none.
  std::size_t find(char ch) const {
    for (std::size_t i = 0; i < size_; ++i) {
      if (data_[i] == ch) return i;
    }
    return size_;
  }

  friend bool operator==(Str a, Str b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
  }
  friend bool operator!=(Str a, Str b) { return !(a == b); }
  friend bool operator<(Str a, Str b) {
    const std::size_t common = a.size_ < b.size_ ? a.size_ : b.size_;
    const int order = common == 0 ? 0 : std::memcmp(a.data_, b.data_, common);
    return order < 0 || (order == 0 && a.size_ < b.size_);
  }

 private:
  static constexpr std::size_t length(const char* text) {
#if defined(__GNUC__) || defined(__clang__)
    // The C library's strlen at run time, folded for a literal: a loop here
    // would run unoptimised for every template and message.
    return __builtin_strlen(text);
#else
    std::size_t n = 0;
    while (text[n] != '\0')
      ++n;
    return n;
#endif
  }

  const char* data_ = "";
  std::size_t size_ = 0;
};

}  // namespace moorage

// A growable run of characters: messages and made-up names. Its
// characters live in the call's arena (base/arena.h); it has no destructor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/str.h"

namespace moorage {

class String {
 public:
  String() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): a String is made from text.
  String(Str text) { append(text); }
  String(const char* text) : String(Str(text)) {}  // NOLINT(google-explicit-constructor)
  String(const String& other) : String(other.view()) {}
  String(String&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;

  Str view() const { return data_ == nullptr ? Str() : Str(data_, size_); }
  // NOLINTNEXTLINE(google-explicit-constructor): read as a view anywhere.
  operator Str() const { return view(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Always terminated, for the rare C interface that wants it.
  const char* c_str() const { return data_ == nullptr ? "" : data_; }

  String& operator+=(Str text) {
    append(text);
    return *this;
  }
  String& operator+=(char ch) {
    push_back(ch);
    return *this;
  }
  void append(Str text);
  void push_back(char ch);
  // The decimal digits of `number`.
  void append_number(std::uint64_t number);

  friend String operator+(String a, Str b) {
    a.append(b);
    return a;
  }
  friend bool operator==(const String& a, Str b) { return a.view() == b; }

 private:
  void grow(std::size_t capacity);

  char* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

}  // namespace moorage

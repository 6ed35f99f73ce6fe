// A growable array: the core's one sequence container.
//
// In place of std::vector, whose header and per-type instantiations cost a
// large part of the core's build in every user's build. Indexing is always
// checked: a wrong index is a bug, and a bug must become an internal-error
// diagnostic, not undefined behaviour inside the compiler.
//
// The items live in the call's arena (base/arena.h) and have no
// destructors, nor has the array: dropping one frees nothing, and the
// arena takes it all back at the end of the call.
//
// Items are relocated by copying their bytes when the array grows, the way
// Rust moves values: no item type may point into itself (none of the core's
// does; they hold pointers to shared or owned memory, never to their own
// members).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "base/arena.h"
#include "base/fault.h"
#include "base/inline.h"
#include "base/move.h"

namespace moorage {

template <class T>
class Vec {
 public:
  Vec() = default;
  Vec(std::initializer_list<T> items) {
    reserve(items.size());
    for (const T& item : items)
      new (data_ + size_++) T(item);
  }
  Vec(const Vec& other) { append(other); }
  Vec(Vec&& other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  Vec& operator=(const Vec& other) {
    if (this != &other) {
      Vec copy(other);
      swap(copy);
    }
    return *this;
  }
  Vec& operator=(Vec&& other) noexcept {
    if (this != &other) {
      Vec taken(moorage::move(other));
      swap(taken);
    }
    return *this;
  }

  MOORAGE_INLINE std::size_t size() const { return size_; }
  MOORAGE_INLINE bool empty() const { return size_ == 0; }
  MOORAGE_INLINE T* begin() { return data_; }
  MOORAGE_INLINE T* end() { return data_ + size_; }
  MOORAGE_INLINE const T* begin() const { return data_; }
  MOORAGE_INLINE const T* end() const { return data_ + size_; }
  MOORAGE_INLINE T* data() { return data_; }
  MOORAGE_INLINE const T* data() const { return data_; }

  MOORAGE_INLINE T& operator[](std::size_t index) {
    check(index < size_, "Vec index out of range");
    return data_[index];
  }
  MOORAGE_INLINE const T& operator[](std::size_t index) const {
    check(index < size_, "Vec index out of range");
    return data_[index];
  }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  void reserve(std::size_t count) {
    if (count > capacity_) grow(count);
  }
  void push_back(T value) {
    if (size_ == capacity_) grow(capacity_ == 0 ? 4 : capacity_ * 2);
    new (data_ + size_) T(moorage::move(value));
    ++size_;
  }
  void pop_back() {
    check(size_ > 0, "pop_back on an empty Vec");
    --size_;
  }
  // Appends `count` items copied from `items`; bytes and other plain data
  // in one memcpy, which matters where the core runs unoptimised.
  void append(const T* items, std::size_t count) {
    reserve(size_ + count);
    if constexpr (__is_trivially_copyable(T)) {
      if (count > 0) std::memcpy(static_cast<void*>(data_ + size_), items, count * sizeof(T));
    } else {
      for (std::size_t i = 0; i < count; ++i)
        new (data_ + size_ + i) T(items[i]);
    }
    size_ += static_cast<std::uint32_t>(count);
  }
  void append(const Vec& other) {
    reserve(size_ + other.size_);
    for (std::size_t i = 0; i < other.size_; ++i)
      new (data_ + size_ + i) T(other.data_[i]);
    size_ += other.size_;
  }
  // Inserts `value` before position `at` (at most size()).
  void insert(std::size_t at, T value) {
    check(at <= size_, "Vec insert position out of range");
    push_back(moorage::move(value));
    for (std::size_t i = size_ - 1; i > at; --i)
      swap_items(data_[i], data_[i - 1]);
  }
  // Removes the items from `first` up to (not including) `last`.
  void erase(std::size_t first, std::size_t last) {
    check(first <= last && last <= size_, "Vec erase range out of range");
    const std::size_t count = last - first;
    for (std::size_t i = first; i + count < size_; ++i)
      data_[i] = moorage::move(data_[i + count]);
    size_ -= static_cast<std::uint32_t>(count);
  }
  void erase(std::size_t at) { erase(at, at + 1); }
  void clear() { size_ = 0; }
  void swap(Vec& other) noexcept {
    T* data = data_;
    const std::uint32_t size = size_;
    const std::uint32_t capacity = capacity_;
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = data;
    other.size_ = size;
    other.capacity_ = capacity;
  }

 private:
  static void swap_items(T& a, T& b) {
    T held(moorage::move(a));
    a = moorage::move(b);
    b = moorage::move(held);
  }

  // Items are relocated with their bytes (see the top of this file), so a
  // growing Vec is one reallocation, which often need not copy at all: the
  // last block of the arena grows in place.
  void grow(std::size_t capacity) {
    static_assert(std::is_trivially_destructible_v<T>,
                  "the arena runs no destructors: an item type may not need one");
    // The size of an item, which may well be a pointer (Vec<const Node*>).
    constexpr std::size_t item = sizeof(T);  // NOLINT(bugprone-sizeof-expression)
    check(capacity < (std::size_t{1} << 31) / item, "Vec too large");
    data_ = static_cast<T*>(reallocate(static_cast<void*>(data_), capacity_ * item, size_ * item,
                                       capacity * item, alignof(T)));
    capacity_ = static_cast<std::uint32_t>(capacity);
  }

  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

}  // namespace moorage

/*
 * Builds text in a block from the current arena, where every append leaves a NUL after the last
 * character. Copying, single characters and numbers all funnel into append, which calls grow when
 * the text does not fit. Blocks are never freed here, so an ArenaScope must be open whenever one
 * is allocated.
 */
#include "base/string.h"

#include <cstring>

#include "base/arena.h"

namespace moorage {

String& String::operator=(const String& other) {
  if (this != &other) {
    // Resetting only the size keeps the block, so a copy that fits allocates nothing.
    size_ = 0;
    append(other.view());
  }
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    // Emptying the source keeps two Strings from writing to one block.
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

void String::grow(std::size_t capacity) {
  check(capacity < (std::size_t{1} << 31), "String too large");
  // With room for the terminating NUL.
  const std::size_t used = data_ == nullptr ? 0 : size_ + 1;
  // capacity_ leaves out the NUL, so the block's true size is one more, as reallocate needs it.
  const std::size_t held = data_ == nullptr ? 0 : capacity_ + 1;
  data_ = static_cast<char*>(reallocate(data_, held, used, capacity + 1, 1));
  capacity_ = static_cast<std::uint32_t>(capacity);
}

void String::append(Str text) {
  if (text.empty()) {
    if (data_ == nullptr) grow(8);
    // Needed even for empty text: after an assignment resets size_, the old characters are still
    // there.
    data_[size_] = '\0';
    return;
  }
  if (size_ + text.size() > capacity_) {
    // Doubling from at least 16: 40 characters into an empty String give 16, 32, then 64.
    std::size_t capacity = capacity_ < 16 ? 16 : capacity_ * 2;
    while (capacity < size_ + text.size())
      capacity *= 2;
    grow(capacity);
  }
  std::memcpy(data_ + size_, text.data(), text.size());
  size_ += static_cast<std::uint32_t>(text.size());
  data_[size_] = '\0';
}

void String::push_back(char ch) {
  append(Str(&ch, 1));
}

void String::append_number(std::uint64_t number) {
  // The largest 64-bit value has 20 digits.
  char digits[20];
  std::size_t count = 0;
  // Runs at least once, so 0 gives "0"; 305 is stored as 5, 0, 3 and then reversed.
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  char reversed[20];
  for (std::size_t i = 0; i < count; ++i)
    reversed[i] = digits[count - 1 - i];
  append(Str(reversed, count));
}

}  // namespace moorage

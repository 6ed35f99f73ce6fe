#include "base/arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/fault.h"

// Under AddressSanitizer every block is a heap block of its own, and a
// block that reallocate() moves is freed at once: a read past the end of an
// array, or through a pointer into an array that has since grown, is then
// an error the sanitizer reports, as it would be without the arena.
#if defined(__SANITIZE_ADDRESS__)
#define MOORAGE_ARENA_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOORAGE_ARENA_CHECKED 1
#endif
#endif
#ifndef MOORAGE_ARENA_CHECKED
#define MOORAGE_ARENA_CHECKED 0
#endif

namespace moorage {

namespace {

// The scope open on this thread. Per thread, not global: calls the compiler
// runs on other threads have arenas of their own.
thread_local ArenaScope* arena_current = nullptr;

constexpr std::size_t arena_first_chunk = std::size_t{32} << 10;
constexpr std::size_t arena_largest_chunk = std::size_t{1} << 20;
constexpr std::size_t arena_alignment = alignof(std::max_align_t);

// The bytes from `at` to the next multiple of `align`, a power of two.
std::size_t arena_padding(const char* at, std::size_t align) {
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  return (align - (address & (align - 1))) & (align - 1);
}

ArenaScope& arena_checked_current(std::size_t align) {
  ArenaScope* arena = arena_current;
  check(arena != nullptr, "an allocation outside any arena");
  check(align != 0 && align <= arena_alignment && (align & (align - 1)) == 0,
        "an alignment the arena does not give");
  return *arena;
}

}  // namespace

// A chunk's header; its bytes follow it. Chunks are a list, newest first;
// in the checked build each block is a chunk, and the list runs both ways
// so that a moved block leaves it at once.
struct alignas(std::max_align_t) ArenaScope::Chunk {
  Chunk* next;
  Chunk* previous;
  std::size_t size;
};

ArenaScope::ArenaScope() : outer_(arena_current) {
  arena_current = this;
}

ArenaScope::~ArenaScope() {
  while (chunks_ != nullptr) {
    Chunk* next = chunks_->next;
    std::free(chunks_);
    chunks_ = next;
  }
  arena_current = outer_;
}

void* ArenaScope::allocate_in_new_chunk(std::size_t size, std::size_t align) {
  // Chunks grow with the call, so that a large call needs few of them; a
  // block larger than a chunk gets one of its own.
  std::size_t capacity = chunks_ == nullptr ? arena_first_chunk : chunks_->size * 2;
  if (capacity > arena_largest_chunk) capacity = arena_largest_chunk;
  check(size <= (std::size_t{1} << 31), "an allocation too large");
  if (capacity < size + align || MOORAGE_ARENA_CHECKED) capacity = size;
  auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + capacity));
  check(chunk != nullptr, "out of memory");
  chunk->next = chunks_;
  chunk->previous = nullptr;
  chunk->size = capacity;
  if (chunks_ != nullptr) chunks_->previous = chunk;
  chunks_ = chunk;
  // The header keeps the bytes after it aligned for anything.
  char* start = reinterpret_cast<char*>(chunk + 1);
  next_ = start + size;
  end_ = start + capacity;
  last_ = start;
  return start;
}

void* allocate(std::size_t size, std::size_t align) {
  ArenaScope& arena = arena_checked_current(align);
  arena.allocated_ += size;
  const std::size_t room = static_cast<std::size_t>(arena.end_ - arena.next_);
  const std::size_t padding = arena_padding(arena.next_, align);
  if (MOORAGE_ARENA_CHECKED || arena.next_ == nullptr || padding > room || size > room - padding) {
    return arena.allocate_in_new_chunk(size, align);
  }
  char* start = arena.next_ + padding;
  arena.next_ = start + size;
  arena.last_ = start;
  return start;
}

void* reallocate(void* block, std::size_t old_size, std::size_t new_size, std::size_t align) {
  ArenaScope& arena = arena_checked_current(align);
  char* start = static_cast<char*>(block);
  if (!MOORAGE_ARENA_CHECKED && start != nullptr && start == arena.last_ &&
      new_size <= static_cast<std::size_t>(arena.end_ - start)) {
    if (new_size > old_size) arena.allocated_ += new_size - old_size;
    arena.next_ = start + new_size;
    return start;
  }
  void* moved = allocate(new_size, align);
  const std::size_t kept = old_size < new_size ? old_size : new_size;
  if (kept > 0) std::memcpy(moved, block, kept);
  if (MOORAGE_ARENA_CHECKED && start != nullptr) {
    // The old block was a chunk of its own: unlink it and free it.
    ArenaScope::Chunk* chunk = reinterpret_cast<ArenaScope::Chunk*>(start) - 1;
    if (chunk->previous != nullptr) {
      chunk->previous->next = chunk->next;
    } else {
      arena.chunks_ = chunk->next;
    }
    if (chunk->next != nullptr) chunk->next->previous = chunk->previous;
    std::free(chunk);
  }
  return moved;
}

}  // namespace moorage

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
constexpr std::size_t arena_largest_chunk = std::size_t{256} << 10;
// A block of this size or more is a heap block of its own, so that a large
// array grows by realloc, as it would without the arena, rather than by a
// copy into fresh pages.
constexpr std::size_t arena_own_block = std::size_t{32} << 10;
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

// Whether a block of `capacity` bytes is a heap block of its own.
bool arena_is_own(std::size_t capacity) {
  return MOORAGE_ARENA_CHECKED || capacity >= arena_own_block;
}

}  // namespace

// A chunk's header; its bytes follow it, aligned for anything. Chunks are
// a list that runs both ways, so that a block of its own can be moved or
// freed on its own, in the list of the scope it belongs to.
struct alignas(std::max_align_t) ArenaScope::Chunk {
  Chunk* next;
  Chunk* previous;
  ArenaScope* owner;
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

void ArenaScope::link(Chunk* chunk) {
  chunk->next = chunks_;
  chunk->previous = nullptr;
  chunk->owner = this;
  if (chunks_ != nullptr) chunks_->previous = chunk;
  chunks_ = chunk;
}

void ArenaScope::unlink(Chunk* chunk) {
  if (chunk->previous != nullptr) {
    chunk->previous->next = chunk->next;
  } else {
    chunks_ = chunk->next;
  }
  if (chunk->next != nullptr) chunk->next->previous = chunk->previous;
}

void* ArenaScope::allocate_in_new_chunk(std::size_t size) {
  // Chunks grow with the call, so that a large call needs few of them.
  std::size_t capacity = chunk_size_ == 0 ? arena_first_chunk : chunk_size_ * 2;
  if (capacity > arena_largest_chunk) capacity = arena_largest_chunk;
  auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + capacity));
  check(chunk != nullptr, "out of memory");
  link(chunk);
  char* start = reinterpret_cast<char*>(chunk + 1);
  chunk_size_ = capacity;
  next_ = start + size;
  end_ = start + capacity;
  last_ = start;
  return start;
}

void* ArenaScope::allocate_own_chunk(std::size_t size) {
  check(size <= (std::size_t{1} << 31), "an allocation too large");
  auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + size));
  check(chunk != nullptr, "out of memory");
  link(chunk);
  return chunk + 1;
}

void* ArenaScope::reallocate_own_chunk(void* block, std::size_t used, std::size_t new_capacity) {
  check(new_capacity <= (std::size_t{1} << 31), "an allocation too large");
  Chunk* chunk = static_cast<Chunk*>(block) - 1;
  if (MOORAGE_ARENA_CHECKED) {
    // Every block moves, so that a pointer into the old one is an error
    // the sanitizer reports.
    void* moved = allocate_own_chunk(new_capacity);
    std::memcpy(moved, block, used < new_capacity ? used : new_capacity);
    unlink(chunk);
    std::free(chunk);
    return moved;
  }
  unlink(chunk);
  auto* moved = static_cast<Chunk*>(std::realloc(chunk, sizeof(Chunk) + new_capacity));
  if (moved == nullptr) {
    // The old block is still there, and still this scope's to free.
    link(chunk);
    fault("out of memory");
  }
  link(moved);
  return moved + 1;
}

void* allocate(std::size_t size, std::size_t align) {
  ArenaScope& arena = arena_checked_current(align);
  arena.allocated_ += size;
  if (arena_is_own(size)) return arena.allocate_own_chunk(size);
  const std::size_t room = static_cast<std::size_t>(arena.end_ - arena.next_);
  const std::size_t padding = arena_padding(arena.next_, align);
  if (arena.next_ == nullptr || padding > room || size > room - padding) {
    return arena.allocate_in_new_chunk(size);
  }
  char* start = arena.next_ + padding;
  arena.next_ = start + size;
  arena.last_ = start;
  return start;
}

void* reallocate(void* block, std::size_t capacity, std::size_t used, std::size_t new_capacity,
                 std::size_t align) {
  if (block == nullptr) return allocate(new_capacity, align);
  ArenaScope& arena = arena_checked_current(align);
  char* start = static_cast<char*>(block);
  if (arena_is_own(capacity)) {
    // A block of its own stays in the scope it came from, which may be an
    // outer one.
    ArenaScope& owner = *(reinterpret_cast<ArenaScope::Chunk*>(start) - 1)->owner;
    owner.allocated_ = owner.allocated_ - capacity + new_capacity;
    return owner.reallocate_own_chunk(block, used, new_capacity);
  }
  // The last block of the chunk grows where it is while it stays small.
  if (!arena_is_own(new_capacity) && start == arena.last_ &&
      new_capacity <= static_cast<std::size_t>(arena.end_ - start)) {
    arena.allocated_ = arena.allocated_ - capacity + new_capacity;
    arena.next_ = start + new_capacity;
    return start;
  }
  void* moved = allocate(new_capacity, align);
  const std::size_t kept = used < new_capacity ? used : new_capacity;
  if (kept > 0) std::memcpy(moved, block, kept);
  return moved;
}

}  // namespace moorage

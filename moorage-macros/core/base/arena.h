// The memory of one macro call.
//
// Everything the core allocates while it answers a call comes from the
// call's arena and goes back in one piece when the call ends. So none of
// the core's containers has a destructor: there is nothing to free item by
// item, a fault can leave any number of frames without running code in
// them (base/fault.h), and the core is built without exceptions, which
// would otherwise put cleanup code behind every temporary. Memory a call
// lets go of before it ends (a grown array's old block) stays allocated
// until then; a call's memory is a few times the size of its input.
//
// The arena of a call is the current one of its thread, set by an
// ArenaScope for as long as the scope lives: the entry opens one per call,
// the tools one per input, the unit tests one per test. The compiler may
// call the core from several threads at once; each call's arena is its
// thread's alone. Allocating with no scope open is an internal fault.
//
// Scopes nest: an inner one takes the thread's allocations until it ends,
// and then frees them. What an outer scope holds must not be made to grow
// while an inner one is open (a small block that grows moves into the
// inner scope); the core opens one scope per call and nests none.
//
// Small blocks are cut from chunks that grow with the call; a large one
// (an array of thousands of trees) is a heap block of its own, which grows
// in place as realloc grows it.
#pragma once

#include <cstddef>

namespace moorage {

class ArenaScope {
 public:
  ArenaScope();
  ~ArenaScope();
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

  // Bytes handed out so far, for tests of the arena itself.
  std::size_t allocated() const { return allocated_; }

 private:
  friend void* allocate(std::size_t size, std::size_t align);
  friend void* reallocate(void* block, std::size_t capacity, std::size_t used,
                          std::size_t new_capacity, std::size_t align);

  struct Chunk;
  void* allocate_in_new_chunk(std::size_t size);
  void* allocate_own_chunk(std::size_t size);
  void* reallocate_own_chunk(void* block, std::size_t used, std::size_t new_capacity);
  void link(Chunk* chunk);
  void unlink(Chunk* chunk);

  ArenaScope* outer_;
  Chunk* chunks_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  // The start of the last block handed out, which can grow in place.
  char* last_ = nullptr;
  // The size of the chunk that next_ and end_ are in.
  std::size_t chunk_size_ = 0;
  std::size_t allocated_ = 0;
};

// `size` bytes aligned to `align` (a power of two, at most that of
// std::max_align_t) from the current arena; never null.
void* allocate(std::size_t size, std::size_t align);
// `block`, allocated (or last reallocated) with `capacity` bytes of which
// the first `used` matter, with room for `new_capacity`: the same block
// when it can grow where it is, otherwise one that holds a copy of the
// `used` bytes. A large block has a heap block of its own, which grows as
// the C library's realloc grows it (moving pages, not copying them).
void* reallocate(void* block, std::size_t capacity, std::size_t used, std::size_t new_capacity,
                 std::size_t align);

// Room for `count` values of type T.
template <class T>
T* allocate_array(std::size_t count) {
  return static_cast<T*>(allocate(count * sizeof(T), alignof(T)));
}

}  // namespace moorage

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
  friend void* reallocate(void* block, std::size_t old_size, std::size_t new_size,
                          std::size_t align);

  struct Chunk;
  void* allocate_in_new_chunk(std::size_t size, std::size_t align);

  ArenaScope* outer_;
  Chunk* chunks_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  // The start of the last block handed out, which can grow in place.
  char* last_ = nullptr;
  std::size_t allocated_ = 0;
};

// `size` bytes aligned to `align` (a power of two, at most that of
// std::max_align_t) from the current arena; never null.
void* allocate(std::size_t size, std::size_t align);
// `block` (of `old_size` bytes, from allocate) with room for `new_size`:
// the same block when it was the last one handed out and the chunk has
// room, otherwise a new block holding a copy of the old one's bytes.
void* reallocate(void* block, std::size_t old_size, std::size_t new_size, std::size_t align);

// Room for `count` values of type T.
template <class T>
T* allocate_array(std::size_t count) {
  return static_cast<T*>(allocate(count * sizeof(T), alignof(T)));
}

}  // namespace moorage

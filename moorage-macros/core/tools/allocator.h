// The tools' allocator settings.
//
// The core frees a call's memory (a file's, in the tools) all at once, at
// the end of its arena (base/arena.h). glibc's malloc hands the top of its
// heap back to the system when that much is freed at once, and the next
// file faults the same pages in again: in the parser's benchmark that cost
// as much as the parsing. rustc allocates with jemalloc on Linux (the proc
// macro's malloc is the compiler's), which keeps freed memory for reuse;
// these settings make glibc keep it too, so that the tools measure and run
// as the core runs in the compiler.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace moorage::tools {

inline void keep_freed_memory() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

}  // namespace moorage::tools

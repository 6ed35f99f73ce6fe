#include "base/fault.h"

#include <csetjmp>
#include <cstdlib>

namespace moorage {

namespace {

struct FaultTrap {
  std::jmp_buf jump;
  // Written by fault() after setjmp and read after the jump back: volatile,
  // as setjmp asks of such objects.
  const char* volatile what;
  FaultTrap* outer;
};

// The innermost catch_fault of this thread: faults jump back on the thread
// that raised them.
thread_local FaultTrap* fault_current = nullptr;

}  // namespace

void fault(const char* what) {
  FaultTrap* trap = fault_current;
  if (trap == nullptr) std::abort();
  trap->what = what;
  std::longjmp(trap->jump, 1);
}

const char* catch_fault(void (*body)(void*), void* context) {
  FaultTrap trap;
  trap.what = nullptr;
  trap.outer = fault_current;
  fault_current = &trap;
  if (setjmp(trap.jump) == 0) body(context);
  fault_current = trap.outer;
  return trap.what;
}

}  // namespace moorage

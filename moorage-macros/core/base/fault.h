// Internal faults: a broken assumption of the core's own code.
//
// A fault is a bug, never the user's input: every rejection of input is an
// Error value (token/error.h). A fault throws InternalFault, which the
// entry turns into an "internal error in moorage" compile error at the
// call site, so a bug costs the user a clear message and never the
// compiler process. The message is a string literal: a fault may be raised
// where allocating would fail too.
#pragma once

#include "base/inline.h"

namespace moorage {

struct InternalFault {
  const char* what;
};

[[noreturn]] void fault(const char* what);

// `fault(what)` unless `condition` holds: for assumptions that are cheap to
// check and must hold in every build.
MOORAGE_INLINE void check(bool condition, const char* what) {
  if (!condition) fault(what);
}

}  // namespace moorage

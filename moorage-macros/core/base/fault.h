// Internal faults: a broken assumption of the core's own code.
//
// A fault is a bug, never the user's input: every rejection of input is an
// Error value (token/error.h). A fault jumps back to the innermost
// catch_fault of its thread, which the entry opens around every call and
// turns into an "internal error in moorage" compile error at the call site,
// so a bug costs the user a clear message and never the compiler process.
// The jump leaves the frames in between without running anything in them;
// that is sound because nothing there needs to run: the core's memory is
// the call's arena (base/arena.h), freed with the call, and its objects
// have no destructors. The message is a string literal: a fault may be
// raised where allocating would fail too. A fault with no catch_fault open
// (a tool's or a test's own bug) aborts.
#pragma once

#include "base/inline.h"
#include "base/move.h"

namespace moorage {

[[noreturn]] void fault(const char* what);

// `fault(what)` unless `condition` holds: for assumptions that are cheap to
// check and must hold in every build.
MOORAGE_INLINE void check(bool condition, const char* what) {
  if (!condition) fault(what);
}

// Runs `body(context)`; returns the message of the fault it raised, or
// nullptr when it returned.
const char* catch_fault(void (*body)(void*), void* context);

// The same for a callable: catch_fault([&] { ... }).
template <class Body>
const char* catch_fault(Body&& body) {
  using Callable = typename RemoveReference<Body>::Type;
  return catch_fault([](void* context) { (*static_cast<Callable*>(context))(); },
                     const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace moorage

/*
 * Throws an InternalFault that keeps the caller's pointer, not a copy.
 */
#include "base/fault.h"

namespace moorage {

void fault(const char* what) {
  throw InternalFault{what};
}

}  // namespace moorage

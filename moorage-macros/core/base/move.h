// `move` and `forward` without <utility>, whose transitive includes cost
// more to compile than the few lines they stand for.
#pragma once

#include "base/inline.h"

namespace moorage {

template <class T>
struct RemoveReference {
  using Type = T;
};
template <class T>
struct RemoveReference<T&> {
  using Type = T;
};
template <class T>
struct RemoveReference<T&&> {
  using Type = T;
};

template <class T>
MOORAGE_INLINE constexpr typename RemoveReference<T>::Type&& move(T&& value) noexcept {
  return static_cast<typename RemoveReference<T>::Type&&>(value);
}

template <class T>
MOORAGE_INLINE constexpr T&& forward(typename RemoveReference<T>::Type& value) noexcept {
  return static_cast<T&&>(value);
}

}  // namespace moorage

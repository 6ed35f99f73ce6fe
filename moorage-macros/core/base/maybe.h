// A value that may be absent: the core's std::optional, which costs a
// header and a pile of instantiations per type in every user's build.
#pragma once

#include "base/fault.h"
#include "base/move.h"

namespace moorage {

template <class T>
class Maybe {
 public:
  Maybe() = default;
  Maybe(T value)
      : value_(moorage::move(value)), present_(true) {}  // NOLINT(google-explicit-constructor)

  bool has_value() const { return present_; }
  explicit operator bool() const { return present_; }
  const T& operator*() const {
    check(present_, "the value of an empty Maybe");
    return value_;
  }
  const T* operator->() const { return &**this; }
  // The value, or nullptr.
  const T* get() const { return present_ ? &value_ : nullptr; }

 private:
  T value_{};
  bool present_ = false;
};

}  // namespace moorage

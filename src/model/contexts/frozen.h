// An immutable value shared by reference. Contexts hand one frozen dictionary to
// every hook of a delivery instead of a deep copy per hook: nobody can change
// the value through it, so sharing keeps "a context never changes". An empty
// Frozen reads as a default value and costs no allocation.
//
// The count is a plain integer, not an atomic: the rules run on one thread,
// and a context copies a dozen of these for every hook it is made for.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/check.h"

namespace wf {

template <class T>
class Frozen {
 public:
  Frozen() = default;
  Frozen(T value) : box_(new Box{1, std::move(value)}) {}  // NOLINT: implicit by design
  // The value made in its place from args, with no move of a whole value.
  template <class... Args>
  explicit Frozen(std::in_place_t, Args&&... args) : box_(new Box{1, T(std::forward<Args>(args)...)}) {}
  Frozen(const Frozen& other) : box_(other.box_) {
    if (box_) ++box_->count;
  }
  Frozen(Frozen&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  Frozen& operator=(const Frozen& other) {
    Frozen copy(other);
    std::swap(box_, copy.box_);
    return *this;
  }
  Frozen& operator=(Frozen&& other) noexcept {
    Frozen moved(std::move(other));
    std::swap(box_, moved.box_);
    return *this;
  }
  // The last holder's delete is out of line, so that the common release, a
  // decrement, stays small enough to be inlined into every context's destructor.
  ~Frozen() {
    if (box_ && --box_->count == 0) destroy(box_);
  }

  const T& get() const { return box_ ? box_->value : empty(); }
  // True when this is the only holder: nobody else can see a change.
  bool sole() const { return box_ && box_->count == 1; }
  // The value itself, for its sole holder about to drop it, who may take
  // parts of it instead of copying them.
  T& sole_value() {
    WF_CHECK(sole(), "Frozen value changed while shared");
    return box_->value;
  }
  const T& operator*() const { return get(); }
  const T* operator->() const { return &get(); }
  // The same object (not merely an equal value) is held.
  bool same(const Frozen& other) const { return box_ == other.box_; }
  bool has_value() const { return box_ != nullptr; }

 private:
  struct Box {
    size_t count;
    T value;  // changed only through sole_value()
  };
  [[gnu::noinline]] static void destroy(Box* box) { delete box; }

  static const T& empty() {
    static const T value{};
    return value;
  }

  Box* box_ = nullptr;
};

}  // namespace wf

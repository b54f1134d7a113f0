// Weak references for objects that others observe but must not keep alive (nodes,
// tweens): the object owns a cell holding its own address and clears it when it
// dies, so every handle reads null from then on.
#pragma once

#include <memory>

namespace wf::ui {

// Owned by the observed object; `Base` is the root class whose address it holds.
template <class Base>
class Lifeline {
 public:
  explicit Lifeline(Base* self) : cell_(std::make_shared<Base*>(self)) {}
  ~Lifeline() { *cell_ = nullptr; }
  Lifeline(const Lifeline&) = delete;
  Lifeline& operator=(const Lifeline&) = delete;
  const std::shared_ptr<Base*>& cell() const { return cell_; }

 private:
  std::shared_ptr<Base*> cell_;
};

template <class T, class Base = T>
class WeakRef {
 public:
  WeakRef() = default;
  explicit WeakRef(std::shared_ptr<Base*> cell) : cell_(std::move(cell)) {}

  T* get() const { return cell_ && *cell_ ? static_cast<T*>(*cell_) : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  bool operator==(const WeakRef& other) const { return cell_ == other.cell_; }

 private:
  std::shared_ptr<Base*> cell_;
};

}  // namespace wf::ui

// A vector that can lend its elements to another: the borrower reads the
// lender's storage in place, with nothing copied, and takes a copy of its own
// at its first write, so the lender never changes through it. The lender
// must stand unchanged while a borrower reads it (a projection made and
// dropped within one call). Reading goes through the const members; any
// non-const one, the iterators and element references among them, is a write.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace wf {

template <class T>
class LendableVector {
 public:
  using Vector = std::vector<T>;
  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = typename Vector::iterator;
  using const_iterator = typename Vector::const_iterator;
  using reverse_iterator = typename Vector::reverse_iterator;
  using const_reverse_iterator = typename Vector::const_reverse_iterator;

  LendableVector() = default;
  LendableVector(std::initializer_list<T> values) : own_(values) {}
  LendableVector(Vector values) : own_(std::move(values)) {}
  // A copy holds its own elements.
  LendableVector(const LendableVector& other) : own_(other.get()) {}
  LendableVector(LendableVector&& other) noexcept : own_(std::move(other.own_)), lender_(other.lender_) {
    other.lender_ = nullptr;
  }
  LendableVector& operator=(const LendableVector& other) {
    if (this != &other) assign_vector(other.get());
    return *this;
  }
  LendableVector& operator=(LendableVector&& other) noexcept {
    if (this != &other) {
      own_ = std::move(other.own_);
      lender_ = other.lender_;
      other.lender_ = nullptr;
    }
    return *this;
  }
  LendableVector& operator=(Vector values) {
    own_ = std::move(values);
    lender_ = nullptr;
    return *this;
  }
  LendableVector& operator=(std::initializer_list<T> values) { return *this = Vector(values); }

  // Reads lender's elements from now on, until the first write.
  void borrow(const LendableVector& lender) {
    const Vector& lent = lender.get();
    own_ = Vector();
    lender_ = &lent;
  }
  bool borrowed() const { return lender_ != nullptr; }

  const Vector& get() const { return lender_ ? *lender_ : own_; }
  operator const Vector&() const { return get(); }
  // The elements to change, copied first from the lender when borrowed.
  Vector& edit() {
    if (lender_) [[unlikely]] {
      own_ = *lender_;
      lender_ = nullptr;
    }
    return own_;
  }

  size_t size() const { return get().size(); }
  bool empty() const { return get().empty(); }
  const T& operator[](size_t at) const { return get()[at]; }
  const T& at(size_t at) const { return get().at(at); }
  const T& front() const { return get().front(); }
  const T& back() const { return get().back(); }
  const T* data() const { return get().data(); }
  const_iterator begin() const { return get().begin(); }
  const_iterator end() const { return get().end(); }
  const_iterator cbegin() const { return get().cbegin(); }
  const_iterator cend() const { return get().cend(); }
  const_reverse_iterator rbegin() const { return get().rbegin(); }
  const_reverse_iterator rend() const { return get().rend(); }

  T& operator[](size_t at) { return edit()[at]; }
  T& at(size_t at) { return edit().at(at); }
  T& front() { return edit().front(); }
  T& back() { return edit().back(); }
  T* data() { return edit().data(); }
  iterator begin() { return edit().begin(); }
  iterator end() { return edit().end(); }
  reverse_iterator rbegin() { return edit().rbegin(); }
  reverse_iterator rend() { return edit().rend(); }

  void push_back(const T& value) { edit().push_back(value); }
  void push_back(T&& value) { edit().push_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return edit().emplace_back(std::forward<Args>(args)...);
  }
  void pop_back() { edit().pop_back(); }
  void clear() {
    own_.clear();
    lender_ = nullptr;
  }
  void reserve(size_t count) { edit().reserve(count); }
  void resize(size_t count) { edit().resize(count); }
  // Positions given as iterators into the lender's elements are taken over
  // into the copy.
  iterator insert(const_iterator at, const T& value) { return own_.insert(mine(at), value); }
  iterator insert(const_iterator at, T&& value) { return own_.insert(mine(at), std::move(value)); }
  iterator insert(const_iterator at, std::initializer_list<T> values) { return own_.insert(mine(at), values); }
  template <class Input>
  iterator insert(const_iterator at, Input first, Input last) {
    return own_.insert(mine(at), first, last);
  }
  iterator erase(const_iterator at) { return own_.erase(mine(at)); }
  iterator erase(const_iterator first, const_iterator last) {
    const difference_type count = last - first;
    const const_iterator from = mine(first);
    return own_.erase(from, from + count);
  }

  friend bool operator==(const LendableVector& a, const LendableVector& b) { return a.get() == b.get(); }
  friend bool operator==(const LendableVector& a, const Vector& b) { return a.get() == b; }

 private:
  void assign_vector(const Vector& values) {
    own_ = values;
    lender_ = nullptr;
  }
  // The same place in the elements of its own, which it has from then on:
  // called before own_ is touched, as the place is read against get().
  const_iterator mine(const_iterator at) {
    const difference_type offset = at - get().cbegin();
    return edit().cbegin() + offset;
  }

  Vector own_;
  const Vector* lender_ = nullptr;  // the lender's elements while borrowed
};

}  // namespace wf

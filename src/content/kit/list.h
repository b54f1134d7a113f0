// A short list with its capacity fixed in the type, so a row that holds lists
// is still a constant: rows are written as constexpr tables and cost nothing
// at start-up. Too many entries is a compile error in a constant row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace wf::content {

namespace detail {
[[noreturn]] void list_overflow(size_t capacity);
}  // namespace detail

template <class T, size_t N>
class List {
 public:
  constexpr List() = default;
  constexpr List(std::initializer_list<T> items) {  // NOLINT: rows write lists as braces
    if (items.size() > N) detail::list_overflow(N);
    for (const T& item : items) items_[size_++] = item;
  }

  constexpr const T* begin() const { return items_; }
  constexpr const T* end() const { return items_ + size_; }
  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const T& operator[](size_t index) const { return items_[index]; }
  constexpr const T& front() const { return items_[0]; }
  constexpr void push_back(const T& item) {
    if (size_ == N) detail::list_overflow(N);
    items_[size_++] = item;
  }

 private:
  T items_[N]{};
  uint8_t size_ = 0;
};

}  // namespace wf::content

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

// What reading a list asks, the same for a list that holds its items and one
// that points at them: the list gives data() and size().
template <class Self, class T>
class ListReading {
 public:
  constexpr const T* begin() const { return self().data(); }
  constexpr const T* end() const { return self().data() + self().size(); }
  constexpr bool empty() const { return self().size() == 0; }
  constexpr const T& operator[](size_t index) const { return self().data()[index]; }
  constexpr const T& front() const { return self().data()[0]; }

 private:
  constexpr const Self& self() const { return static_cast<const Self&>(*this); }
};
}  // namespace detail

template <class T, size_t N>
class List : public detail::ListReading<List<T, N>, T> {
 public:
  // The items are initialised by each constructor, not by their default
  // alone: g++ 12 otherwise reads the unwritten ones of a copied constant as
  // uninitialised once they have a copy constructor of their own.
  constexpr List() : items_() {}
  constexpr List(std::initializer_list<T> items) : items_() {  // NOLINT: rows write lists as braces
    if (items.size() > N) detail::list_overflow(N);
    for (const T& item : items) items_[size_++] = item;
  }

  constexpr const T* data() const { return items_; }
  constexpr size_t size() const { return size_; }
  constexpr void push_back(const T& item) {
    if (size_ == N) detail::list_overflow(N);
    items_[size_++] = item;
  }

 private:
  T items_[N]{};
  uint8_t size_ = 0;
};

// A list that few rows of a kind write, kept in an array of the content
// file's own of just its size, so a row that leaves it empty pays for a
// pointer and not for the capacity the fullest row needs. The array is a
// constant at namespace scope beside the table, named after its row:
//
//   constexpr TermRow T104_GATED[] = {flat(stat::HP_MAX_GROWTH, tag::GUARD * 2.0)};
//   ... {.id = "T104", ..., .gated = T104_GATED}
//
// A list a helper returns (on_each) is named the same way. Braces written in
// the row, or a temporary, do not compile: nothing would keep them.
template <class T>
class ListRef : public detail::ListReading<ListRef<T>, T> {
 public:
  constexpr ListRef() = default;
  template <size_t N>
  constexpr ListRef(const T (&items)[N]) : items_(items), size_(N) {}  // NOLINT: rows name the array
  template <size_t N>
  constexpr ListRef(const List<T, N>& items) : items_(items.begin()), size_(items.size()) {}  // NOLINT
  template <size_t N>
  ListRef(const T (&&items)[N]) = delete;
  template <size_t N>
  ListRef(const List<T, N>&& items) = delete;

  constexpr const T* data() const { return items_; }
  constexpr size_t size() const { return size_; }

 private:
  const T* items_ = nullptr;
  size_t size_ = 0;
};

}  // namespace wf::content

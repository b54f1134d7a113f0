// Interned strings: content ids, record keys, query keys, fact kinds. Two Ids with
// equal text share one pointer, so comparison and hashing are pointer operations;
// operator< orders by text (UTF-8 byte order) for the registry's sorted lists.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace wf {

class Id {
 public:
  constexpr Id() = default;  // the empty id: no interning, records are full of them
  // Mostly literals and views of other ids' text, made again on every call: a
  // small per-thread cache by address, checked against the text, spares the
  // table's lock and hash.
  Id(std::string_view text);  // NOLINT: implicit so tables can write Id fields as literals
  Id(const char* text);       // NOLINT
  Id(const std::string& text) : Id(std::string_view(text)) {}  // NOLINT

  const std::string& str() const { return text_ ? *text_ : EMPTY; }
  std::string_view view() const { return str(); }
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return text_ == nullptr; }
  size_t hash() const { return std::hash<const void*>()(text_); }

  friend bool operator==(Id a, Id b) { return a.text_ == b.text_; }
  friend std::strong_ordering operator<=>(Id a, Id b) {
    if (a.text_ == b.text_) return std::strong_ordering::equal;
    return a.str().compare(b.str()) < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  }

 private:
  // Dictionary keys tell integers from strings by an id no text interns to;
  // values keep an id as its bare pointer.
  friend class Key;
  friend class Value;
  explicit constexpr Id(const std::string* text) : text_(text) {}

  static const std::string EMPTY;
  const std::string* text_ = nullptr;  // interned text; null for the empty id
};

}  // namespace wf

template <>
struct std::hash<wf::Id> {
  size_t operator()(wf::Id id) const noexcept { return id.hash(); }
};

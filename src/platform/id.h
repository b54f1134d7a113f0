// Interned strings: content ids, record keys, query keys, fact kinds. Two Ids with
// equal text share one pointer, so comparison and hashing are pointer operations;
// operator< orders by text (UTF-8 byte order) for the registry's sorted lists.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

  // For keys read from an untrusted file: interned like any id, except that
  // while a ProvisionalIds is open on this thread, a text new to the table
  // stays provisional (see there). made tells whether the text was new.
  static Id from_file(std::string_view text, bool* made = nullptr);
  // How many texts the table holds, for tests and diagnostics.
  static size_t interned_count();
  // How many texts have left the table, ever: only after one has may a new
  // text take the address of an old one.
  static uint64_t removed_count();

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

// Keys of an untrusted file are kept only once the file has loaded. While one
// of these is open on a thread, texts that Id::from_file adds to the table are
// provisional; when it closes without keep(), those that nothing else has
// asked for since (through any other way of making an Id) leave the table.
// The caller must drop every value read under it first. Opened inside
// another, keep() hands its texts to the outer one.
class ProvisionalIds {
 public:
  ProvisionalIds();
  ~ProvisionalIds();
  ProvisionalIds(const ProvisionalIds&) = delete;
  ProvisionalIds& operator=(const ProvisionalIds&) = delete;

  void keep() { kept_ = true; }

 private:
  friend class Id;
  ProvisionalIds* outer_;
  std::vector<const std::string*> made_;
  bool kept_ = false;
};

}  // namespace wf

template <>
struct std::hash<wf::Id> {
  size_t operator()(wf::Id id) const noexcept { return id.hash(); }
};

// The plain value of every record: null, bool, int64, double, string, bytes,
// array and dictionary. Copies behave as deep: a shared body (see share()) is
// copied only when written. Integers and reals stay distinct in storage and
// encoding (3 and 3.0 hash differently), while operator== compares numbers by
// value (1 == 1.0) as the rules do; identical() is the strict form. A NaN never
// enters a Value: it is stored as +infinity.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/id.h"

namespace wf {

class Value;
using Array = std::vector<Value>;
using Bytes = std::vector<uint8_t>;

// Dictionary key: a string or an integer. "1" and 1 are different keys. Strings
// are interned, so a key is two words: copies are plain copies, and comparing or
// hashing never reads the text.
class Key {
 public:
  Key(std::string_view text) : id_(text) {}    // NOLINT
  Key(const char* text) : id_(text) {}         // NOLINT
  Key(const std::string& text) : id_(text) {}  // NOLINT
  Key(Id id) : id_(id) {}                      // NOLINT
  template <std::integral T>
  requires(!std::same_as<T, bool>) Key(T number)
      : id_(&INT_MARK), number_(static_cast<int64_t>(number)) {}  // NOLINT

  bool is_int() const { return id_.text_ == &INT_MARK; }
  bool is_string() const { return !is_int(); }
  // Checked: the wrong kind of key is a programming error.
  const std::string& as_string() const { return as_id().str(); }
  Id as_id() const {
    if (is_int()) [[unlikely]]
      wrong_kind();
    return id_;
  }
  int64_t as_int() const {
    if (!is_int()) [[unlikely]]
      wrong_kind();
    return number_;
  }
  size_t hash() const;
  // Strings as they are, integers in decimal (used for JSON and messages).
  std::string text() const;

  // String keys keep number_ at zero, so both fields compare as they are.
  friend bool operator==(const Key& a, const Key& b) { return a.id_ == b.id_ && a.number_ == b.number_; }

 private:
  // Never interned: no string key can share its address.
  static const std::string INT_MARK;
  [[noreturn]] void wrong_kind() const;

  Id id_;
  int64_t number_ = 0;
};

struct KeyHash {
  size_t operator()(const Key& key) const { return key.hash(); }
};

// Insertion-ordered dictionary. Small dictionaries are searched linearly; larger
// ones build a hash index on first lookup.
class Dict {
 public:
  using Entry = std::pair<Key, Value>;

  Dict();
  Dict(std::initializer_list<Entry> entries);
  Dict(const Dict& other);
  Dict(Dict&& other) noexcept;
  Dict& operator=(const Dict& other);
  Dict& operator=(Dict&& other) noexcept;
  ~Dict();

  size_t size() const;
  bool empty() const;
  bool contains(const Key& key) const { return find(key) != nullptr; }
  const Value* find(const Key& key) const;
  Value* find(const Key& key);
  const Value& at(const Key& key) const;  // checked
  Value& at(const Key& key);              // checked
  Value& operator[](const Key& key);      // inserts null when absent
  // Replaces in place (keeping the position) or appends.
  void set(const Key& key, Value value);
  // Appends without looking the key up, for record writers whose keys are
  // distinct: no copy of the value and no index is built on the way.
  void append(Key key, Value value);
  bool erase(const Key& key);
  void clear();
  void reserve(size_t count);

  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;
  std::vector<Entry>::iterator begin();
  std::vector<Entry>::iterator end();
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  struct Index;
  ptrdiff_t position(const Key& key) const;

  std::vector<Entry> entries_;
  mutable std::unique_ptr<Index> index_;
};

class Value {
 public:
  enum class Type : uint8_t { NIL, BOOL, INT, REAL, STRING, BYTES, ARRAY, DICT };

  Value() = default;
  Value(std::nullptr_t) {}     // NOLINT
  Value(bool b) : data_(b) {}  // NOLINT
  template <std::integral T>
  requires(!std::same_as<T, bool>) Value(T number) : data_(static_cast<int64_t>(number)) {}  // NOLINT
  Value(double real);                                                                        // NOLINT
  Value(float real) : Value(static_cast<double>(real)) {}                                    // NOLINT
  Value(const char* text) : data_(std::string(text)) {}                                      // NOLINT
  Value(std::string_view text) : data_(std::string(text)) {}                                 // NOLINT
  Value(std::string text) : data_(std::move(text)) {}                                        // NOLINT
  // Kept as the interned id: a copy is a pointer copy, as_id() is free. Reads as a string.
  Value(Id id) : data_(id) {}                      // NOLINT
  Value(Bytes bytes) : data_(std::move(bytes)) {}  // NOLINT
  Value(Array array) : data_(std::move(array)) {}  // NOLINT
  Value(Dict dict) : data_(std::move(dict)) {}     // NOLINT

  // Most values are scalars or ids: those are copied as they are, and only
  // bodies that own memory go through the variant's generic dispatch.
  Value(const Value& other) : data_(copy_data(other.data_)) {}
  Value(Value&& other) noexcept : data_(move_data(std::move(other.data_))) {}
  Value& operator=(const Value& other) = default;
  Value& operator=(Value&& other) noexcept = default;
  ~Value() = default;

  Type type() const { return static_cast<Type>(TYPE_OF[data_.index()]); }
  bool is_null() const { return type() == Type::NIL; }
  bool is_bool() const { return type() == Type::BOOL; }
  bool is_int() const { return type() == Type::INT; }
  bool is_real() const { return type() == Type::REAL; }
  bool is_number() const { return is_int() || is_real(); }
  bool is_string() const { return type() == Type::STRING; }
  bool is_bytes() const { return type() == Type::BYTES; }
  bool is_array() const { return type() == Type::ARRAY; }
  bool is_dict() const { return type() == Type::DICT; }

  // Checked accessors: the wrong type is a programming error.
  bool as_bool() const;
  int64_t as_int() const;
  double as_real() const;  // integers widen
  const std::string& as_string() const;
  Id as_id() const;
  const Bytes& as_bytes() const;
  Bytes& as_bytes();
  const Array& as_array() const;
  Array& as_array();
  const Dict& as_dict() const;
  Dict& as_dict();

  // Hands an array or dictionary to shared storage, so that copies of this
  // value point at one body instead of copying it. For large records that are
  // copied many times and rarely written: a mutable accessor on a shared body
  // first takes a private copy. References obtained from one accessor must not
  // be used after the other (const/mutable) is called on the same value.
  void share();
  bool is_shared() const { return data_.index() == SHARED_ARRAY || data_.index() == SHARED_DICT; }

  // Dictionary shortcuts (checked).
  const Value& operator[](const Key& key) const { return as_dict().at(key); }
  Value& operator[](const Key& key) { return as_dict()[key]; }

  // Deep equality; numbers compare by value.
  friend bool operator==(const Value& a, const Value& b);
  // Same types all the way down, same key order: what encodes to the same bytes.
  friend bool identical(const Value& a, const Value& b);

  // Consistent with operator==: numbers hash by value (1 and 1.0 alike) and
  // dictionaries independently of key order.
  size_t hash_value(const Value& value);

  // Compact JSON-like text for logs and test messages.
  std::string debug_text() const;

 private:
  static constexpr size_t SHARED_ARRAY = 8;
  static constexpr size_t SHARED_DICT = 9;
  static constexpr uint8_t TYPE_OF[11] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 4};
  void unshare();

  using Data = std::variant<std::monostate, bool, int64_t, double, std::string, Bytes, Array, Dict,
                            std::shared_ptr<Array>, std::shared_ptr<Dict>, Id>;
  // The trivially copyable alternatives (null, bool, int, real, id) are
  // rebuilt directly; the rest is copied or moved by the variant itself.
  template <typename Source>
  static Data scalar_or(Source&& data) {
    switch (data.index()) {
      case 0:
        return Data();
      case 1:
        return Data(std::in_place_index<1>, *std::get_if<1>(&data));
      case 2:
        return Data(std::in_place_index<2>, *std::get_if<2>(&data));
      case 3:
        return Data(std::in_place_index<3>, *std::get_if<3>(&data));
      case 10:
        return Data(std::in_place_index<10>, *std::get_if<10>(&data));
      default:
        return std::forward<Source>(data);
    }
  }
  static Data copy_data(const Data& data) { return scalar_or(data); }
  static Data move_data(Data&& data) noexcept { return scalar_or(std::move(data)); }

  Data data_;
};

bool identical(const Value& a, const Value& b);

// Consistent with operator==: numbers hash by value (1 and 1.0 alike) and
// dictionaries independently of key order.
size_t hash_value(const Value& value);

inline size_t Dict::size() const {
  return entries_.size();
}
inline bool Dict::empty() const {
  return entries_.empty();
}
inline void Dict::reserve(size_t count) {
  entries_.reserve(count);
}
inline std::vector<Dict::Entry>::const_iterator Dict::begin() const {
  return entries_.begin();
}
inline std::vector<Dict::Entry>::const_iterator Dict::end() const {
  return entries_.end();
}
inline std::vector<Dict::Entry>::iterator Dict::begin() {
  return entries_.begin();
}
inline std::vector<Dict::Entry>::iterator Dict::end() {
  return entries_.end();
}

std::string_view type_name(Value::Type type);

// Gives a NaN the value the rules store for it.
inline double normalize_real(double value) {
  return value != value ? std::numeric_limits<double>::infinity() : value;
}

// Reals by their bits: -0 and 0 are told apart and a NaN matches itself, as a
// record's encoding tells them.
inline bool same_bits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

void PrintTo(const Value& value, std::ostream* out);  // for test failure output

}  // namespace wf

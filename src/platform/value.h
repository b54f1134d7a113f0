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
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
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
// ones build a hash index once their first few lookups are done.
class Dict {
 public:
  using Entry = std::pair<Key, Value>;
  // Lookups a large dictionary answers by linear search before it builds its
  // index: most large ones are read a few times only, and an index pays for
  // itself only when the lookups go on. A fact's data is read by each of its
  // listeners, a dozen times or so, and costs less searched than indexed.
  static constexpr uint8_t LINEAR_LOOKUPS = 16;

  Dict() = default;
  Dict(std::initializer_list<Entry> entries);
  Dict(const Dict& other);
  Dict(Dict&& other) noexcept = default;
  Dict& operator=(const Dict& other);
  Dict& operator=(Dict&& other) noexcept = default;
  ~Dict() = default;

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
  // The same for anything a value is made of, made where it is stored.
  template <class T>
  requires(!std::same_as<std::remove_cvref_t<T>, Value> &&
           std::constructible_from<Value, T&&>) void append(Key key, T&& value);
  bool erase(const Key& key);
  void clear();
  void truncate(size_t count);  // keeps the first count entries
  void reserve(size_t count);

  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;
  std::vector<Entry>::iterator begin();
  std::vector<Entry>::iterator end();
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  struct Index;
  // Out of line, so that destroying or moving a dictionary is inline while
  // the index stays private to the implementation.
  struct DropIndex {
    void operator()(Index* index) const;
  };
  // Up to this size a linear search beats hashing, and no index is built.
  static constexpr size_t INDEX_THRESHOLD = 12;
  ptrdiff_t position(const Key& key) const;
  bool distinct_keys() const;
  ptrdiff_t indexed_position(const Key& key) const;
  Value& append_null(const Key& key);
  void index_last();
  [[noreturn]] static void missing(const Key& key);

  std::vector<Entry> entries_;
  mutable std::unique_ptr<Index, DropIndex> index_;
  mutable uint8_t linear_lookups_ = 0;  // made while there is no index
};

// Gives a NaN the value the rules store for it.
inline double normalize_real(double value) {
  return value != value ? std::numeric_limits<double>::infinity() : value;
}

// Reals by their bits: -0 and 0 are told apart and a NaN matches itself, as a
// record's encoding tells them.
inline bool same_bits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

class Value {
 public:
  enum class Type : uint8_t { NIL, BOOL, INT, REAL, STRING, BYTES, ARRAY, DICT };

  Value() = default;
  Value(std::nullptr_t) {}                                        // NOLINT
  Value(bool b) : slot_(BOOL_SLOT) { body_.scalar.boolean = b; }  // NOLINT
  template <std::integral T>
  requires(!std::same_as<T, bool>) Value(T number) : slot_(INT_SLOT) {  // NOLINT
    body_.scalar.integer = static_cast<int64_t>(number);
  }
  Value(double real) : slot_(REAL_SLOT) { body_.scalar.real = normalize_real(real); }  // NOLINT
  Value(float real) : Value(static_cast<double>(real)) {}                              // NOLINT
  Value(const char* text) : Value(std::string(text)) {}                                // NOLINT
  Value(std::string_view text) : Value(std::string(text)) {}                           // NOLINT
  Value(std::string text) : slot_(STRING_SLOT) {                                       // NOLINT
    new (&body_.string) std::string(std::move(text));
  }
  // Kept as the interned id: a copy is a pointer copy, as_id() is free. Reads as a string.
  Value(Id id) : slot_(ID_SLOT) { body_.scalar.id = id.text_; }                           // NOLINT
  Value(Bytes bytes) : slot_(BYTES_SLOT) { new (&body_.bytes) Bytes(std::move(bytes)); }  // NOLINT
  Value(Array array) : slot_(ARRAY_SLOT) { new (&body_.array) Array(std::move(array)); }  // NOLINT
  Value(Dict dict) : slot_(DICT_SLOT) { new (&body_.dict) Dict(std::move(dict)); }        // NOLINT

  // Most values are scalars or ids: those are copied as the plain bits they
  // are, and only bodies that own memory take the out-of-line path.
  Value(const Value& other) : slot_(other.slot_) {
    if (owns_memory()) [[unlikely]]
      copy_body(other);
    else
      body_.scalar = other.body_.scalar;
  }
  // The source keeps its type, as a moved-from string or container.
  Value(Value&& other) noexcept { take(std::move(other)); }
  Value& operator=(const Value& other) {
    if (!owns_memory() && !other.owns_memory()) [[likely]] {
      body_.scalar = other.body_.scalar;
      slot_ = other.slot_;
    } else if (this != &other) {
      // Copied first: the source may live inside this value's own body, and
      // a failed copy leaves this value as it was.
      assign(Value(other));
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    // Nothing here to free, so the source cannot go with it.
    if (!owns_memory()) [[likely]]
      take(std::move(other));
    else if (this != &other)
      assign(Value(std::move(other)));
    return *this;
  }
  ~Value() {
    if (owns_memory()) [[unlikely]]
      destroy_body();
  }

  Type type() const { return static_cast<Type>(TYPE_OF[slot_]); }
  bool is_null() const { return slot_ == NIL_SLOT; }
  bool is_bool() const { return slot_ == BOOL_SLOT; }
  bool is_int() const { return slot_ == INT_SLOT; }
  bool is_real() const { return slot_ == REAL_SLOT; }
  bool is_number() const { return is_int() || is_real(); }
  bool is_string() const { return type() == Type::STRING; }
  bool is_bytes() const { return slot_ == BYTES_SLOT; }
  bool is_array() const { return type() == Type::ARRAY; }
  bool is_dict() const { return type() == Type::DICT; }

  // Checked accessors: the wrong type is a programming error.
  bool as_bool() const {
    if (slot_ != BOOL_SLOT) [[unlikely]]
      wrong_type("bool");
    return body_.scalar.boolean;
  }
  int64_t as_int() const {
    if (slot_ != INT_SLOT) [[unlikely]]
      wrong_type("int");
    return body_.scalar.integer;
  }
  double as_real() const {  // integers widen
    if (slot_ == REAL_SLOT) [[likely]]
      return body_.scalar.real;
    if (slot_ != INT_SLOT) [[unlikely]]
      wrong_type("real");
    return static_cast<double>(body_.scalar.integer);
  }
  const std::string& as_string() const {
    if (slot_ == ID_SLOT) return Id(body_.scalar.id).str();
    if (slot_ != STRING_SLOT) [[unlikely]]
      wrong_type("string");
    return body_.string;
  }
  Id as_id() const {
    if (slot_ == ID_SLOT) [[likely]]
      return Id(body_.scalar.id);
    if (slot_ != STRING_SLOT) [[unlikely]]
      wrong_type("string");
    return Id(body_.string);
  }
  const Bytes& as_bytes() const {
    if (slot_ != BYTES_SLOT) [[unlikely]]
      wrong_type("bytes");
    return body_.bytes;
  }
  Bytes& as_bytes() {
    if (slot_ != BYTES_SLOT) [[unlikely]]
      wrong_type("bytes");
    return body_.bytes;
  }
  const Array& as_array() const {
    if (slot_ == ARRAY_SLOT) [[likely]]
      return body_.array;
    if (slot_ != SHARED_ARRAY_SLOT) [[unlikely]]
      wrong_type("array");
    return *body_.shared_array;
  }
  Array& as_array() {
    if (slot_ != ARRAY_SLOT) [[unlikely]]
      private_array();
    return body_.array;
  }
  const Dict& as_dict() const {
    if (slot_ == DICT_SLOT) [[likely]]
      return body_.dict;
    if (slot_ != SHARED_DICT_SLOT) [[unlikely]]
      wrong_type("dict");
    return *body_.shared_dict;
  }
  Dict& as_dict() {
    if (slot_ != DICT_SLOT) [[unlikely]]
      private_dict();
    return body_.dict;
  }

  // Hands an array or dictionary to shared storage, so that copies of this
  // value point at one body instead of copying it. For large records that are
  // copied many times and rarely written: a mutable accessor on a shared body
  // first takes a private copy. References obtained from one accessor must not
  // be used after the other (const/mutable) is called on the same value. An
  // empty one is left as it is: copying it costs nothing already.
  void share();
  bool is_shared() const { return slot_ == SHARED_ARRAY_SLOT || slot_ == SHARED_DICT_SLOT; }

  // Dictionary shortcuts (checked).
  const Value& operator[](const Key& key) const;
  Value& operator[](const Key& key);

  // Deep equality; numbers compare by value.
  friend bool operator==(const Value& a, const Value& b);
  // Same types all the way down, same key order: what encodes to the same bytes.
  friend bool identical(const Value& a, const Value& b);
  // identical(), with reals compared by their bits.
  friend bool same_bits(const Value& a, const Value& b);

  // Consistent with operator==: numbers hash by value (1 and 1.0 alike) and
  // dictionaries independently of key order.
  size_t hash_value(const Value& value);

  // Compact JSON-like text for logs and test messages.
  std::string debug_text() const;

 private:
  // Where the body lives. The plain-bit slots come first, so one comparison
  // tells whether a value owns memory.
  enum Slot : uint8_t {
    NIL_SLOT,
    BOOL_SLOT,
    INT_SLOT,
    REAL_SLOT,
    ID_SLOT,
    STRING_SLOT,
    BYTES_SLOT,
    ARRAY_SLOT,
    DICT_SLOT,
    SHARED_ARRAY_SLOT,
    SHARED_DICT_SLOT,
  };
  static constexpr uint8_t TYPE_OF[11] = {0, 1, 2, 3, 4, 4, 5, 6, 7, 6, 7};

  union Scalar {
    int64_t integer;
    bool boolean;
    double real;
    const std::string* id;  // interned text, as in Id
  };
  union Body {
    Body() : scalar{} {}
    ~Body() {}
    Scalar scalar;
    std::string string;
    Bytes bytes;
    Array array;
    Dict dict;
    std::shared_ptr<Array> shared_array;
    std::shared_ptr<Dict> shared_dict;
  };

  bool owns_memory() const { return slot_ >= STRING_SLOT; }
  // Each builds this body, of other's slot, from other's; slot_ is the caller's.
  void copy_body(const Value& other);
  void move_body(Value&& other) noexcept;
  // Into a value that holds no memory.
  void take(Value&& other) noexcept {
    if (other.owns_memory()) [[unlikely]]
      move_body(std::move(other));
    else
      body_.scalar = other.body_.scalar;
    slot_ = other.slot_;
  }
  void destroy_body() noexcept;
  template <typename Source>
  void build_body(Source&& other);
  // Replaces this value by one that no other value refers to.
  void assign(Value&& other) noexcept;
  // The mutable accessors' slow path: unshares, or fails on the wrong type.
  void private_array();
  void private_dict();
  [[noreturn]] void wrong_type(std::string_view want) const;
  // Numbers by value (1 == 1.0); types and key order as well; and reals by their bits too.
  enum class Compare : uint8_t { LOOSE, STRICT, BITS };
  template <Compare MODE>
  static bool equal(const Value& a, const Value& b);
  template <Compare MODE>
  static bool equal_bodies(const Value& a, const Value& b);
  template <Compare MODE>
  static bool equal_reals(double a, double b) {
    if constexpr (MODE == Compare::BITS)
      return same_bits(a, b);
    else
      return a == b;
  }

  Body body_;
  uint8_t slot_ = NIL_SLOT;
};

bool identical(const Value& a, const Value& b);

// Consistent with operator==: numbers hash by value (1 and 1.0 alike) and
// dictionaries independently of key order.
size_t hash_value(const Value& value);

inline ptrdiff_t Dict::position(const Key& key) const {
  if (entries_.size() >= INDEX_THRESHOLD) return indexed_position(key);
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].first == key) return static_cast<ptrdiff_t>(i);
  return -1;
}
inline const Value* Dict::find(const Key& key) const {
  ptrdiff_t at = position(key);
  return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].second;
}
inline Value* Dict::find(const Key& key) {
  ptrdiff_t at = position(key);
  return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].second;
}
inline const Value& Dict::at(const Key& key) const {
  const Value* found = find(key);
  if (found == nullptr) [[unlikely]]
    missing(key);
  return *found;
}
inline Value& Dict::at(const Key& key) {
  Value* found = find(key);
  if (found == nullptr) [[unlikely]]
    missing(key);
  return *found;
}
inline Value& Dict::operator[](const Key& key) {
  if (Value* found = find(key)) return *found;
  return append_null(key);
}
inline void Dict::append(Key key, Value value) {
  entries_.emplace_back(key, std::move(value));
  if (index_) [[unlikely]]
    index_last();
}
template <class T>
requires(!std::same_as<std::remove_cvref_t<T>, Value> &&
         std::constructible_from<Value, T&&>) inline void Dict::append(Key key, T&& value) {
  entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                        std::forward_as_tuple(std::forward<T>(value)));
  if (index_) [[unlikely]]
    index_last();
}

inline const Value& Value::operator[](const Key& key) const {
  return as_dict().at(key);
}
inline Value& Value::operator[](const Key& key) {
  return as_dict()[key];
}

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

// Exactly the same value, down to the bits of each real and the order of
// each dictionary's entries.
bool same_bits(const Value& a, const Value& b);
bool same_bits(const Dict& a, const Dict& b);

void PrintTo(const Value& value, std::ostream* out);  // for test failure output

}  // namespace wf

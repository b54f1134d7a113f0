/*
 * Stores, compares and hashes dynamically typed values and the insertion-ordered dictionary they
 * may contain. A dictionary is a vector of entries; its hash index holds only positions in that
 * vector, so whatever shifts or drops entries also drops the index, and a later lookup rebuilds
 * it. A value is a tagged union: slot_ says which member is alive, and construction, destruction
 * and slot_ must change together. Shared bodies are unshared on the first mutable access. The
 * three equalities run through one template, and hash_value follows the loosest of them.
 */
#include "platform/value.h"

#include <limits>
#include <ostream>

#include "platform/check.h"
#include "platform/value_json.h"

namespace wf {

// ---- Key ---------------------------------------------------------------------

const std::string Key::INT_MARK;

// The message names the kind the caller asked for, which is the opposite of what the key holds.
void Key::wrong_kind() const {
  check_failed(is_int() ? "Dictionary key is not a string" : "Dictionary key is not an integer", __FILE__,
               __LINE__);
}

size_t Key::hash() const {
  if (is_int()) return std::hash<int64_t>()(number_) ^ 0x9e3779b97f4a7c15ULL;
  return id_.hash();
}

// Not an identity: the integer 1 and the string "1" both give "1", though the keys differ.
std::string Key::text() const {
  return is_int() ? std::to_string(number_) : id_.str();
}

// ---- Dict --------------------------------------------------------------------

// Open addressing over the entry positions: one allocation for the whole index,
// and a probe compares the entry's own key, so nothing is copied into it.
struct Dict::Index {
  std::vector<uint32_t> slots;  // position + 1; zero is a free slot
  int shift = 64;
  size_t used = 0;

  // Takes the top bits of the product, so the result is always below slots.size(). build() must
  // have set shift first, since shifting by the initial 64 is undefined.
  size_t home(const Key& key) const { return (key.hash() * 0x9e3779b97f4a7c15ULL) >> shift; }

  void build(const std::vector<Entry>& entries) {
    // At least 16 slots, and at least twice the entries: 12 entries need 24, so bits becomes 5,
    // giving 32 slots and a shift of 59.
    int bits = 4;
    while ((size_t{1} << bits) < entries.size() * 2) ++bits;
    slots.assign(size_t{1} << bits, 0);
    shift = 64 - bits;
    used = 0;
    for (size_t i = 0; i < entries.size(); ++i) add(entries, i);
  }

  // A repeated key keeps its first position, the one a linear search finds.
  void add(const std::vector<Entry>& entries, size_t position) {
    // Keeps the table at most half full, so every probe meets a free slot and ends. With 32 slots
    // the 17th key gives 34 > 32 and rebuilds to 64. The rebuild covers the new entry too, as it
    // is already in entries, and cannot recurse because build() sizes for all of them.
    if ((used + 1) * 2 > slots.size()) return build(entries);
    const Key& key = entries[position].first;
    const size_t mask = slots.size() - 1;
    for (size_t s = home(key);; s = (s + 1) & mask) {
      uint32_t& slot = slots[s];
      if (slot == 0) {
        slot = static_cast<uint32_t>(position + 1);
        ++used;
        return;
      }
      // used is not raised for a repeat; distinct_keys() relies on that.
      if (entries[slot - 1].first == key) return;
    }
  }

  ptrdiff_t find(const std::vector<Entry>& entries, const Key& key) const {
    const size_t mask = slots.size() - 1;
    for (size_t s = home(key);; s = (s + 1) & mask) {
      uint32_t slot = slots[s];
      if (slot == 0) return -1;
      if (entries[slot - 1].first == key) return static_cast<ptrdiff_t>(slot - 1);
    }
  }
};

// Index is a complete type only in this file, so the delete has to be here for its slots to be
// freed.
void Dict::DropIndex::operator()(Index* index) const {
  delete index;
}

// Written lists nearly always have distinct keys: those are copied as they
// are, with no lookup per entry. A list that repeats a key is built again entry
// by entry, so that the key keeps its first place and its last value.
Dict::Dict(std::initializer_list<Entry> entries) : entries_(entries) {
  if (distinct_keys()) [[likely]]
    return;
  // Also drops the index distinct_keys() may have just built over the repeated entries. For a:1,
  // b:2, a:3 the loop then leaves a:3, b:2.
  clear();
  for (const Entry& entry : entries) set(entry.first, entry.second);
}

bool Dict::distinct_keys() const {
  if (entries_.size() >= INDEX_THRESHOLD) {
    // The index keeps one slot per key, so a repeat leaves it short; when
    // there is none, it serves the lookups to come.
    index_.reset(new Index());
    index_->build(entries_);
    return index_->used == entries_.size();
  }
  // Below the threshold there are at most 11 entries, hence at most 55 comparisons and no
  // allocation.
  for (size_t i = 1; i < entries_.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (entries_[i].first == entries_[j].first) return false;
  return true;
}
// The copy starts without an index and with a lookup count of zero, so copying a dictionary that
// is never searched costs only its entries.
Dict::Dict(const Dict& other) : entries_(other.entries_) {}
Dict& Dict::operator=(const Dict& other) {
  if (this != &other) {
    entries_ = other.entries_;
    // The old index holds positions of the replaced entries and would give wrong answers for the
    // new ones.
    index_.reset();
    linear_lookups_ = 0;
  }
  return *this;
}

namespace {

// The first position of key, four entries a step: a large dictionary is
// searched to its end for a key it lacks, and the step's count and test would
// cost as much again as the comparisons.
ptrdiff_t scan(const std::vector<Dict::Entry>& entries, const Key& key) {
  const size_t count = entries.size();
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    if (entries[i].first == key) return static_cast<ptrdiff_t>(i);
    if (entries[i + 1].first == key) return static_cast<ptrdiff_t>(i + 1);
    if (entries[i + 2].first == key) return static_cast<ptrdiff_t>(i + 2);
    if (entries[i + 3].first == key) return static_cast<ptrdiff_t>(i + 3);
  }
  // The last zero to three entries: with 14, the loop above covers 0 to 11 and this one 12 and 13.
  for (; i < count; ++i)
    if (entries[i].first == key) return static_cast<ptrdiff_t>(i);
  return -1;
}

}  // namespace

// Reached from position() once there are INDEX_THRESHOLD entries. Lookups 1 to 16 scan and the
// 17th builds the index. Although const, it writes the count and the index, so even lookups on one
// dictionary must not run at the same time in several threads.
ptrdiff_t Dict::indexed_position(const Key& key) const {
  if (!index_) {
    // The first position of a repeated key, as the index finds it.
    if (linear_lookups_ < LINEAR_LOOKUPS) {
      ++linear_lookups_;
      return scan(entries_, key);
    }
    index_.reset(new Index());
    index_->build(entries_);
  }
  return index_->find(entries_, key);
}

// Must not return: at() dereferences its null result right after this call.
void Dict::missing(const Key& key) {
  check_failed(wf::printf_format("Missing dictionary key: %s", key.text()), __FILE__, __LINE__);
}

// The caller has already found the key absent. The reference holds only until the entries next
// move, as when another append makes the vector grow.
Value& Dict::append_null(const Key& key) {
  entries_.emplace_back(key, Value());
  if (index_) index_last();
  return entries_.back().second;
}

// Runs after the entry is stored, because the index reads the key from entries_.
void Dict::index_last() {
  index_->add(entries_, entries_.size() - 1);
}

// The value arrives by value, so one taken from this same dictionary survives the vector growing.
void Dict::set(const Key& key, Value value) {
  if (Value* found = find(key))
    *found = std::move(value);
  else
    append(key, std::move(value));
}

bool Dict::erase(const Key& key) {
  ptrdiff_t at = position(key);
  if (at < 0) return false;
  entries_.erase(entries_.begin() + at);
  // Every later entry has moved down one place, so the indexed positions are off. The lookup count
  // stays: if it had reached its limit, the next lookup of a still large dictionary rebuilds at
  // once.
  index_.reset();
  return true;
}

void Dict::clear() {
  entries_.clear();
  index_.reset();
}

void Dict::truncate(size_t count) {
  if (count >= entries_.size()) return;
  // erase rather than resize, since Key has no default constructor and resize would require one.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(count), entries_.end());
  index_.reset();
}

// ---- Value -------------------------------------------------------------------

// Copies or moves, as the source is passed.
template <typename Source>
void Value::build_body(Source&& other) {
  // Placement new runs no destructor on what was there, so this value must hold no memory on
  // entry. slot_ is left to the caller. The forward makes each member a copy or a move; copying a
  // shared slot only adds a holder.
  switch (other.slot_) {
    case STRING_SLOT:
      new (&body_.string) std::string(std::forward<Source>(other).body_.string);
      break;
    case BYTES_SLOT:
      new (&body_.bytes) Bytes(std::forward<Source>(other).body_.bytes);
      break;
    case ARRAY_SLOT:
      new (&body_.array) Array(std::forward<Source>(other).body_.array);
      break;
    case DICT_SLOT:
      new (&body_.dict) Dict(std::forward<Source>(other).body_.dict);
      break;
    case SHARED_ARRAY_SLOT:
      new (&body_.shared_array) std::shared_ptr<Array>(std::forward<Source>(other).body_.shared_array);
      break;
    case SHARED_DICT_SLOT:
      new (&body_.shared_dict) std::shared_ptr<Dict>(std::forward<Source>(other).body_.shared_dict);
      break;
    default:
      body_.scalar = other.body_.scalar;
  }
}

void Value::copy_body(const Value& other) {
  build_body(other);
}

// The source keeps its slot. After moving a shared body its pointer is empty, so such a source may
// only be destroyed or assigned to.
void Value::move_body(Value&& other) noexcept {
  build_body(std::move(other));
}

// Leaves slot_ naming a dead member: the caller must build a new body at once or be the
// destructor. For a shared slot this gives up one hold, and the body goes with the last.
void Value::destroy_body() noexcept {
  switch (slot_) {
    case STRING_SLOT:
      body_.string.~basic_string();
      break;
    case BYTES_SLOT:
      body_.bytes.~Bytes();
      break;
    case ARRAY_SLOT:
      body_.array.~Array();
      break;
    case DICT_SLOT:
      body_.dict.~Dict();
      break;
    case SHARED_ARRAY_SLOT:
      body_.shared_array.~shared_ptr();
      break;
    case SHARED_DICT_SLOT:
      body_.shared_dict.~shared_ptr();
      break;
    default:
      break;
  }
}

// The old body dies before the new one is taken, so other must not live inside it. Callers pass a
// temporary for this reason.
void Value::assign(Value&& other) noexcept {
  if (owns_memory()) destroy_body();
  take(std::move(other));
}

void Value::wrong_type(std::string_view want) const {
  check_failed(wf::printf_format("Value is %s, not %s", type_name(type()), want), __FILE__, __LINE__);
}

namespace {
// The sole holder gives its body up; otherwise the writer takes a copy.
template <typename T>
T private_body(std::shared_ptr<T>& shared) {
  // With two holders, the first to write copies and lets go, which leaves the other as sole
  // holder, so its own later write moves. The copy is one level deep for nested shared bodies:
  // they stay shared until written themselves.
  return shared.use_count() == 1 ? std::move(*shared) : T(*shared);
}
}  // namespace

void Value::private_array() {
  if (slot_ != SHARED_ARRAY_SLOT) wrong_type("array");
  // Taken into a local first, because assign() destroys the shared pointer the body comes from.
  Array body = private_body(body_.shared_array);
  assign(Value(std::move(body)));
}

void Value::private_dict() {
  if (slot_ != SHARED_DICT_SLOT) wrong_type("dict");
  Dict body = private_body(body_.shared_dict);
  assign(Value(std::move(body)));
}

// An empty body stays where it is: its copies allocate nothing, while a shared
// one would cost a counted block for every record that lists nothing there.
void Value::share() {
  if (slot_ == ARRAY_SLOT) {
    if (body_.array.empty()) return;
    // Allocated before the inline body is touched, so a failed allocation leaves the value as it
    // was. The members overlap, so the old one must be destroyed before the pointer is built in
    // its place, and slot_ changes last.
    auto body = std::make_shared<Array>(std::move(body_.array));
    body_.array.~Array();
    new (&body_.shared_array) std::shared_ptr<Array>(std::move(body));
    slot_ = SHARED_ARRAY_SLOT;
  } else if (slot_ == DICT_SLOT) {
    if (body_.dict.empty()) return;
    auto body = std::make_shared<Dict>(std::move(body_.dict));
    body_.dict.~Dict();
    new (&body_.shared_dict) std::shared_ptr<Dict>(std::move(body));
    slot_ = SHARED_DICT_SLOT;
  }
}

namespace {

bool numbers_equal(const Value& a, const Value& b) {
  // Two integers are compared exactly, as doubles would merge 9007199254740992 and
  // 9007199254740993. Against a real the integer widens, so 9007199254740993 does equal
  // 9007199254740992.0.
  if (a.is_int() && b.is_int()) return a.as_int() == b.as_int();
  return a.as_real() == b.as_real();
}

}  // namespace

// Same-slot plain bits are compared here, so that a record's scalar entries
// cost no call; everything else goes to equal_bodies.
template <Value::Compare MODE>
inline bool Value::equal(const Value& a, const Value& b) {
  if (a.slot_ == b.slot_) {
    switch (a.slot_) {
      case NIL_SLOT:
        return true;
      case BOOL_SLOT:
        return a.body_.scalar.boolean == b.body_.scalar.boolean;
      case INT_SLOT:
        return a.body_.scalar.integer == b.body_.scalar.integer;
      case REAL_SLOT:
        return equal_reals<MODE>(a.body_.scalar.real, b.body_.scalar.real);
      case ID_SLOT:
        // Interned text has one address, so comparing pointers compares the strings.
        return a.body_.scalar.id == b.body_.scalar.id;
      default:
        break;
    }
  }
  // Different slots can still be equal: an id and a string with the same text, an inline and a
  // shared array, or 1 and 1.0 in LOOSE mode.
  return equal_bodies<MODE>(a, b);
}

template <Value::Compare MODE>
bool Value::equal_bodies(const Value& a, const Value& b) {
  // A shared body equals itself.
  if (a.slot_ == SHARED_ARRAY_SLOT && b.slot_ == SHARED_ARRAY_SLOT &&
      a.body_.shared_array == b.body_.shared_array)
    return true;
  if (a.slot_ == SHARED_DICT_SLOT && b.slot_ == SHARED_DICT_SLOT &&
      a.body_.shared_dict == b.body_.shared_dict)
    return true;
  // In the other modes an integer and a real fall through to the type test and differ.
  if (MODE == Compare::LOOSE && a.is_number() && b.is_number()) return numbers_equal(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::NIL:
      return true;
    case Value::Type::BOOL:
      return a.as_bool() == b.as_bool();
    case Value::Type::INT:
      return a.as_int() == b.as_int();
    case Value::Type::REAL:
      return equal_reals<MODE>(a.as_real(), b.as_real());
    case Value::Type::STRING:
      return a.as_string() == b.as_string();
    case Value::Type::BYTES:
      return a.as_bytes() == b.as_bytes();
    case Value::Type::ARRAY: {
      const Array& x = a.as_array();
      const Array& y = b.as_array();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!equal<MODE>(x[i], y[i])) return false;
      return true;
    }
    case Value::Type::DICT: {
      const Dict& x = a.as_dict();
      const Dict& y = b.as_dict();
      if (x.size() != y.size()) return false;
      // STRICT and BITS compare entry by entry, so a:1, b:2 differs from b:2, a:1; LOOSE looks
      // keys up and finds them equal.
      if (MODE != Compare::LOOSE) {
        for (size_t i = 0; i < x.size(); ++i) {
          const auto& [kx, vx] = x.entries()[i];
          const auto& [ky, vy] = y.entries()[i];
          if (!(kx == ky) || !equal<MODE>(vx, vy)) return false;
        }
        return true;
      }
      // Equal sizes make this one-way check enough, given distinct keys in both. The lookups count
      // towards y building its index.
      for (const auto& [key, value] : x) {
        const Value* other = y.find(key);
        if (other == nullptr || !equal<MODE>(value, *other)) return false;
      }
      return true;
    }
  }
  return false;
}

bool operator==(const Value& a, const Value& b) {
  return Value::equal<Value::Compare::LOOSE>(a, b);
}
// 1 and 1.0 differ here, but 0.0 and -0.0 do not; same_bits() tells those apart.
bool identical(const Value& a, const Value& b) {
  return Value::equal<Value::Compare::STRICT>(a, b);
}

bool same_bits(const Dict& a, const Dict& b) {
  if (a.size() != b.size()) return false;
  const std::vector<Dict::Entry>& x = a.entries();
  const std::vector<Dict::Entry>& y = b.entries();
  for (size_t i = 0; i < x.size(); ++i)
    if (!(x[i].first == y[i].first) || !same_bits(x[i].second, y[i].second)) return false;
  return true;
}

bool same_bits(const Value& a, const Value& b) {
  return Value::equal<Value::Compare::BITS>(a, b);
}

namespace {
// Depends on the order of calls, as arrays and bytes need: swapping two different items normally
// changes the result.
size_t mix(size_t seed, size_t h) {
  return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
}  // namespace

size_t hash_value(const Value& v) {
  switch (v.type()) {
    case Value::Type::NIL:
      return 0x51;
    case Value::Type::BOOL:
      return v.as_bool() ? 0x52 : 0x53;
    case Value::Type::INT:
    case Value::Type::REAL: {
      // Integers widen so that 1 and 1.0 hash alike. Large integers that round to one double share
      // a hash, which is allowed since equality still separates them.
      double d = v.as_real();
      if (d == 0) d = 0;  // -0.0 equals 0.0
      return std::hash<double>()(d);
    }
    case Value::Type::STRING:
      // Read through as_string(), so an interned id and an owned string of the same text hash
      // alike, as they compare equal.
      return std::hash<std::string>()(v.as_string());
    case Value::Type::BYTES: {
      size_t h = 0x54;
      for (uint8_t b : v.as_bytes()) h = mix(h, b);
      return h;
    }
    case Value::Type::ARRAY: {
      size_t h = 0x55;
      for (const Value& item : v.as_array()) h = mix(h, hash_value(item));
      return h;
    }
    case Value::Type::DICT: {
      size_t h = 0x56;
      // Each key is mixed with its own value before the sum, so a:1, b:2 and a:2, b:1 do not
      // simply add up to the same parts.
      for (const auto& [key, item] : v.as_dict()) h += mix(key.hash(), hash_value(item));  // order-free
      return h;
    }
  }
  return 0;
}

std::string Value::debug_text() const {
  return to_json_text(*this);
}

// The views point at string literals and never expire. Shared slots have no name of their own: a
// shared array reports "array".
std::string_view type_name(Value::Type type) {
  switch (type) {
    case Value::Type::NIL:
      return "null";
    case Value::Type::BOOL:
      return "bool";
    case Value::Type::INT:
      return "int";
    case Value::Type::REAL:
      return "real";
    case Value::Type::STRING:
      return "string";
    case Value::Type::BYTES:
      return "bytes";
    case Value::Type::ARRAY:
      return "array";
    case Value::Type::DICT:
      return "dict";
  }
  return "?";
}

void PrintTo(const Value& value, std::ostream* out) {
  *out << value.debug_text();
}

}  // namespace wf

#include "platform/value.h"

#include <limits>
#include <ostream>

#include "platform/check.h"
#include "platform/value_json.h"

namespace wf {

// ---- Key ---------------------------------------------------------------------

const std::string Key::INT_MARK;

void Key::wrong_kind() const {
  check_failed(is_int() ? "Dictionary key is not a string" : "Dictionary key is not an integer", __FILE__,
               __LINE__);
}

size_t Key::hash() const {
  if (is_int()) return std::hash<int64_t>()(number_) ^ 0x9e3779b97f4a7c15ULL;
  return id_.hash();
}

std::string Key::text() const {
  return is_int() ? std::to_string(number_) : id_.str();
}

// ---- Dict --------------------------------------------------------------------

namespace {
constexpr size_t INDEX_THRESHOLD = 12;
}

// Open addressing over the entry positions: one allocation for the whole index,
// and a probe compares the entry's own key, so nothing is copied into it.
struct Dict::Index {
  std::vector<uint32_t> slots;  // position + 1; zero is a free slot
  int shift = 64;
  size_t used = 0;

  size_t home(const Key& key) const { return (key.hash() * 0x9e3779b97f4a7c15ULL) >> shift; }

  void build(const std::vector<Entry>& entries) {
    int bits = 4;
    while ((size_t{1} << bits) < entries.size() * 2) ++bits;
    slots.assign(size_t{1} << bits, 0);
    shift = 64 - bits;
    used = 0;
    for (size_t i = 0; i < entries.size(); ++i) add(entries, i);
  }

  // A repeated key keeps its first position, the one a linear search finds.
  void add(const std::vector<Entry>& entries, size_t position) {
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

Dict::Dict() = default;
Dict::Dict(std::initializer_list<Entry> entries) {
  entries_.reserve(entries.size());
  for (const Entry& entry : entries) set(entry.first, entry.second);
}
Dict::Dict(const Dict& other) : entries_(other.entries_) {}
Dict::Dict(Dict&& other) noexcept = default;
Dict& Dict::operator=(const Dict& other) {
  if (this != &other) {
    entries_ = other.entries_;
    index_.reset();
  }
  return *this;
}
Dict& Dict::operator=(Dict&& other) noexcept = default;
Dict::~Dict() = default;

ptrdiff_t Dict::position(const Key& key) const {
  if (entries_.size() < INDEX_THRESHOLD) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) return static_cast<ptrdiff_t>(i);
    return -1;
  }
  if (!index_) {
    index_ = std::make_unique<Index>();
    index_->build(entries_);
  }
  return index_->find(entries_, key);
}

const Value* Dict::find(const Key& key) const {
  ptrdiff_t at = position(key);
  return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].second;
}

Value* Dict::find(const Key& key) {
  ptrdiff_t at = position(key);
  return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].second;
}

const Value& Dict::at(const Key& key) const {
  const Value* found = find(key);
  WF_CHECK(found != nullptr, "Missing dictionary key: %s", key.text());
  return *found;
}

Value& Dict::at(const Key& key) {
  Value* found = find(key);
  WF_CHECK(found != nullptr, "Missing dictionary key: %s", key.text());
  return *found;
}

Value& Dict::operator[](const Key& key) {
  if (Value* found = find(key)) return *found;
  entries_.emplace_back(key, Value());
  if (index_) index_->add(entries_, entries_.size() - 1);
  return entries_.back().second;
}

void Dict::set(const Key& key, Value value) {
  (*this)[key] = std::move(value);
}

void Dict::append(Key key, Value value) {
  entries_.emplace_back(std::move(key), std::move(value));
  if (index_) index_->add(entries_, entries_.size() - 1);
}

bool Dict::erase(const Key& key) {
  ptrdiff_t at = position(key);
  if (at < 0) return false;
  entries_.erase(entries_.begin() + at);
  index_.reset();
  return true;
}

void Dict::clear() {
  entries_.clear();
  index_.reset();
}

// ---- Value -------------------------------------------------------------------

Value::Value(double real) : data_(normalize_real(real)) {}

namespace {
[[noreturn]] void wrong_type(Value::Type have, std::string_view want) {
  check_failed(wf::printf_format("Value is %s, not %s", type_name(have), want), __FILE__, __LINE__);
}
}  // namespace

bool Value::as_bool() const {
  if (!is_bool()) wrong_type(type(), "bool");
  return std::get<bool>(data_);
}

int64_t Value::as_int() const {
  if (!is_int()) wrong_type(type(), "int");
  return std::get<int64_t>(data_);
}

double Value::as_real() const {
  if (is_real()) return std::get<double>(data_);
  if (is_int()) return static_cast<double>(std::get<int64_t>(data_));
  wrong_type(type(), "real");
}

const std::string& Value::as_string() const {
  if (!is_string()) wrong_type(type(), "string");
  if (const Id* id = std::get_if<Id>(&data_)) return id->str();
  return std::get<std::string>(data_);
}

Id Value::as_id() const {
  if (!is_string()) wrong_type(type(), "string");
  if (const Id* id = std::get_if<Id>(&data_)) return *id;
  return Id(std::get<std::string>(data_));
}

const Bytes& Value::as_bytes() const {
  if (!is_bytes()) wrong_type(type(), "bytes");
  return std::get<Bytes>(data_);
}

Bytes& Value::as_bytes() {
  if (!is_bytes()) wrong_type(type(), "bytes");
  return std::get<Bytes>(data_);
}

const Array& Value::as_array() const {
  if (!is_array()) wrong_type(type(), "array");
  if (const auto* shared = std::get_if<std::shared_ptr<Array>>(&data_)) return **shared;
  return std::get<Array>(data_);
}

Array& Value::as_array() {
  if (!is_array()) wrong_type(type(), "array");
  if (is_shared()) unshare();
  return std::get<Array>(data_);
}

const Dict& Value::as_dict() const {
  if (!is_dict()) wrong_type(type(), "dict");
  if (const auto* shared = std::get_if<std::shared_ptr<Dict>>(&data_)) return **shared;
  return std::get<Dict>(data_);
}

Dict& Value::as_dict() {
  if (!is_dict()) wrong_type(type(), "dict");
  if (is_shared()) unshare();
  return std::get<Dict>(data_);
}

void Value::share() {
  if (auto* array = std::get_if<Array>(&data_)) {
    auto body = std::make_shared<Array>(std::move(*array));
    data_ = std::move(body);
  } else if (auto* dict = std::get_if<Dict>(&data_)) {
    auto body = std::make_shared<Dict>(std::move(*dict));
    data_ = std::move(body);
  }
}

namespace {
// The sole holder gives its body up; otherwise the writer takes a copy.
template <typename T>
T private_body(std::shared_ptr<T>& shared) {
  return shared.use_count() == 1 ? std::move(*shared) : T(*shared);
}
}  // namespace

void Value::unshare() {
  if (auto* array = std::get_if<std::shared_ptr<Array>>(&data_)) {
    Array body = private_body(*array);
    data_ = std::move(body);
  } else if (auto* dict = std::get_if<std::shared_ptr<Dict>>(&data_)) {
    Dict body = private_body(*dict);
    data_ = std::move(body);
  }
}

namespace {

bool numbers_equal(const Value& a, const Value& b) {
  if (a.is_int() && b.is_int()) return a.as_int() == b.as_int();
  return a.as_real() == b.as_real();
}

template <bool STRICT>
bool equal(const Value& a, const Value& b) {
  if (!STRICT && a.is_number() && b.is_number()) return numbers_equal(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::NIL:
      return true;
    case Value::Type::BOOL:
      return a.as_bool() == b.as_bool();
    case Value::Type::INT:
      return a.as_int() == b.as_int();
    case Value::Type::REAL:
      return a.as_real() == b.as_real();
    case Value::Type::STRING:
      return a.as_string() == b.as_string();
    case Value::Type::BYTES:
      return a.as_bytes() == b.as_bytes();
    case Value::Type::ARRAY: {
      const Array& x = a.as_array();
      const Array& y = b.as_array();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!equal<STRICT>(x[i], y[i])) return false;
      return true;
    }
    case Value::Type::DICT: {
      const Dict& x = a.as_dict();
      const Dict& y = b.as_dict();
      if (x.size() != y.size()) return false;
      if (STRICT) {
        for (size_t i = 0; i < x.size(); ++i) {
          const auto& [kx, vx] = x.entries()[i];
          const auto& [ky, vy] = y.entries()[i];
          if (!(kx == ky) || !equal<STRICT>(vx, vy)) return false;
        }
        return true;
      }
      for (const auto& [key, value] : x) {
        const Value* other = y.find(key);
        if (other == nullptr || !equal<STRICT>(value, *other)) return false;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
  return equal<false>(a, b);
}
bool identical(const Value& a, const Value& b) {
  return equal<true>(a, b);
}

namespace {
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
      double d = v.as_real();
      if (d == 0) d = 0;  // -0.0 equals 0.0
      return std::hash<double>()(d);
    }
    case Value::Type::STRING:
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
      for (const auto& [key, item] : v.as_dict()) h += mix(key.hash(), hash_value(item));  // order-free
      return h;
    }
  }
  return 0;
}

std::string Value::debug_text() const {
  return to_json_text(*this);
}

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

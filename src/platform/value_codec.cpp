#include "platform/value_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

namespace wf {

namespace {

// ---- decoding ------------------------------------------------------------------

// Strict UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF. A
// stored string is later written as JSON, which must not carry broken text.
bool valid_utf8(const uint8_t* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    // Text is mostly ASCII: eight bytes at a time while it is.
    if (n - i >= 8) {
      uint64_t word;
      std::memcpy(&word, s + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const uint8_t c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    uint8_t low = 0x80, high = 0xbf;  // the bounds of the second byte
    if (c >= 0xc2 && c <= 0xdf) {
      length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
      length = 3;
      if (c == 0xe0) low = 0xa0;   // overlong
      if (c == 0xed) high = 0x9f;  // surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
      length = 4;
      if (c == 0xf0) low = 0x90;   // overlong
      if (c == 0xf4) high = 0x8f;  // beyond U+10FFFF
    } else {
      return false;
    }
    if (n - i < length || s[i + 1] < low || s[i + 1] > high) return false;
    for (size_t k = 2; k < length; ++k)
      if ((s[i + k] & 0xc0) != 0x80) return false;
    i += length;
  }
  return true;
}

// What the decoded parts take in memory beyond the slots their containers
// hold: a string's text past the short-string room, a dictionary's index.
constexpr size_t SHORT_STRING = 15;
constexpr size_t INDEX_BYTES_PER_ENTRY = 16;
constexpr size_t INDEXED_DICT = 12;
// A text new to the id table: the text and the table's node.
constexpr size_t INTERNED_OVERHEAD = 64;

// A record's keys repeat in every record of its kind: each text is looked up
// in the id table once per decode, and checked as UTF-8 once. The cache grows
// with the input, so a small frame does not pay for a large one.
class KeyCache {
 public:
  explicit KeyCache(size_t input_size)
      : set_bits_(std::clamp(static_cast<int>(std::bit_width(input_size / 256)), 3, 8)),
        sets_(std::make_unique<Set[]>(size_t{1} << set_bits_)) {}

  // Null when the text is not UTF-8.
  const Id* find(const uint8_t* data, size_t size, size_t readable, DecodeBudget& budget, bool& over) {
    const Probe probe(data, size, readable);
    Entry* ways = sets_[probe.set(set_bits_)].ways;
    for (int w = 0; w < 2; ++w)
      if (ways[w].matches(probe, data)) {
        if (w == 1) std::swap(ways[0], ways[1]);
        return &ways[0].id;
      }
    if (!valid_utf8(data, size)) return nullptr;
    bool made = false;
    const Id id = Id::from_file(std::string_view(reinterpret_cast<const char*>(data), size), &made);
    if (made && !budget.take(size + INTERNED_OVERHEAD)) over = true;
    ways[1] = ways[0];
    ways[0] = {id, probe};
    return &ways[0].id;
  }

 private:
  // A text's first and last eight bytes and its length: all of a short text,
  // and enough of a longer one to tell a record's keys apart.
  struct Probe {
    Probe() = default;
    // readable: how many bytes from data on may be read, at least length.
    Probe(const uint8_t* data, size_t length, size_t readable) : size(length) {
      if (length >= 8) {
        std::memcpy(&head, data, 8);
        std::memcpy(&tail, data + length - 8, 8);
      } else if (readable >= 8) {
        // The text's bytes are the low ones, as the loop below puts them.
        static_assert(std::endian::native == std::endian::little);
        std::memcpy(&head, data, 8);
        head &= (uint64_t{1} << (8 * length)) - 1;
      } else {
        for (size_t i = 0; i < length; ++i) head |= uint64_t{data[i]} << (8 * i);
      }
    }
    size_t set(int bits) const {
      const uint64_t mixed = (head ^ (tail * 0x9e3779b97f4a7c15ULL) ^ size) * 0xff51afd7ed558ccdULL;
      return static_cast<size_t>(mixed >> (64 - bits));
    }
    uint64_t head = 0;
    uint64_t tail = 0;
    size_t size = SIZE_MAX;  // matches no text
  };
  struct Entry {
    Id id;
    Probe probe;
    bool matches(const Probe& other, const uint8_t* data) const {
      if (probe.size != other.size || probe.head != other.head || probe.tail != other.tail) return false;
      return other.size <= 16 || std::memcmp(id.view().data() + 8, data + 8, other.size - 16) == 0;
    }
  };
  struct Set {
    Entry ways[2];
  };
  int set_bits_;
  std::unique_ptr<Set[]> sets_;
};

// Reads one value from the bytes, building it in place: each container is
// made in its parent's slot and reserved for the count its head claims, so
// nothing is moved once decoded. Only what our writer produces is taken:
// definite lengths, no tags, reals as float64, keys as strings or integers
// and each once, UTF-8 text.
class Decoder {
 public:
  Decoder(std::span<const uint8_t> bytes, DecodeBudget& budget)
      : at_(bytes.data()), end_(bytes.data() + bytes.size()), budget_(budget), keys_(bytes.size()) {}

  bool run(Value& out) { return item(out, 0) && at_ == end_; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
  // The fewest bytes that the items still owed to open containers take: every
  // item needs one. Claims beyond what is left are refused, so nested heads
  // can never reserve more than the input could fill.
  uint64_t owed_ = 0;
  DecodeBudget& budget_;
  KeyCache keys_;

  uint64_t left() const { return static_cast<uint64_t>(end_ - at_); }

  // A body that owns memory, made where it stays: every value is decoded into
  // a fresh null slot, which has nothing to free.
  template <class Body>
  static void make(Value& out, Body&& body) {
    new (&out) Value(std::forward<Body>(body));
  }

  // A head (RFC 8949 section 3): the major type and its argument. Indefinite
  // lengths and the reserved forms are refused; info keeps the low five bits
  // for the simple values and reals of major type 7.
  bool head(uint8_t& major, uint8_t& info, uint64_t& argument) {
    if (at_ == end_) return false;
    const uint8_t first = *at_++;
    major = first >> 5;
    info = first & 31;
    if (info < 24) {
      argument = info;
      return true;
    }
    if (info > 27) return false;
    const size_t extra = size_t{1} << (info - 24);
    if (left() < extra) return false;
    argument = 0;
    for (size_t i = 0; i < extra; ++i) argument = (argument << 8) | at_[i];
    at_ += extra;
    return true;
  }

  // A text of the given length at the cursor, checked against what is left.
  const uint8_t* take_bytes(uint64_t length) {
    if (length > left() - std::min(owed_, left())) return nullptr;
    const uint8_t* start = at_;
    at_ += length;
    return start;
  }

  bool item(Value& out, int depth) {
    uint8_t major, info;
    uint64_t argument;
    if (!head(major, info, argument)) return false;
    switch (major) {
      case 0:
        if (argument > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = Value(static_cast<int64_t>(argument));
        return true;
      case 1:
        if (argument > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = Value(static_cast<int64_t>(~argument));
        return true;
      case 2: {
        const uint8_t* data = take_bytes(argument);
        if (data == nullptr || !budget_.take(argument)) return false;
        make(out, Bytes(data, data + argument));
        return true;
      }
      case 3: {
        const uint8_t* data = take_bytes(argument);
        if (data == nullptr || !valid_utf8(data, argument) ||
            (argument > SHORT_STRING && !budget_.take(argument + 1)))
          return false;
        make(out, std::string(reinterpret_cast<const char*>(data), argument));
        return true;
      }
      case 4:
        return array(out, argument, depth);
      case 5:
        return dict(out, argument, depth);
      case 7:
        return simple(out, info, argument);
      default:
        return false;  // tags
    }
  }

  bool simple(Value& out, uint8_t info, uint64_t argument) {
    switch (info) {
      case 20:
      case 21:
        out = Value(info == 21);
        return true;
      case 22:
        out = Value();
        return true;
      case 27: {
        double real;
        std::memcpy(&real, &argument, sizeof real);
        out = Value(real);
        return true;
      }
      default:
        return false;  // undefined, other simple values, float16 and float32
    }
  }

  // What a head claims, and what the parents are still owed, must fit in the
  // bytes after it; what it reserves must fit in the budget.
  // Every entry takes at least min_bytes of input and slot_bytes of memory.
  bool claim(uint64_t count, uint64_t min_bytes, uint64_t slot_bytes, int depth) {
    if (depth >= MAX_DECODE_DEPTH || owed_ > left() || count > (left() - owed_) / min_bytes) return false;
    return budget_.take(count * slot_bytes);
  }

  bool array(Value& out, uint64_t count, int depth) {
    if (!claim(count, 1, sizeof(Value), depth)) return false;
    make(out, Array());
    if (count == 0) return true;
    Array& made = out.as_array();
    made.reserve(static_cast<size_t>(count));
    owed_ += count;
    for (uint64_t i = 0; i < count; ++i) {
      --owed_;
      if (!item(made.emplace_back(), depth + 1)) return false;
    }
    return true;
  }

  bool dict(Value& out, uint64_t count, int depth) {
    uint64_t slot_bytes = sizeof(Dict::Entry);
    if (count >= INDEXED_DICT) slot_bytes += INDEX_BYTES_PER_ENTRY;
    if (!claim(count, 2, slot_bytes, depth)) return false;
    make(out, Dict());
    if (count == 0) return true;
    Dict& made = out.as_dict();
    made.reserve(static_cast<size_t>(count));
    owed_ += count * 2;
    for (uint64_t i = 0; i < count; ++i) {
      owed_ -= 2;
      std::optional<Key> key = read_key();
      if (!key || made.contains(*key)) return false;  // a duplicate key cannot come from our encoder
      made.append(*key, Value());
      if (!item((made.end() - 1)->second, depth + 1)) return false;
    }
    return true;
  }

  // A key: an integer or a text.
  std::optional<Key> read_key() {
    uint8_t major, info;
    uint64_t argument;
    if (!head(major, info, argument)) return std::nullopt;
    if (major == 3) {
      // The key's value is owed its byte still.
      ++owed_;
      const uint8_t* data = take_bytes(argument);
      --owed_;
      bool over = false;
      const Id* id =
          data ? keys_.find(data, argument, static_cast<size_t>(end_ - data), budget_, over) : nullptr;
      if (id == nullptr || over) return std::nullopt;
      return Key(*id);
    }
    if ((major != 0 && major != 1) || argument > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return Key(major == 0 ? static_cast<int64_t>(argument) : static_cast<int64_t>(~argument));
  }
};

}  // namespace

// CBOR heads (RFC 8949 section 3) are written and read inline: a call into the
// library per item was half the cost of a checkpoint digest, and its streaming
// decoder's callbacks most of a decode. A test checks the heads against
// libcbor's encoder primitives.

ValueWriter::ValueWriter(Bytes& out, size_t expected_size)
    : out_(out), start_(out.size()), at_(out.data() + out.size()), end_(at_) {
  if (expected_size > 0) grow(expected_size);
}

void ValueWriter::grow(size_t length) {
  const size_t used = static_cast<size_t>(at_ - out_.data());
  out_.resize(std::max(used + length, out_.size() * 2 + 1024));
  at_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void ValueWriter::put(double real) {
  uint64_t bits;
  const double stored = normalize_real(real);
  std::memcpy(&bits, &stored, sizeof bits);
  uint8_t* at = room(HEAD);
  at[0] = 0xfb;
  for (int i = 0; i < 8; ++i) at[1 + i] = static_cast<uint8_t>(bits >> (8 * (7 - i)));
  at_ += HEAD;
}

void ValueWriter::put(const Dict& dict) {
  this->dict(dict.size());
  for (const auto& [key, item] : dict) {
    if (key.is_int()) {
      integer(key.as_int());
    } else {
      put(key.as_string());
    }
    put(item);
  }
}

void ValueWriter::put(const Array& items) {
  array(items.size());
  for (const Value& item : items) put(item);
}

void ValueWriter::put(const Value& v) {
  switch (v.type()) {
    case Value::Type::NIL:
      byte(0xf6);
      break;
    case Value::Type::BOOL:
      put(v.as_bool());
      break;
    case Value::Type::INT:
      integer(v.as_int());
      break;
    case Value::Type::REAL:
      put(v.as_real());
      break;
    case Value::Type::STRING:
      put(v.as_string());
      break;
    case Value::Type::BYTES: {
      const Bytes& b = v.as_bytes();
      head(2, b.size());
      raw(b.data(), b.size());
      break;
    }
    case Value::Type::ARRAY:
      put(v.as_array());
      break;
    case Value::Type::DICT:
      put(v.as_dict());
      break;
  }
}

void encode_value(const Value& value, Bytes& out) {
  ValueWriter writer(out);
  writer.put(value);
}

Bytes encode_value(const Value& value) {
  Bytes out;
  encode_value(value, out);
  return out;
}

DecodeBudget::DecodeBudget(uint64_t source_bytes, uint64_t most)
    : left_(std::min(most, source_bytes > MAX_DECODED_SIZE / DECODED_GROWTH
                               ? MAX_DECODED_SIZE
                               : source_bytes * DECODED_GROWTH)) {}

Err decode_value(std::span<const uint8_t> bytes, Value& out, DecodeBudget& budget) {
  Value result;
  if (!Decoder(bytes, budget).run(result)) return Err::INVALID_DATA;
  out = std::move(result);
  return Err::OK;
}

Err decode_value(std::span<const uint8_t> bytes, Value& out) {
  DecodeBudget budget(bytes.size());
  return decode_value(bytes, out, budget);
}

bool nesting_within(const Value& value, int max_depth) {
  const Value::Type type = value.type();
  if (type != Value::Type::ARRAY && type != Value::Type::DICT) return true;
  if (max_depth <= 0) return false;
  if (type == Value::Type::ARRAY) {
    for (const Value& item : value.as_array())
      if (!nesting_within(item, max_depth - 1)) return false;
  } else {
    for (const auto& [key, item] : value.as_dict())
      if (!nesting_within(item, max_depth - 1)) return false;
  }
  return true;
}

Err append_stored_value(const Value& value, Bytes& out) {
  if (!nesting_within(value)) return Err::INVALID_DATA;
  size_t at = out.size();
  out.resize(at + STORED_LENGTH_BYTES);
  encode_value(value, out);
  uint64_t length = out.size() - at - STORED_LENGTH_BYTES;
  for (uint32_t i = 0; i < STORED_LENGTH_BYTES; ++i) out[at + i] = static_cast<uint8_t>(length >> (8 * i));
  return Err::OK;
}

bool StoredValueReader::at_end() {
  if (!in_.good()) return true;
  return in_.peek() == std::istream::traits_type::eof();
}

Err StoredValueReader::next_raw(Bytes& out) {
  uint8_t head[STORED_LENGTH_BYTES];
  in_.read(reinterpret_cast<char*>(head), STORED_LENGTH_BYTES);
  if (in_.gcount() != STORED_LENGTH_BYTES) return in_.bad() ? Err::FILE_CANT_READ : Err::FILE_CORRUPT;
  uint64_t length = 0;
  for (uint32_t i = 0; i < STORED_LENGTH_BYTES; ++i) length |= uint64_t{head[i]} << (8 * i);
  if (length == 0 || length > max_size_) return Err::FILE_CORRUPT;
  // Grow in chunks so a false length on a short stream never allocates it all.
  constexpr uint64_t CHUNK = 1 << 20;
  Bytes data;
  while (data.size() < length) {
    size_t step = static_cast<size_t>(std::min<uint64_t>(CHUNK, length - data.size()));
    size_t at = data.size();
    data.resize(at + step);
    in_.read(reinterpret_cast<char*>(data.data() + at), static_cast<std::streamsize>(step));
    if (static_cast<size_t>(in_.gcount()) != step) return in_.bad() ? Err::FILE_CANT_READ : Err::FILE_CORRUPT;
  }
  out = std::move(data);
  return Err::OK;
}

Err StoredValueReader::next(Value& out) {
  Bytes raw;
  Err err = next_raw(raw);
  if (err != Err::OK) return err;
  err = budget_ ? decode_value(raw, out, *budget_) : decode_value(raw, out);
  return err == Err::OK ? Err::OK : Err::FILE_CORRUPT;
}

}  // namespace wf

// The value encoding of checkpoints, saves and replays: CBOR (RFC 8949) written
// deterministically — definite lengths, integers in their shortest form, reals
// always as float64, dictionaries in insertion order with string or integer keys.
// Equal values in equal order give equal bytes, and 3 and 3.0 stay apart.
//
// A stored value is the encoding preceded by its length as 4 bytes, little-endian,
// so a reader can take values one at a time from a file.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <istream>
#include <span>
#include <string_view>

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

// The deepest nesting of containers that is written or read.
inline constexpr int MAX_DECODE_DEPTH = 512;
inline constexpr uint32_t STORED_LENGTH_BYTES = 4;
inline constexpr uint64_t DEFAULT_MAX_STORED_SIZE = 1ULL << 30;

// Writes an encoding piece by piece, in place at the end of out, for record
// writers that would otherwise build a Value only to encode it and tear it
// down. The calls that a ValueBuilder turns into a Value give here the bytes
// of encode_value on that Value: a container's head says how many entries
// follow (a dictionary's entry is a key and its value), end() closes it.
class ValueWriter {
 public:
  // Room for expected_size bytes (say, the size of the last checkpoint) is
  // made at once.
  explicit ValueWriter(Bytes& out, size_t expected_size = 0);
  ~ValueWriter() { out_.resize(static_cast<size_t>(at_ - out_.data())); }  // gives back the room not used
  ValueWriter(const ValueWriter&) = delete;
  ValueWriter& operator=(const ValueWriter&) = delete;

  // Bytes written so far.
  size_t size() const { return static_cast<size_t>(at_ - out_.data()) - start_; }
  // The bytes written since size() was from; valid until the next write.
  std::span<const uint8_t> written_since(size_t from) const {
    return {out_.data() + start_ + from, static_cast<size_t>(at_ - out_.data()) - start_ - from};
  }

  void dict(size_t entries) { head(5, entries); }
  void array(size_t items) { head(4, items); }
  void end() {}
  void key(std::string_view text) { put(text); }
  void key(int64_t number) { put(number); }
  // Only for an Id itself, so literals and strings still take the text overloads.
  template <std::same_as<Id> I>
  void key(I id) {
    put(id);
  }

  void put(const Value& value);
  void put(const Dict& dict);
  void put(const Array& items);
  void put(std::nullptr_t) { byte(0xf6); }
  void put(bool b) { byte(b ? 0xf5 : 0xf4); }
  template <std::integral T>
  requires(!std::same_as<T, bool>) void put(T number) { integer(static_cast<int64_t>(number)); }
  void put(double real);
  void put(std::string_view text) {
    head(3, text.size());
    raw(text.data(), text.size());
  }
  void put(const std::string& text) { put(std::string_view(text)); }
  void put(const char* text) { put(std::string_view(text)); }
  void put(Id id) { put(std::string_view(id.str())); }
  // Bytes that an earlier writer wrote for one whole value.
  void encoded(std::span<const uint8_t> bytes) { raw(bytes.data(), bytes.size()); }

  // An entry holding plain items (ids, strings, numbers) as an array.
  template <class List>
  void list(std::string_view name, const List& items) {
    key(name);
    array(items.size());
    for (const auto& item : items) put(item);
  }
  // An entry holding the records of items that have to_record().
  template <class List>
  void records(std::string_view name, const List& items) {
    key(name);
    array(items.size());
    for (const auto& item : items) put(item.to_record());
  }

  template <class T>
  void field(std::string_view name, const T& value) {
    key(name);
    put(value);
  }
  template <std::same_as<Id> I, class T>
  void field(I name, const T& value) {
    key(name);
    put(value);
  }

 private:
  static constexpr size_t HEAD = 9;  // the longest head: one byte and eight

  Bytes& out_;
  size_t start_;
  // out_ is larger while writing: from at_ to end_ is room not yet written.
  uint8_t* at_;
  uint8_t* end_;

  uint8_t* room(size_t length) {
    if (static_cast<size_t>(end_ - at_) < length) [[unlikely]]
      grow(length);
    return at_;
  }
  void grow(size_t length);
  void byte(uint8_t b) {
    *room(1) = b;
    at_ += 1;
  }
  void raw(const void* data, size_t length) {
    if (length == 0) return;
    std::memcpy(room(length), data, length);
    at_ += length;
  }
  // Major type and argument in the shortest form.
  void head(uint8_t major, uint64_t argument) {
    uint8_t* at = room(HEAD);
    const uint8_t type = static_cast<uint8_t>(major << 5);
    if (argument < 24) {
      at[0] = static_cast<uint8_t>(type | argument);
      at_ += 1;
      return;
    }
    int extra;
    if (argument <= 0xff) {
      at[0] = type | 24;
      extra = 1;
    } else if (argument <= 0xffff) {
      at[0] = type | 25;
      extra = 2;
    } else if (argument <= 0xffffffffULL) {
      at[0] = type | 26;
      extra = 4;
    } else {
      at[0] = type | 27;
      extra = 8;
    }
    for (int i = 0; i < extra; ++i) at[1 + i] = static_cast<uint8_t>(argument >> (8 * (extra - 1 - i)));
    at_ += 1 + extra;
  }
  void integer(int64_t n) {
    // A negative n is stored as -1 - n, computed in unsigned arithmetic so INT64_MIN is fine.
    if (n >= 0) {
      head(0, static_cast<uint64_t>(n));
    } else {
      head(1, ~static_cast<uint64_t>(n));
    }
  }
};

// Appends the encoding of value to out.
void encode_value(const Value& value, Bytes& out);
Bytes encode_value(const Value& value);

// A decoded value may not take more memory than this many times the bytes it
// came from (for a compressed save, the compressed bytes), nor more than the
// absolute cap; nor may a frame decompress beyond either. Records of one kind
// that differ only in their uids take some 700 times their compressed bytes.
inline constexpr uint64_t DECODED_GROWTH = 4096;
inline constexpr uint64_t MAX_DECODED_SIZE = uint64_t{256} << 20;

// What decoding may still build, in bytes of memory, charged as it goes: the
// slots a container's head claims before they are reserved, long texts and
// bytes, new key texts. One budget may serve every value of a file.
class DecodeBudget {
 public:
  // most: a lower cap than MAX_DECODED_SIZE, for a reader that knows its values.
  explicit DecodeBudget(uint64_t source_bytes, uint64_t most = MAX_DECODED_SIZE);
  uint64_t left() const { return left_; }
  // False, taking nothing, when bytes are more than is left.
  bool take(uint64_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  uint64_t left_;
};

// Decodes exactly one value filling all of bytes. Foreign, truncated or trailing
// bytes, or a value beyond the budget, give INVALID_DATA and leave out
// untouched. Keys are made with Id::from_file.
Err decode_value(std::span<const uint8_t> bytes, Value& out, DecodeBudget& budget);
// With the budget of bytes alone.
Err decode_value(std::span<const uint8_t> bytes, Value& out);

// Appends length + encoding. A value nested deeper than MAX_DECODE_DEPTH,
// which no reader would take back, is INVALID_DATA and appends nothing.
Err append_stored_value(const Value& value, Bytes& out);
// Whether no container of value lies deeper than max_depth containers.
bool nesting_within(const Value& value, int max_depth = MAX_DECODE_DEPTH);

// Reads stored values from a stream one at a time. A claimed length beyond the
// limit or beyond what the stream holds is refused without allocating it.
// Each value decodes with the budget of its own bytes, or all of them from
// the one given.
class StoredValueReader {
 public:
  explicit StoredValueReader(std::istream& in, uint64_t max_size = DEFAULT_MAX_STORED_SIZE,
                             DecodeBudget* budget = nullptr)
      : in_(in), max_size_(max_size), budget_(budget) {}

  // OK with the value; FILE_CORRUPT for a truncated or undecodable value,
  // FILE_CANT_READ when the stream fails otherwise.
  Err next(Value& out);
  // The raw encoded bytes of the next value, undecoded.
  Err next_raw(Bytes& out);
  // True when the stream has no further byte.
  bool at_end();

 private:
  std::istream& in_;
  uint64_t max_size_;
  DecodeBudget* budget_;
};

}  // namespace wf

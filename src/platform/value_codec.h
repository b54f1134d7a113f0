// The value encoding of checkpoints, saves and replays: CBOR (RFC 8949) written
// deterministically — definite lengths, integers in their shortest form, reals
// always as float64, dictionaries in insertion order with string or integer keys.
// Equal values in equal order give equal bytes, and 3 and 3.0 stay apart.
//
// A stored value is the encoding preceded by its length as 4 bytes, little-endian,
// so a reader can take values one at a time from a file.
#pragma once

#include <cstdint>
#include <istream>
#include <span>

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

inline constexpr int MAX_DECODE_DEPTH = 512;
inline constexpr uint32_t STORED_LENGTH_BYTES = 4;
inline constexpr uint64_t DEFAULT_MAX_STORED_SIZE = 1ULL << 30;

// Appends the encoding of value to out.
void encode_value(const Value& value, Bytes& out);
Bytes encode_value(const Value& value);

// Decodes exactly one value filling all of bytes. Foreign, truncated or trailing
// bytes give INVALID_DATA and leave out untouched.
Err decode_value(std::span<const uint8_t> bytes, Value& out);

// Appends length + encoding.
void append_stored_value(const Value& value, Bytes& out);

// Reads stored values from a stream one at a time. A claimed length beyond the
// limit or beyond what the stream holds is refused without allocating it.
class StoredValueReader {
 public:
  explicit StoredValueReader(std::istream& in, uint64_t max_size = DEFAULT_MAX_STORED_SIZE)
      : in_(in), max_size_(max_size) {}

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
};

}  // namespace wf

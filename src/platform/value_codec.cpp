#include "platform/value_codec.h"

#include <cbor.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace wf {

namespace {

// ---- decoding ------------------------------------------------------------------

struct Frame {
  Value container;
  uint64_t remaining;  // items (arrays) or entries (maps) still to come
  bool have_key = false;
  Key key = Key(int64_t{0});
};

// Strict UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF. A
// stored string is later written as JSON, which must not carry broken text.
bool valid_utf8(const uint8_t* s, size_t n) {
  size_t i = 0;
  while (i < n) {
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

class Decoder {
 public:
  Decoder(const uint8_t* data, size_t size) : data_(data), size_(size), bytes_left_(size) {}

  bool run(Value& out) {
    static const cbor_callbacks callbacks = make_callbacks();
    size_t offset = 0;
    while (offset < size_) {
      if (done_) return false;  // trailing bytes after the root value
      items_ = 0;
      cbor_decoder_result r = cbor_stream_decode(data_ + offset, size_ - offset, &callbacks, this);
      if (r.status != CBOR_DECODER_FINISHED || r.read == 0 || items_ != 1 || failed_) return false;
      offset += r.read;
      bytes_left_ = size_ - offset;
    }
    if (!done_) return false;
    out = std::move(root_);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t bytes_left_;  // bytes not consumed before the current head: bounds claimed counts
  // The fewest bytes that the items still owed to open containers take: every
  // item needs one, a map entry two. Claims beyond what is left are refused, so
  // nested headers can never reserve more than the input could fill.
  uint64_t owed_ = 0;
  std::vector<Frame> stack_;
  Value root_;
  bool done_ = false;
  bool failed_ = false;
  int items_ = 0;

  static Decoder& self(void* ctx) { return *static_cast<Decoder*>(ctx); }

  // paid: a container whose head already took its byte of what is owed.
  void put(Value v, bool paid = false) {
    ++items_;
    if (failed_) return;
    if (!paid && !stack_.empty()) --owed_;
    if (stack_.empty()) {
      if (done_) {
        failed_ = true;
        return;
      }
      root_ = std::move(v);
      done_ = true;
      return;
    }
    Frame& top = stack_.back();
    if (top.container.is_array()) {
      top.container.as_array().push_back(std::move(v));
    } else if (!top.have_key) {
      if (v.is_int()) {
        top.key = Key(v.as_int());
      } else if (v.is_string()) {
        top.key = Key(v.as_string());
      } else {
        failed_ = true;  // keys are strings or integers only
        return;
      }
      if (top.container.as_dict().contains(top.key)) {
        failed_ = true;  // a duplicate key cannot come from our encoder
        return;
      }
      top.have_key = true;
      return;
    } else {
      top.container.as_dict().set(top.key, std::move(v));
      top.have_key = false;
    }
    if (--top.remaining == 0) close();
  }

  void close() {
    Value done = std::move(stack_.back().container);
    stack_.pop_back();
    --items_;  // the finished container is not a new item of this decode step
    put(std::move(done), true);
  }

  void open(Value container, uint64_t count, uint64_t min_bytes_per_entry) {
    ++items_;
    if (failed_) return;
    // The head pays this container's byte in its parent; what it claims, and
    // what the parents are still owed, must fit in the bytes after the head.
    if (!stack_.empty()) --owed_;
    if (static_cast<int>(stack_.size()) >= MAX_DECODE_DEPTH || owed_ >= bytes_left_ ||
        count > (bytes_left_ - 1 - owed_) / min_bytes_per_entry) {
      failed_ = true;  // too deep, or claims more entries than bytes remain
      return;
    }
    if (count == 0) {
      --items_;
      put(std::move(container), true);
      return;
    }
    owed_ += count * min_bytes_per_entry;
    if (container.is_array()) container.as_array().reserve(static_cast<size_t>(count));
    stack_.push_back(Frame{std::move(container), count});
  }

  void fail() {
    ++items_;
    failed_ = true;
  }

  static void on_uint(void* c, uint64_t v) {
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return self(c).fail();
    self(c).put(Value(static_cast<int64_t>(v)));
  }
  static void on_negint(void* c, uint64_t v) {
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return self(c).fail();
    self(c).put(Value(static_cast<int64_t>(~v)));
  }
  static void on_u8(void* c, uint8_t v) { on_uint(c, v); }
  static void on_u16(void* c, uint16_t v) { on_uint(c, v); }
  static void on_u32(void* c, uint32_t v) { on_uint(c, v); }
  static void on_n8(void* c, uint8_t v) { on_negint(c, v); }
  static void on_n16(void* c, uint16_t v) { on_negint(c, v); }
  static void on_n32(void* c, uint32_t v) { on_negint(c, v); }
  static void on_string(void* c, cbor_data d, size_t n) {
    if (!valid_utf8(d, n)) return self(c).fail();
    self(c).put(Value(std::string(reinterpret_cast<const char*>(d), n)));
  }
  static void on_bytes(void* c, cbor_data d, size_t n) { self(c).put(Value(Bytes(d, d + n))); }
  static void on_array(void* c, size_t n) { self(c).open(Value(Array()), n, 1); }
  static void on_map(void* c, size_t n) { self(c).open(Value(Dict()), n, 2); }
  static void on_double(void* c, double v) { self(c).put(Value(v)); }
  static void on_null(void* c) { self(c).put(Value()); }
  static void on_bool(void* c, bool v) { self(c).put(Value(v)); }
  static void on_foreign(void* c) { self(c).fail(); }
  static void on_foreign_u64(void* c, uint64_t) { self(c).fail(); }
  static void on_foreign_float(void* c, float) { self(c).fail(); }

  static cbor_callbacks make_callbacks() {
    cbor_callbacks cb = cbor_empty_callbacks;
    cb.uint8 = on_u8;
    cb.uint16 = on_u16;
    cb.uint32 = on_u32;
    cb.uint64 = on_uint;
    cb.negint8 = on_n8;
    cb.negint16 = on_n16;
    cb.negint32 = on_n32;
    cb.negint64 = on_negint;
    cb.byte_string = on_bytes;
    cb.byte_string_start = on_foreign;  // indefinite lengths are never written
    cb.string = on_string;
    cb.string_start = on_foreign;
    cb.array_start = on_array;
    cb.indef_array_start = on_foreign;
    cb.map_start = on_map;
    cb.indef_map_start = on_foreign;
    cb.tag = on_foreign_u64;
    cb.float2 = on_foreign_float;  // reals are always float64
    cb.float4 = on_foreign_float;
    cb.float8 = on_double;
    cb.undefined = on_foreign;
    cb.null = on_null;
    cb.boolean = on_bool;
    cb.indef_break = on_foreign;
    return cb;
  }
};

}  // namespace

// CBOR heads (RFC 8949 section 3) are written inline: a call into the library
// per item was half the cost of a checkpoint digest. The decoder stays
// libcbor's, and a test checks these heads against libcbor's encoder primitives.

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

Err decode_value(std::span<const uint8_t> bytes, Value& out) {
  Decoder decoder(bytes.data(), bytes.size());
  Value result;
  if (!decoder.run(result)) return Err::INVALID_DATA;
  out = std::move(result);
  return Err::OK;
}

void append_stored_value(const Value& value, Bytes& out) {
  size_t at = out.size();
  out.resize(at + STORED_LENGTH_BYTES);
  encode_value(value, out);
  uint64_t length = out.size() - at - STORED_LENGTH_BYTES;
  for (uint32_t i = 0; i < STORED_LENGTH_BYTES; ++i) out[at + i] = static_cast<uint8_t>(length >> (8 * i));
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
  return decode_value(raw, out) == Err::OK ? Err::OK : Err::FILE_CORRUPT;
}

}  // namespace wf

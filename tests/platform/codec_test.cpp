#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "platform/value_codec.h"
#include "support/memory_limit.h"

namespace wf {
namespace {

Value sample() {
  return Dict{{"null", nullptr},
              {"flags", Array{true, false}},
              {"ints", Array{0, 23, 24, 255, 256, 65536, -1, -24, -25, std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min()}},
              {"reals", Array{0.0, 3.0, -0.5, 1e300, INFINITY, -INFINITY}},
              {"text", "旅人 wayfarer"},
              {"bytes", Bytes{0, 1, 255}},
              {7, Dict{{-2, "negative key"}}},
              {"empty", Array{Dict(), Array(), ""}}};
}

std::string hex(const Bytes& bytes) {
  std::string out;
  for (uint8_t b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

Bytes from_hex(std::string_view text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
  return out;
}

TEST(Codec, RoundTripsEveryTypeWithOrderAndTypes) {
  Value v = sample();
  Value back;
  ASSERT_EQ(decode_value(encode_value(v), back), Err::OK);
  EXPECT_TRUE(identical(v, back));
  EXPECT_EQ(encode_value(back), encode_value(v));
}

TEST(Codec, BytesArePinned) {
  // Shortest integer heads, float64 always, definite lengths, insertion order.
  EXPECT_EQ(hex(encode_value(Value(Dict{{"b", 3}, {"a", 3.0}}))),
            "a2"
            "6162"
            "03"
            "6161"
            "fb4008000000000000");
  EXPECT_EQ(hex(encode_value(Value(Array{24, -25, 256, nullptr, true, Bytes{1}}))),
            "86"
            "1818"
            "3818"
            "190100"
            "f6"
            "f5"
            "4101");
  EXPECT_NE(encode_value(Value(3)), encode_value(Value(3.0)));
}

TEST(Codec, EveryTruncationIsRefused) {
  Bytes full = encode_value(sample());
  for (size_t n = 0; n < full.size(); ++n) {
    Value out = "untouched";
    EXPECT_EQ(decode_value(std::span(full.data(), n), out), Err::INVALID_DATA) << n;
    EXPECT_EQ(out.as_string(), "untouched");
  }
}

TEST(Codec, ForeignBytesAreRefused) {
  const char* cases[] = {
      "c100",                // tag
      "9fff",                // indefinite array
      "bfff",                // indefinite map
      "5f41ff",              // indefinite byte string
      "f7",                  // undefined
      "f0",                  // other simple value
      "fa3f800000",          // float32
      "f93c00",              // float16
      "0102",                // trailing bytes after one value
      "a2616101616102",      // duplicate key
      "a1f600",              // null as key
      "a18101f6",            // array as key
      "1bffffffffffffffff",  // beyond int64
      "3bffffffffffffffff",  // below int64
      "9b00000000ffffffff",  // array claiming 4 billion items
      "ff",                  // stray break
      "8283000000",          // the inner array's claim leaves too little for the outer's
      "a20183000000",        // the same inside a map
      "62c328",              // broken UTF-8 sequence
      "62c0af",              // overlong form of "/"
      "63eda080",            // a surrogate
      "64f4908080",          // beyond U+10FFFF
      "a161ff00",            // broken UTF-8 as a key
  };
  for (const char* c : cases) {
    Value out;
    EXPECT_EQ(decode_value(from_hex(c), out), Err::INVALID_DATA) << c;
  }
}

TEST(Codec, NestingDepthIsBounded) {
  Bytes deep(MAX_DECODE_DEPTH + 1, 0x81);  // arrays of one array of ...
  deep.push_back(0x00);
  Value out;
  EXPECT_EQ(decode_value(deep, out), Err::INVALID_DATA);
  Bytes ok(MAX_DECODE_DEPTH, 0x81);
  ok.push_back(0x00);
  EXPECT_EQ(decode_value(ok, out), Err::OK);
}

Value nested_arrays(int depth) {
  Value value = 0;
  for (int i = 0; i < depth; ++i) value = Array{std::move(value)};
  return value;
}

// A save written fine must never read as damaged: what the reader refuses,
// the writer does not write.
TEST(Codec, TheWriterKeepsToTheReadersNesting) {
  Bytes file;
  ASSERT_EQ(append_stored_value(nested_arrays(MAX_DECODE_DEPTH), file), Err::OK);
  std::istringstream in(std::string(file.begin(), file.end()));
  Value back;
  ASSERT_EQ(StoredValueReader(in).next(back), Err::OK);
  EXPECT_TRUE(identical(back, nested_arrays(MAX_DECODE_DEPTH)));

  const Value deeper = Dict{{"progress", nested_arrays(MAX_DECODE_DEPTH)}};
  Bytes refused = {1, 2};
  EXPECT_EQ(append_stored_value(deeper, refused), Err::INVALID_DATA);
  EXPECT_EQ(refused, (Bytes{1, 2}));
  EXPECT_EQ(decode_value(encode_value(deeper), back), Err::INVALID_DATA);
}

// What a value may take in memory is charged while it decodes, before each
// part is made: a multiple of its source bytes, and never past the cap.
TEST(Codec, DecodingStaysWithinItsBudget) {
  const Bytes nulls = encode_value(Value(Array(10'000)));  // 10 KB, some 400 KB decoded
  Array rows;
  for (int i = 0; i < 1'000; ++i) rows.push_back(Array(20, Value(i)));  // each row fits alone
  const Bytes table = encode_value(Value(std::move(rows)));
  const Bytes long_text = encode_value(Value(std::string(100'000, 'x')));
  const struct {
    const char* name;
    const Bytes& bytes;
    uint64_t source_bytes;
    Err expected;
  } cases[] = {
      {"nulls from their own bytes", nulls, nulls.size(), Err::OK},
      {"nulls from 50 bytes", nulls, 50, Err::INVALID_DATA},
      {"rows from their own bytes", table, table.size(), Err::OK},
      {"rows beyond the budget only together", table, 200, Err::INVALID_DATA},
      {"a long text from its own bytes", long_text, long_text.size(), Err::OK},
      {"a long text from fewer", long_text, 20, Err::INVALID_DATA},
  };
  for (const auto& c : cases) {
    DecodeBudget budget(c.source_bytes);
    Value out = "untouched";
    EXPECT_EQ(decode_value(c.bytes, out, budget), c.expected) << c.name;
    if (c.expected != Err::OK) {
      EXPECT_EQ(out, Value("untouched")) << c.name;
    }
  }
  EXPECT_EQ(DecodeBudget(1).left(), DECODED_GROWTH);
  EXPECT_EQ(DecodeBudget(uint64_t{1} << 40).left(), MAX_DECODED_SIZE);
}

// Eight million nulls: eight megabytes that would decode into some 320 MB,
// beyond the cap. Refused before any of it is made, in a child under an
// address space limit far below that.
TEST(Codec, AValuePastTheCapIsRefusedBeforeItIsMade) {
  constexpr uint32_t COUNT = 8'000'000;
  Bytes input = {0x9a, uint8_t(COUNT >> 24), uint8_t(COUNT >> 16), uint8_t(COUNT >> 8), uint8_t(COUNT)};
  input.resize(input.size() + COUNT, 0xf6);
  Value out;
  DecodeBudget budget(input.size());
  EXPECT_EQ(decode_value(input, out, budget), Err::INVALID_DATA);
  if (!MEMORY_LIMIT_AVAILABLE) GTEST_SKIP() << "no address space limit under the sanitizer";
  LimitedRun run = run_with_memory_headroom(64 << 20, [&] {
    Value decoded;
    return decode_value(input, decoded) == Err::INVALID_DATA;
  });
  EXPECT_EQ(run, LimitedRun::PASSED);
}

TEST(Codec, TextMustBeUtf8) {
  Value out;
  EXPECT_EQ(decode_value(encode_value(Value("旅人 \u00e9 \U0001f600")), out), Err::OK);
  EXPECT_EQ(decode_value(from_hex("64f48fbfbf"), out), Err::OK);  // U+10FFFF
}

// Nested headers that each claim as many entries as bytes remain: refused
// without reserving their claims, which together would take gigabytes. The
// decoder runs in a child under an address space limit.
TEST(Codec, NestedClaimsReserveNoMoreThanTheInputHolds) {
  constexpr size_t SIZE = 1 << 20;
  Bytes input;
  while (input.size() + 5 <= SIZE) {
    const uint32_t claim = static_cast<uint32_t>(SIZE - input.size() - 5);
    input.insert(input.end(),
                 {0x9a, uint8_t(claim >> 24), uint8_t(claim >> 16), uint8_t(claim >> 8), uint8_t(claim)});
  }
  if (!MEMORY_LIMIT_AVAILABLE) GTEST_SKIP() << "no address space limit under the sanitizer";
  LimitedRun run = run_with_memory_headroom(256 << 20, [&] {
    Value out;
    return decode_value(input, out) == Err::INVALID_DATA;
  });
  EXPECT_EQ(run, LimitedRun::PASSED);
}

TEST(StoredValues, AreReadOneAtATime) {
  Bytes file;
  append_stored_value(Value(Dict{{"format", 3}}), file);
  append_stored_value(Value(Bytes{9, 9}), file);
  EXPECT_EQ(hex(Bytes(file.begin(), file.begin() + 4)), "09000000");  // 4-byte little-endian length
  std::istringstream in(std::string(file.begin(), file.end()));
  StoredValueReader reader(in);
  Value a, b, c;
  ASSERT_EQ(reader.next(a), Err::OK);
  EXPECT_EQ(a["format"].as_int(), 3);
  EXPECT_FALSE(reader.at_end());
  ASSERT_EQ(reader.next(b), Err::OK);
  EXPECT_EQ(b.as_bytes(), (Bytes{9, 9}));
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(reader.next(c), Err::FILE_CORRUPT);
}

TEST(StoredValues, TruncatedOversizedOrForeignStreamsAreCorrupt) {
  Bytes file;
  append_stored_value(sample(), file);
  for (size_t n : {size_t{0}, size_t{3}, size_t{4}, file.size() - 1}) {
    std::istringstream in(std::string(file.begin(), file.begin() + static_cast<ptrdiff_t>(n)));
    StoredValueReader reader(in);
    Value out;
    EXPECT_EQ(reader.next(out), Err::FILE_CORRUPT) << n;
  }
  // A length far beyond the data must fail without trying to hold it.
  std::istringstream huge(std::string("\xff\xff\xff\x7f", 4) + "abc");
  Value out;
  EXPECT_EQ(StoredValueReader(huge).next(out), Err::FILE_CORRUPT);
  std::istringstream limited(std::string(file.begin(), file.end()));
  EXPECT_EQ(StoredValueReader(limited, 16).next(out), Err::FILE_CORRUPT);
  std::istringstream foreign(std::string("\x02\x00\x00\x00\xc1\x00", 6));
  EXPECT_EQ(StoredValueReader(foreign).next(out), Err::FILE_CORRUPT);
}

}  // namespace
}  // namespace wf

#include <cbor.h>

namespace wf {
namespace {

// The encoder writes its heads itself; they must be what libcbor's own
// primitives write for every argument size and type.
TEST(Codec, HeadsMatchTheLibraryEncoder) {
  auto library = [](auto encode) {
    unsigned char buffer[16];
    size_t n = encode(buffer, sizeof buffer);
    return Bytes(buffer, buffer + n);
  };
  const uint64_t arguments[] = {
      0, 23, 24, 255, 256, 65535, 65536, 0xffffffffULL, 0x100000000ULL, UINT64_MAX >> 1};
  for (uint64_t a : arguments) {
    const auto n = static_cast<int64_t>(a);
    EXPECT_EQ(encode_value(Value(n)),
              library([&](unsigned char* b, size_t s) { return cbor_encode_uint(a, b, s); }));
    EXPECT_EQ(encode_value(Value(-1 - n)),
              library([&](unsigned char* b, size_t s) { return cbor_encode_negint(a, b, s); }));
    if (a > 100000) continue;
    Bytes text = encode_value(Value(std::string(a, 'x')));
    Bytes head = library([&](unsigned char* b, size_t s) { return cbor_encode_string_start(a, b, s); });
    EXPECT_TRUE(std::equal(head.begin(), head.end(), text.begin())) << a;
    Bytes array = encode_value(Value(Array(a)));
    head = library([&](unsigned char* b, size_t s) { return cbor_encode_array_start(a, b, s); });
    EXPECT_TRUE(std::equal(head.begin(), head.end(), array.begin())) << a;
  }
  const double reals[] = {0.0, -0.0, 1.5, -3.0, 1e300, INFINITY, -INFINITY};
  for (double d : reals)
    EXPECT_EQ(encode_value(Value(d)),
              library([&](unsigned char* b, size_t s) { return cbor_encode_double(d, b, s); }));
  EXPECT_EQ(encode_value(Value(std::numeric_limits<int64_t>::min())),
            library([](unsigned char* b, size_t s) { return cbor_encode_negint(UINT64_MAX >> 1, b, s); }));
}

}  // namespace
}  // namespace wf

// A 128-bit fingerprint of plain data, fed piece by piece without allocating,
// for comparing inputs within one process. Not cryptographic; two independent
// 64-bit lanes make an accidental match of different inputs vanishingly unlikely.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/id.h"
#include "platform/value.h"

namespace wf {

// Plain data as 64-bit words for a sink's add_word: what a fingerprint hashes,
// and what a sink that keeps or compares the words exactly is fed the same way.
template <class Sink>
class WordFeed {
 public:
  Sink& add(uint64_t word) {
    sink().add_word(word);
    return sink();
  }
  Sink& add(int64_t n) { return add(static_cast<uint64_t>(n)); }
  Sink& add(int n) { return add(static_cast<uint64_t>(static_cast<int64_t>(n))); }
  Sink& add(bool flag) { return add(uint64_t{flag ? 0xb1u : 0xb0u}); }
  Sink& add(double real) {
    uint64_t bits;
    std::memcpy(&bits, &real, sizeof bits);
    return add(bits);
  }
  // The size, then the text in eight-byte words, the last of which may overlap
  // the one before: with the size known the words still pin every byte. Short
  // texts (uids, stat names) stay in line.
  Sink& add(std::string_view text) {
    const size_t size = text.size();
    if (size > 16) return add_long(text);
    add(static_cast<uint64_t>(size ^ 0x5157000000000000ULL));
    const char* data = text.data();
    if (size >= 8) {
      if (size > 8) add(load<uint64_t>(data));
      return add(load<uint64_t>(data + size - 8));
    }
    if (size >= 4) return add(uint64_t{load<uint32_t>(data)} << 32 | load<uint32_t>(data + size - 4));
    uint64_t word = 0;
    for (size_t at = 0; at < size; ++at)
      word |= static_cast<uint64_t>(static_cast<unsigned char>(data[at])) << (8 * at);
    return size ? add(word) : sink();
  }
  // By interned identity, which holds for the process: words are never stored beyond it.
  Sink& add(Id id) { return add(static_cast<uint64_t>(id.hash())); }

 private:
  Sink& sink() { return static_cast<Sink&>(*this); }
  [[gnu::noinline]] Sink& add_long(std::string_view text) {
    const size_t size = text.size();
    add(static_cast<uint64_t>(size ^ 0x5157000000000000ULL));
    size_t at = 0;
    for (; at + 8 < size; at += 8) add(load<uint64_t>(text.data() + at));
    return add(load<uint64_t>(text.data() + size - 8));
  }
  template <class Word>
  static Word load(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }
};

class Fingerprint : public WordFeed<Fingerprint> {
 public:
  using WordFeed::add;
  // Types, values and order all count (1 and 1.0 differ).
  Fingerprint& add(const Value& value);
  Fingerprint& add(const Dict& dict);

  void add_word(uint64_t word) {
    a_ = rotl((a_ ^ word) * 0x9e3779b97f4a7c15ULL, 31);
    b_ = (rotl(b_, 27) + word) * 0xc2b2ae3d27d4eb4fULL ^ (b_ >> 29);
  }
  // The two lanes, for feeding this print on as words of a larger input.
  std::array<uint64_t, 2> words() const { return {a_, b_}; }

  friend bool operator==(const Fingerprint& a, const Fingerprint& b) { return a.a_ == b.a_ && a.b_ == b.b_; }

 private:
  static uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
  uint64_t a_ = 0x243f6a8885a308d3ULL;
  uint64_t b_ = 0x13198a2e03707344ULL;
};

}  // namespace wf

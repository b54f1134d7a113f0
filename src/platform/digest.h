// SHA-256 (lowercase hex) and Zstandard single-frame compression.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

std::string sha256_hex(std::span<const uint8_t> data);
std::string sha256_hex(std::string_view data);

// Incremental SHA-256 over a stream of parts.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const uint8_t> data);
  void update(std::string_view data);
  std::string finish_hex();  // the object is reset afterwards

 private:
  struct State;
  std::unique_ptr<State> state_;
};

inline constexpr int ZSTD_LEVEL = 3;
// No frame of ours decompresses beyond what a decoded value may take.
inline constexpr size_t MAX_DECOMPRESSED_SIZE = size_t{256} << 20;

Bytes zstd_compress(std::span<const uint8_t> data, int level = ZSTD_LEVEL);
// Decompresses one frame that must expand to exactly expected_size bytes, at
// most max_size; anything else (damaged frame, other length, trailing bytes, a
// size beyond the cap) is FILE_CORRUPT.
Err zstd_decompress_exact(std::span<const uint8_t> frame, size_t expected_size, Bytes& out,
                          size_t max_size = MAX_DECOMPRESSED_SIZE);

}  // namespace wf

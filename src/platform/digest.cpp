#include "platform/digest.h"

#include <openssl/evp.h>
#include <zstd.h>

#include <algorithm>

#include "platform/check.h"

namespace wf {

namespace {

std::string to_hex(const unsigned char* data, unsigned length) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out(length * 2, '0');
  for (unsigned i = 0; i < length; ++i) {
    out[2 * i] = DIGITS[data[i] >> 4];
    out[2 * i + 1] = DIGITS[data[i] & 15];
  }
  return out;
}

// Fetched once: an init given the implicit EVP_sha256() looks the algorithm
// up again every time, which costs as much as hashing a few kilobytes.
const EVP_MD* sha256_algorithm() {
  static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return fetched != nullptr ? fetched : EVP_sha256();
}

}  // namespace

struct Sha256::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  WF_CHECK(state_->ctx != nullptr && EVP_DigestInit_ex(state_->ctx, sha256_algorithm(), nullptr) == 1,
           "SHA-256 is unavailable");
}

Sha256::~Sha256() = default;

void Sha256::update(std::span<const uint8_t> data) {
  if (!data.empty()) EVP_DigestUpdate(state_->ctx, data.data(), data.size());
}

void Sha256::update(std::string_view data) {
  if (!data.empty()) EVP_DigestUpdate(state_->ctx, data.data(), data.size());
}

std::string Sha256::finish_hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(state_->ctx, digest, &length);
  EVP_DigestInit_ex(state_->ctx, sha256_algorithm(), nullptr);
  return to_hex(digest, length);
}

std::string sha256_hex(std::span<const uint8_t> data) {
  Sha256 sha;
  sha.update(data);
  return sha.finish_hex();
}

std::string sha256_hex(std::string_view data) {
  Sha256 sha;
  sha.update(data);
  return sha.finish_hex();
}

Bytes zstd_compress(std::span<const uint8_t> data, int level) {
  Bytes out(ZSTD_compressBound(data.size()));
  size_t written = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), level);
  WF_CHECK(!ZSTD_isError(written), "Zstandard compression failed: %s", ZSTD_getErrorName(written));
  out.resize(written);
  // The bound is about the input's size: a kept frame would hold it all.
  out.shrink_to_fit();
  return out;
}

Err zstd_decompress_exact(std::span<const uint8_t> frame, size_t expected_size, Bytes& out, size_t max_size) {
  // The frame must be exactly one frame: no trailing bytes.
  size_t frame_size = ZSTD_findFrameCompressedSize(frame.data(), frame.size());
  if (ZSTD_isError(frame_size) || frame_size != frame.size()) return Err::FILE_CORRUPT;
  unsigned long long declared = ZSTD_getFrameContentSize(frame.data(), frame.size());
  // Our frames always declare their size; it must be the expected one and
  // within the caller's cap before anything is allocated.
  if (declared == ZSTD_CONTENTSIZE_ERROR || declared == ZSTD_CONTENTSIZE_UNKNOWN ||
      declared != expected_size || expected_size > std::min(max_size, MAX_DECOMPRESSED_SIZE))
    return Err::FILE_CORRUPT;
  std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
  WF_CHECK(context != nullptr, "Zstandard is unavailable");
  // Output grows by what the frame really yields, a chunk at a time, so a
  // small frame declaring a large size costs no more than it holds. One byte
  // of room beyond the expected size shows an overlong frame.
  constexpr size_t CHUNK = size_t{1} << 20;
  ZSTD_inBuffer input{frame.data(), frame.size(), 0};
  Bytes result;
  while (true) {
    const size_t at = result.size();
    const size_t room = std::min(CHUNK, expected_size + 1 - at);
    result.resize(at + room);
    ZSTD_outBuffer output{result.data() + at, room, 0};
    size_t left = ZSTD_decompressStream(context.get(), &output, &input);
    result.resize(at + output.pos);
    if (ZSTD_isError(left) || result.size() > expected_size) return Err::FILE_CORRUPT;
    if (left == 0) break;  // the frame is complete
    // No output and no input left: the frame is cut short.
    if (output.pos == 0 && input.pos == input.size) return Err::FILE_CORRUPT;
  }
  if (result.size() != expected_size) return Err::FILE_CORRUPT;
  out = std::move(result);
  return Err::OK;
}

}  // namespace wf
